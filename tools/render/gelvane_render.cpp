// gelvane-render: renders a world folder to a PNG file, or prints what its level.dat says.
// It reaches the map only through the library's public functions.
#include "gelvane.h"
#include "png_writer.h"
#include "progress.h"
#include "region_scan.h"
#include "render_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace
{

constexpr int EXIT_USAGE = 2;

int Fail(const std::string &message)
{
    std::fprintf(stderr, "gelvane-render: %s\n", message.c_str());
    return EXIT_USAGE;
}

// What --help and --info printed must have reached the standard output whole, or the
// run failed: a full disk or a closed pipe would otherwise pass for success.
int FinishStandardOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail(std::string("cannot write the standard output: ") + std::strerror(errno));
    return 0;
}

// A world folder holds a gzip-compressed level.dat.
bool IsWorldFolder(const std::string &dir)
{
    std::error_code ec;
    std::filesystem::path level = std::filesystem::path(dir) / "level.dat";
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_regular_file(level, ec))
        return false;
    FILE *f = std::fopen(level.string().c_str(), "rb");
    if (!f)
        return false;
    unsigned char magic[2] = {0, 0};
    size_t got = std::fread(magic, 1, 2, f);
    std::fclose(f);
    return got == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// The folder of the dimension that flags draw, inside the world folder; "" for the overworld.
const char *DimensionFolder(int flags)
{
    return flags & RF_NETHER ? "DIM-1" : flags & RF_END ? "DIM1" : "";
}

// The side in pixels of the tile on which the map draws one chunk.
int TileSide(double zoom)
{
    return int(zoom * 16.0);
}

// The map library reads paths of up to this many bytes and takes a longer one for a
// missing file, which would draw the world as missing without a word.
constexpr size_t LIBRARY_PATH_MAX = 255;

std::string PathTooLong(const std::string &world)
{
    return world + ": the path is too long for the map library, which reads paths of up to " +
           std::to_string(LIBRARY_PATH_MAX) +
           " bytes; move the world or link it from a shorter path";
}

bool LevelPathFits(const std::string &world)
{
    return world.size() + std::strlen("/level.dat") <= LIBRARY_PATH_MAX;
}

// The first and last region along one axis whose chunks the drawing takes, laid out as the
// map lays out its grid of tiles.
void GridRegions(double centre, int size, double zoom, int *first, int *last)
{
    const int tile = TileSide(zoom);
    const int count = (size + 2 * tile) / tile;
    const double corner = centre - size / (zoom + zoom);
    int chunk = int(corner * 0.0625);
    if (int((corner - chunk * 16.0) * zoom) < 0)
        chunk--;
    *first = chunk >> 5;
    *last = (chunk + count) >> 5;
}

// Whether the map library can open every region file the drawing takes: it opens
// world/ + dimension folder and / + /region/r.X.Z.mca, whose longest name has the longest
// numbers.
bool RegionPathsFit(const RenderOptions &o)
{
    const char *folder = DimensionFolder(o.flags);
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    GridRegions(o.x, o.width, o.zoom, &x0, &x1);
    GridRegions(o.z, o.height, o.zoom, &z0, &z1);
    const size_t xDigits = std::max(std::to_string(x0).size(), std::to_string(x1).size());
    const size_t zDigits = std::max(std::to_string(z0).size(), std::to_string(z1).size());
    const size_t length = o.world.size() + 1 + std::strlen(folder) + (*folder ? 1 : 0) +
                          std::strlen("/region/r.") + xDigits + 1 + zDigits + std::strlen(".mca");
    return length <= LIBRARY_PATH_MAX;
}

void PrintInfo(const std::string &world)
{
    int x = 0, y = 0, z = 0;
    GetSpawn(world.c_str(), &x, &y, &z);
    std::printf("spawn: %d %d %d\n", x, y, z);
    GetPlayerSpawn(world.c_str(), &x, &y, &z);
    std::printf("player spawn: %d %d %d\n", x, y, z);
    GetPlayer(world.c_str(), &x, &y, &z);
    std::printf("player: %d %d %d\n", x, y, z);
    long long seed = 0;
    GetRandomSeed(world.c_str(), &seed);
    std::printf("seed: %lld\n", seed);
}

const char *DimensionName(int flags)
{
    return flags & RF_NETHER ? "Nether" : flags & RF_END ? "End" : "overworld";
}

// The centre along one axis that puts the first whole tile of the box's middle part at the
// picture's edge: the box starts at chunk first and takes boxPixels, the picture size.
double FramedCentre(int first, double boxPixels, int size, double zoom)
{
    const int tile = TileSide(zoom);
    const double skipped = std::floor(std::max(0.0, (boxPixels - size) / 2.0) / tile);
    return (first + skipped) * 16.0 + size / (zoom + zoom);
}

