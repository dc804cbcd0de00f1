#include "render_options.h"

#include "gelvane.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

const char kUsage[] =
    "usage: gelvane-render [OPTIONS] WORLD -o PICTURE.png\n"
    "       gelvane-render --info WORLD\n"
    "Renders the map of a world folder, seen from above, to an RGBA PNG file.\n"
    "By default the picture frames every chunk of the chosen dimension at zoom 1,\n"
    "cut to at most 8192 x 8192 pixels around its middle.\n"
    "\n"
    "  -o, --output FILE   the PNG file to write\n"
    "  --info              print the spawn, the player's spawn, the player's position\n"
    "                      and the seed of the world\n"
    "  --center X,Z        block coordinates at the middle of the picture\n"
    "  --size WxH          picture size in pixels, each side 1 to 16384\n"
    "  --zoom Z            pixels per block, 0.0625 to 64 (default 1)\n"
    "  --depth D           the highest block level drawn, 0 to 255 (default 255)\n"
    "  --lighting          shade blocks by their block light\n"
    "  --cave              cave mode: shade by the distance to the cave below\n"
    "  --hide-obscured     draw blocks only below air or still water\n"
    "  --depth-shading     darken columns by their height below the depth\n"
    "  --mob-spawn         paint magenta the blocks monsters could spawn on\n"
    "  --seed-chunks       tint the chunks the world seed selects\n"
    "  --nether            draw the Nether (DIM-1)\n"
    "  --end               draw the End (DIM1)\n"
    "  -h, --help          show this text\n"
    "\n"
    "Pixels of chunks that cannot be read are a grey checkerboard with alpha 128.\n"
    "Exit status: 0 on success, 2 for bad arguments, a folder that is not a world or\n"
    "a picture that cannot be written.\n";

struct Flag {
    const char *name;
    int bit;
};

const Flag kFlags[] = {
    {"--lighting", RF_LIGHTING},
    {"--cave", RF_CAVE},
    {"--hide-obscured", RF_HIDE_OBSCURED},
    {"--depth-shading", RF_DEPTH_SHADING},
    {"--mob-spawn", RF_MOB_SPAWN},
    {"--seed-chunks", RF_SEED_CHUNKS},
    {"--nether", RF_NETHER},
    {"--end", RF_END},
};

// A finite decimal number filling the whole text.
bool ParseDouble(const std::string &text, double *out)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool ParseInt(const std::string &text, int lo, int hi, int *out)
{
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = int(v);
    return true;
}

// Splits "A<sep>B" at the first separator after the first character, so that a leading
// minus sign is not taken for one.
bool SplitPair(const std::string &text, char sep, std::string *a, std::string *b)
{
    size_t at = text.find(sep, 1);
    if (text.empty() || at == std::string::npos)
        return false;
    *a = text.substr(0, at);
    *b = text.substr(at + 1);
    return true;
}

bool ParseValue(const std::string &name, const std::string &value, RenderOptions *o,
                std::string *error)
{
    std::string a, b;
    if (name == "--output" || name == "-o") {
        o->output = value;
        if (value.empty()) {
            *error = "the output path is empty";
            return false;
        }
    } else if (name == "--center") {
        if (!SplitPair(value, ',', &a, &b) || !ParseDouble(a, &o->x) || !ParseDouble(b, &o->z) ||
            std::fabs(o->x) > COORDINATE_LIMIT || std::fabs(o->z) > COORDINATE_LIMIT) {
            *error = "--center takes X,Z: two numbers within 30000000 of 0, such as 120,-64.5";
            return false;
        }
        o->hasCentre = true;
    } else if (name == "--size") {
        if (!SplitPair(value, 'x', &a, &b) || !ParseInt(a, 1, SIZE_LIMIT, &o->width) ||
            !ParseInt(b, 1, SIZE_LIMIT, &o->height)) {
            *error = "--size takes WxH, two whole numbers from 1 to 16384, such as 1920x1080";
            return false;
        }
        o->hasSize = true;
    } else if (name == "--zoom") {
        if (!ParseDouble(value, &o->zoom) || !(o->zoom >= ZOOM_MIN && o->zoom <= ZOOM_MAX)) {
            *error = "--zoom takes a number from 0.0625 to 64";
            return false;
        }
    } else if (name == "--depth") {
        if (!ParseInt(value, 0, 255, &o->depth)) {
            *error = "--depth takes a whole number from 0 to 255";
            return false;
        }
    }
    return true;
}

bool TakesValue(const std::string &name)
{
    return name == "-o" || name == "--output" || name == "--center" || name == "--size" ||
           name == "--zoom" || name == "--depth";
}

} // namespace

const char *RenderUsage()
{
    return kUsage;
}

ParseResult ParseRenderOptions(int argc, char **argv, RenderOptions *o, std::string *error)
{
    *o = RenderOptions{};
    bool hasWorld = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return PARSE_HELP;
        if (arg == "--info") {
            o->info = true;
            continue;
        }
        bool known = false;
        for (const Flag &f : kFlags)
            if (arg == f.name) {
                o->flags |= f.bit;
                known = true;
            }
        if (known)
            continue;
        std::string name = arg, value;
        size_t eq = arg.find('=');
        bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (TakesValue(name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    *error = name + " needs a value";
                    return PARSE_ERROR;
                }
                value = argv[++i];
            }
            if (!ParseValue(name, value, o, error))
                return PARSE_ERROR;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg;
            return PARSE_ERROR;
        }
        if (hasWorld) {
            *error = "more than one world folder given (" + o->world + ", " + arg + ")";
            return PARSE_ERROR;
        }
        o->world = arg;
        hasWorld = true;
    }
    if (!hasWorld) {
        *error = "no world folder given";
        return PARSE_ERROR;
    }
    if ((o->flags & RF_NETHER) && (o->flags & RF_END)) {
        *error = "--nether and --end exclude each other";
        return PARSE_ERROR;
    }
    if (!o->info && o->output.empty()) {
        *error = "no output file given (-o PICTURE.png)";
        return PARSE_ERROR;
    }
    return PARSE_OK;
}
