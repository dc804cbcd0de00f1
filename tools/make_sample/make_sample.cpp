// gelvane-make-sample: writes the built-in sample world into a folder.
#include "sample_world.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Printed by --help on the standard output and by Usage on the standard error after the problem.
// The limits and defaults are typed out by hand, so a change to MIN_SIZE, MAX_SIZE or the defaults
// of SampleOptions has to be repeated here, and a new limit in the --size message of main too.
const char kUsage[] =
    "usage: gelvane-make-sample [--size N] [--seed S] [--sparse] [--format F] FOLDER\n"
    "Writes a sample world (level.dat, region files of the overworld, DIM-1 and DIM1) into\n"
    "FOLDER, making it if needed and overwriting the files it writes.\n"
    "  --size N   overworld side in chunks, 2 to 1024 (default 40: chunks -20 to 19);\n"
    "             use 96 or more for a benchmark world of at least 9,000 chunks, 320\n"
    "             for one of more than 100,000\n"
    "  --seed S   world seed, a signed 64-bit integer (default -3264917780422155711)\n"
    "  --sparse   write the overworld as a played world: the spawn and patches of 8 x 8\n"
    "             chunks explored, about a quarter of the square, and no file for the\n"
    "             regions nobody went to\n"
    "  --format F chunks as the game of version F writes them: 1.12 (numeric block ids,\n"
    "             the default) or 1.18 (named blocks in palettes, y -64 to 319)\n"
    "  --help     show this text\n";

// Takes the text only if the whole of it is one decimal number from lo to hi. On failure *out
// keeps its old value.
bool ParseLong(const char *text, long long lo, long long hi, long long *out)
{
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // reject a good number. For --seed this is the only sign of overflow: the clamped result still
    // lies within the limits.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // "12x" fails because end stops at the x, and text without digits fails because end never
    // leaves the start.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Returns the exit status 2 so that main can report and leave in one statement; 1 is kept for a
// world that could not be written.
int Usage(const char *problem)
{
    std::fprintf(stderr, "gelvane-make-sample: %s\n%s", problem, kUsage);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    sample::SampleOptions options;
    const char *folder = nullptr;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        long long v = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // A usage text lost to a full disk or a closed pipe is a failure.
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
                return Usage("cannot write the standard output");
            return 0;
        } else if (arg == "--size" || arg == "--seed") {
            if (i + 1 >= argc)
                return Usage((arg + " needs a value").c_str());
            bool size = arg == "--size";
            // Stepping i here consumes the value, so the -5 of "--seed -5" is not read as an
            // option in the next round.
            if (!ParseLong(argv[++i], size ? sample::MIN_SIZE : INT64_MIN,
                           size ? sample::MAX_SIZE : INT64_MAX, &v))
                return Usage(size ? "--size must be a whole number from 2 to 1024"
                                  : "--seed must be a signed 64-bit whole number");
            if (size)
                options.size = int(v);
            else
                options.seed = v;
        } else if (arg == "--sparse") {
            options.sparse = true;
        } else if (arg == "--format") {
            const std::string format = i + 1 < argc ? argv[++i] : "";
            if (format != "1.12" && format != "1.18")
                return Usage("--format must be 1.12 or 1.18");
            options.modern = format == "1.18";
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and counts as the folder.
            return Usage(("unknown option " + arg).c_str());
        } else if (folder) {
            return Usage("give one folder");
        } else {
            folder = argv[i];
        }
    }
    if (!folder || !*folder)
        return Usage("no folder given");

    sample::SampleReport report;
    if (!sample::WriteSampleWorld(folder, options, &report)) {
        // An error number of 0 means there is no system reason to print, only the path.
        if (report.failedError != 0)
            std::fprintf(stderr, "gelvane-make-sample: cannot write %s: %s\n",
                         report.failedPath.c_str(), std::strerror(report.failedError));
        else
            std::fprintf(stderr, "gelvane-make-sample: cannot write %s\n",
                         report.failedPath.c_str());
        return 1;
    }
    const fixture::LevelInfo &l = report.level;
    // The cast makes the seed match %lld where the 64-bit type is a plain long.
    std::printf("%s: %d overworld, %d Nether and %d End chunks; spawn %d %d %d, seed %lld\n",
                folder, report.chunks[0], report.chunks[1], report.chunks[2], l.spawnX, l.spawnY,
                l.spawnZ, static_cast<long long>(l.seed));
    return 0;
}