// Fills in the centre and size left open on the command line from the box of chunks the
// dimension holds. Returns false with a message when there is nothing to frame.
bool FrameDimension(RenderOptions *o, std::string *error)
{
    ChunkBounds b = ScanRegionFiles(o->world + "/" + DimensionFolder(o->flags));
    if (b.count == 0) {
        *error = std::string("the ") + DimensionName(o->flags) + " of " + o->world +
                 " holds no chunks; give --center and --size to draw it anyway";
        return false;
    }
    // The map puts a chunk on every tile of trunc(16 x zoom) pixels, so the box takes
    // whole tiles; a box wider than the largest picture shows its middle tiles.
    const int tile = TileSide(o->zoom);
    const double w = (double(b.maxX) - b.minX + 1.0) * tile;
    const double h = (double(b.maxZ) - b.minZ + 1.0) * tile;
    if (!o->hasSize) {
        o->width = int(std::min(w, double(AUTO_SIZE_LIMIT)));
        o->height = int(std::min(h, double(AUTO_SIZE_LIMIT)));
        if (w > AUTO_SIZE_LIMIT || h > AUTO_SIZE_LIMIT)
            std::fprintf(stderr,
                         "gelvane-render: the %d chunks need %.0f x %.0f pixels at zoom %g; "
                         "drawing the middle %d x %d (the largest framed size is %d x %d)\n",
                         b.count, w, h, o->zoom, o->width, o->height, AUTO_SIZE_LIMIT,
                         AUTO_SIZE_LIMIT);
    }
    if (!o->hasCentre) {
        o->x = FramedCentre(b.minX, w, o->width, o->zoom);
        o->z = FramedCentre(b.minZ, h, o->height, o->zoom);
    }
    return true;
}

// The picture being written: into a new file beside the output, which replaces the output
// only once the picture is whole, so that a failed or interrupted run leaves an earlier
// picture as it was; or into the output itself when that is no regular file (a device or
// a pipe), which can be neither replaced nor removed.
struct Output {
    FILE *file = nullptr;
    std::filesystem::path target;    // the file the picture ends up in
    std::filesystem::path temporary; // the new file, or empty when writing in place
};

bool OpenOutput(const std::string &output, Output *out, std::string *error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    if (fs::is_directory(status)) {
        *error = std::strerror(EISDIR);
        return false;
    }
    out->target = output;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        out->file = std::fopen(output.c_str(), "wb");
    } else {
        // A link to a picture is kept, and the picture it points to replaced.
        std::error_code link;
        if (fs::exists(status) && fs::is_symlink(fs::symlink_status(output, link))) {
            out->target = fs::canonical(output, link);
            if (link) {
                *error = link.message();
                return false;
            }
        }
        std::random_device random;
        out->temporary = out->target;
        out->temporary += ".part-" + std::to_string(random() % 1000000000u);
        out->file = std::fopen(out->temporary.string().c_str(), "wb");
    }
    if (!out->file) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

// Ends the writing: a whole picture takes the output's place, anything else is dropped.
// False, with the reason in *error when the picture was whole, when it could not be kept.
bool CloseOutput(Output *out, bool whole, std::string *error)
{
    if (std::fclose(out->file) != 0 && whole) {
        whole = false;
        *error = std::strerror(errno);
    }
    if (out->temporary.empty())
        return whole;
    std::error_code ec;
    if (whole) {
        std::filesystem::rename(out->temporary, out->target, ec);
        if (!ec)
            return true;
        *error = ec.message();
    }
    std::filesystem::remove(out->temporary, ec);
    return false;
}

int Render(RenderOptions &o)
{
    std::string error;
    if (!o.hasCentre || !o.hasSize) {
        if (!FrameDimension(&o, &error))
            return Fail(error);
    }
    if (!RegionPathsFit(o))
        return Fail(PathTooLong(o.world));
    Output out;
    if (!OpenOutput(o.output, &out, &error))
        return Fail("cannot write " + o.output + ": " + error);
    size_t bytes = size_t(o.width) * size_t(o.height) * 4;
    auto *pixels = static_cast<unsigned char *>(std::malloc(bytes));
    if (!pixels) {
        CloseOutput(&out, false, &error);
        return Fail("not enough memory for a picture of " + std::to_string(o.width) + " x " +
                    std::to_string(o.height) + " pixels");
    }
    if (o.flags & RF_SEED_CHUNKS) {
        long long seed = 0;
        GetRandomSeed(o.world.c_str(), &seed);
    }
    StartProgress();
    DrawMap(o.world.c_str(), o.x, o.z, o.depth, o.width, o.height, o.zoom, pixels, o.flags,
            ShowProgress);
    FinishProgress();
    bool written = WritePng(out.file, pixels, o.width, o.height, &error);
    std::free(pixels);
    if (!CloseOutput(&out, written, &error))
        return Fail("cannot write " + o.output + ": " + error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    RenderOptions o;
    std::string error;
    switch (ParseRenderOptions(argc, argv, &o, &error)) {
    case PARSE_HELP:
        std::fputs(RenderUsage(), stdout);
        return FinishStandardOutput();
    case PARSE_ERROR:
        std::fprintf(stderr, "gelvane-render: %s\n(gelvane-render --help lists the options)\n",
                     error.c_str());
        return EXIT_USAGE;
    case PARSE_OK:
        break;
    }
    if (!IsWorldFolder(o.world))
        return Fail(o.world + " is not a world folder (it has no readable level.dat)");
    if (!LevelPathFits(o.world))
        return Fail(PathTooLong(o.world));
    if (o.info) {
        PrintInfo(o.world);
        if (const int status = FinishStandardOutput())
            return status;
    }
    if (o.output.empty())
        return 0;
    return Render(o);
}
