/*
 * Turns the argument list into one filled RenderOptions, or into a help, version or error result.
 * ParseRenderOptions walks the arguments once, sets the switches itself and hands each option that
 * takes a value to ParseValue, which checks the text through the small parsers. Options may come
 * in any order, so the rules between them wait for CheckCombination, which runs after the walk and
 * also derives the Nether defaults and the frame of --area. The first failure ends the parse with
 * its message in *error; the options may then be partly filled and count only after PARSE_OK.
 */
#include "render_options.h"

#include "gelvane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

// The limits are typed out here and again in the error messages below, so a change to SIZE_LIMIT,
// ZOOM_MIN, ZOOM_MAX, THREAD_LIMIT or COORDINATE_LIMIT has to be carried into the texts by hand.
const char kUsage[] =
    "usage: gelvane-render [OPTIONS] WORLD -o PICTURE.png\n"
    "       gelvane-render [OPTIONS] WORLD --tiles DIR\n"
    "       gelvane-render --info WORLD\n"
    "Renders the map of a world folder, seen from above, to an RGBA PNG file or to a\n"
    "folder of web map tiles. By default the picture frames every chunk of the chosen\n"
    "dimension at zoom 1, cut to at most 65536 x 65536 pixels around its middle.\n"
    "\n"
    "  -o, --output FILE   the PNG file to write; - writes it to the standard output\n"
    "  --tiles DIR         write 256 x 256 tiles DIR/Z/X/Y.png and DIR/index.html;\n"
    "                      a later run redraws only what changed\n"
    "  --info              print the spawn, the player's spawn, the player's position\n"
    "                      and the seed of the world\n"
    "  --center X,Z        block coordinates at the middle of the picture\n"
    "  --size WxH          picture size in pixels, each side 1 to 65536\n"
    "  --area X0,Z0,X1,Z1  the blocks to draw, corners included (instead of --center\n"
    "                      and --size)\n"
    "  --zoom Z            pixels per block, 0.0625 to 64 (default 1)\n"
    "  --depth D           the highest block level drawn, -64 to 319 (default 319,\n"
    "                      the top of every world; in the Nether 127 with\n"
    "                      --hide-obscured)\n"
    "  --lighting          shade blocks by their block light\n"
    "  --cave              cave mode: shade by the distance to the cave below\n"
    "  --hide-obscured     draw blocks only below air or still water\n"
    "  --depth-shading     darken columns by their height below the depth\n"
    "  --mob-spawn         paint magenta the blocks monsters could spawn on\n"
    "  --seed-chunks       tint the chunks the world seed selects\n"
    "  --no-variants       one colour per block id, not one per kind (wool colours,\n"
    "                      woods, stones)\n"
    "  --no-biome-tint     one green for grass and leaves, not one per biome\n"
    "  --plain             both: --no-variants and --no-biome-tint\n"
    "  --nether            draw the Nether (DIM-1)\n"
    "  --end               draw the End (DIM1)\n"
    "  --background B      what stands for chunks that cannot be read: checker\n"
    "                      (default), transparent or a colour RRGGBB\n"
    "  --markers           mark the spawn and the players, labelled with their names\n"
    "  --scheme NAME       take the block colours of the viewer's colour scheme NAME\n"
    "  --palette FILE      take block colours from lines \"id RRGGBBAA\" of FILE\n"
    "  --small             compress the PNG files harder: smaller, and slower to write\n"
    "  --threads N         load chunks on N threads, 1 to 16 (default: the\n"
    "                      GELVANE_THREADS variable, else the cores)\n"
    "  --quiet             print no progress\n"
    "  --version           print the version\n"
    "  -h, --help          show this text\n"
    "  --                  what follows is the world folder, even when it starts with -\n"
    "\n"
    "Numbers are decimal: digits with an optional sign and point.\n"
    "Blocks are coloured by their kind and grass and leaves by their biome unless\n"
    "--no-variants, --no-biome-tint or --plain says otherwise.\n"
    "Exit status: 0 on success, 1 when the run fails (a folder that is not a world, no\n"
    "region files, no chunk of the view could be read, a picture that cannot be\n"
    "written), 2 for bad arguments.\n";

// Ties a switch, compared with the whole argument, to the bits it sets or clears. The bit field
// may hold several RF_ bits at once, as --plain does.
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

// Options that switch off render options that are on by default.
const Flag kOffFlags[] = {
    {"--no-variants", RF_BLOCK_VARIANTS},
    {"--no-biome-tint", RF_BIOME_TINT},
    {"--plain", RF_BLOCK_VARIANTS | RF_BIOME_TINT},
};

// A name listed here also needs a branch in ParseValue, which accepts a name it has no branch for
// without storing anything.
const char *const kValueOptions[] = {"-o",           "--output",  "--center", "--size",
                                     "--zoom",       "--depth",   "--area",   "--tiles",
                                     "--background", "--threads", "--scheme", "--palette"};

// A whole number in decimal digits with an optional minus sign, within lo to hi.
bool ParseWhole(const std::string &text, long lo, long hi, long *out)
{
    // i is the index of the first digit: 1 after a minus sign, else 0. A plus sign is not skipped
    // and so fails the digit check.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses an empty text, a lone minus sign and more than nine digits. Nine digits stay below
    // 2^31, so strtol cannot overflow even where long has 32 bits; leading zeros count towards the
    // nine.
    if (i == text.size() || text.size() - i > 9)
        return false;
    for (size_t k = i; k < text.size(); k++)
        if (text[k] < '0' || text[k] > '9')
            return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// ParseWhole for an int. The bounds are ints themselves, so the narrowing loses nothing, and *out
// keeps its earlier value on failure.
bool ParseInt(const std::string &text, int lo, int hi, int *out)
{
    long v = 0;
    if (!ParseWhole(text, lo, hi, &v))
        return false;
    *out = int(v);
    return true;
}

// Splits text at every separator after the first character of each part, so that a
// leading minus sign is not taken for one.
bool SplitList(const std::string &text, char sep, std::string *parts, int count)
{
    // With "120,-64.5" and two parts, the search from index 1 finds the comma at 3 and gives
    // "120"; the last part runs from 4 to the end and gives "-64.5". A missing separator or an
    // empty last part, as in "120,", fails.
    size_t from = 0;
    for (int i = 0; i < count; i++) {
        const size_t at = i + 1 < count ? text.find(sep, from + 1) : text.size();
        if (at == std::string::npos || at == from)
            return false;
        parts[i] = text.substr(from, at - from);
        from = at + 1;
    }
    // The last part takes all the remaining text, so a separator left inside it means too many
    // parts: "1,2,3" split in two ends with "2,3" and is refused.
    return parts[count - 1].find(sep) == std::string::npos;
}

// Reads one coordinate, saying which rule it breaks.
bool ParseCoordinate(const std::string &option, const std::string &text, double *out,
                     std::string *error)
{
    if (!ParseDecimal(text, out)) {
        *error = option + ": " + text +
                 " is not a decimal number (digits with an optional sign and point, "
                 "such as -64.5)";
        return false;
    }
    // *out is already written here, so a coordinate beyond the limit is left in it although the
    // result is false.
    if (std::fabs(*out) > COORDINATE_LIMIT) {
        *error = option + ": " + text + " lies beyond the world border, 30000000 blocks from 0";
        return false;
    }
    return true;
}

// Reads exactly six hexadecimal digits of either case, without a leading #, into 0xRRGGBB. *out is
// written only on success, which lets ParseValue try any other word as a colour.
bool ParseColor(const std::string &text, uint32_t *out)
{
    if (text.size() != 6)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        const char *digits = "0123456789abcdef";
        const char *d = std::strchr(digits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        // strchr also finds the terminating zero of digits, so a zero character in the text would
        // pass as the value 16 without the test of c.
        if (!c || !d)
            return false;
        // Each digit moves the earlier ones up four bits: "20" gives 2, then 2 * 16 + 0 = 32.
        v = v << 4 | uint32_t(d - digits);
    }
    *out = v;
    return true;
}

// Stores the value of one option after checking it by itself; conflicts with other options are
// left to CheckCombination. When an option is repeated, the later value replaces the earlier one.
// The has... fields are set only once the whole value has passed, since CheckCombination relies on
// them to tell a given value from a default.
bool ParseValue(const std::string &name, const std::string &value, RenderOptions *o,
                std::string *error)
{
    std::string p[4];
    if (name == "--output" || name == "-o") {
        o->output = value;
        if (value.empty()) {
            *error = "the output path is empty";
            return false;
        }
    } else if (name == "--tiles") {
        o->tiles = value;
        if (value.empty()) {
            *error = "the tiles folder is empty";
            return false;
        }
    } else if (name == "--center") {
        if (!SplitList(value, ',', p, 2)) {
            *error = "--center takes X,Z: two numbers, such as 120,-64.5";
            return false;
        }
        if (!ParseCoordinate(name, p[0], &o->x, error) ||
            !ParseCoordinate(name, p[1], &o->z, error))
            return false;
        o->hasCentre = true;
    } else if (name == "--size") {
        if (!SplitList(value, 'x', p, 2) || !ParseInt(p[0], 1, SIZE_LIMIT, &o->width) ||
            !ParseInt(p[1], 1, SIZE_LIMIT, &o->height)) {
            *error = "--size takes WxH, two whole numbers from 1 to 65536, such as 1920x1080";
            return false;
        }
        o->hasSize = true;
    } else if (name == "--area") {
        bool ok = SplitList(value, ',', p, 4);
        // ok in the condition stops the loop at the first bad part, and keeps it from running at
        // all when the split failed.
        for (int i = 0; ok && i < 4; i++)
            ok = ParseInt(p[i], -int(COORDINATE_LIMIT), int(COORDINATE_LIMIT), &o->area[i]);
        // Equal corners are allowed: the area includes both, so X0 = X1 is one block wide.
        if (!ok || o->area[0] > o->area[2] || o->area[1] > o->area[3]) {
            *error = "--area takes X0,Z0,X1,Z1: whole block coordinates within 30000000 of 0, "
                     "X0 <= X1 and Z0 <= Z1, such as -256,-256,255,255";
            return false;
        }
        o->hasArea = true;
    } else if (name == "--zoom") {
        if (!ParseDecimal(value, &o->zoom) || !(o->zoom >= ZOOM_MIN && o->zoom <= ZOOM_MAX)) {
            *error = "--zoom takes a decimal number from 0.0625 to 64";
            return false;
        }
    } else if (name == "--depth") {
        if (!ParseInt(value, -64, 319, &o->depth)) {
            *error = "--depth takes a whole number from -64 to 319";
            return false;
        }
        o->hasDepth = true;
    } else if (name == "--background") {
        if (value == "checker") {
            o->background = BACKGROUND_CHECKER;
        } else if (value == "transparent") {
            o->background = BACKGROUND_TRANSPARENT;
        } else if (ParseColor(value, &o->backgroundColor)) {
            o->background = BACKGROUND_COLOR;
        } else {
            *error = "--background takes checker, transparent or a colour RRGGBB such as 203040";
            return false;
        }
    } else if (name == "--threads") {
        // Zero is refused because it is the field's mark for no choice made, which ToolThreads
        // replaces with the number of cores.
        if (!ParseInt(value, 1, THREAD_LIMIT, &o->threads)) {
            *error = "--threads takes a whole number from 1 to 16";
            return false;
        }
    } else if (name == "--scheme") {
        o->scheme = value;
    } else if (name == "--palette") {
        o->palette = value;
    }
    return true;
}

bool TakesValue(const std::string &name)
{
    for (const char *option : kValueOptions)
        if (name == option)
            return true;
    return false;
}

// Checks the options against each other once all are read.
bool CheckCombination(RenderOptions *o, std::string *error)
{
    if ((o->flags & RF_NETHER) && (o->flags & RF_END)) {
        *error = "--nether and --end exclude each other";
        return false;
    }
    if (o->hasArea && (o->hasCentre || o->hasSize)) {
        *error = "--area gives the centre and the size: leave out --center and --size";
        return false;
    }
    // --zoom has no has... field, so it is told by its value: an explicit --zoom 1 passes with
    // --tiles.
    if (!o->tiles.empty() && (o->hasArea || o->hasCentre || o->hasSize || o->zoom != 1.0)) {
        *error = "--tiles draws every chunk at every zoom level: leave out --area, --center, "
                 "--size and --zoom";
        return false;
    }
    if (!o->scheme.empty() && !o->palette.empty()) {
        *error = "--scheme and --palette exclude each other";
        return false;
    }
    // --info alone is enough to do; otherwise a picture, a folder of tiles or both must be asked
    // for.
    if (!o->info && o->output.empty() && o->tiles.empty()) {
        *error = "no output given (-o PICTURE.png or --tiles DIR)";
        return false;
    }
    // Drawn from the top, the Nether shows its bedrock roof: by default the scan starts
    // below it and passes the rock down to the first open space.
    if ((o->flags & RF_NETHER) && !o->hasDepth) {
        // An explicit --depth turns off both defaults, so the Nether is then drawn from that level
        // without RF_HIDE_OBSCURED unless --hide-obscured is given too.
        o->depth = 127;
        o->flags |= RF_HIDE_OBSCURED;
    }
    if (o->hasArea) {
        // Both corners belong to the area, hence the 1: X from -256 to 255 is 512 blocks, or 1024
        // pixels at zoom 2.
        const double w = (double(o->area[2]) - o->area[0] + 1.0) * o->zoom;
        const double h = (double(o->area[3]) - o->area[1] + 1.0) * o->zoom;
        // This has to come before the conversion to int: the widest area, 60000001 blocks, at zoom
        // 64 would need about 3.84e9 pixels, more than an int holds.
        if (w > SIZE_LIMIT || h > SIZE_LIMIT) {
            *error = "--area at this zoom needs more than 65536 pixels a side";
            return false;
        }
        // A small area at a low zoom can round to nothing, such as one block at zoom 0.0625, so
        // each side gets at least one pixel.
        o->width = std::max(1, int(std::lround(w)));
        o->height = std::max(1, int(std::lround(h)));
        // The last block ends one past its coordinate, so the middle of -256 to 255 is (-256 + 255
        // + 1) / 2 = 0, and that of the single block 5 is 5.5.
        o->x = (double(o->area[0]) + o->area[2] + 1.0) / 2.0;
        o->z = (double(o->area[1]) + o->area[3] + 1.0) / 2.0;
        // From here on an area looks like a given centre and size. The test that excludes --center
        // and --size has to run before this, or it would refuse every --area.
        o->hasCentre = o->hasSize = true;
    }
    return true;
}

} // namespace

// Checks the form by hand because strtod alone would also take exponents, hexadecimal, inf and
// nan, and would stop silently at trailing text. *out is untouched on failure.
bool ParseDecimal(const std::string &text, double *out)
{
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // point holds the index of the point, and 0 means none yet; a digit has to come first, so a
    // real point is never at 0. This refuses ".5", and the test for a following character refuses
    // "5.".
    size_t digits = 0, point = 0;
    for (size_t k = i; k < text.size(); k++) {
        if (text[k] >= '0' && text[k] <= '9')
            digits++;
        else if (text[k] == '.' && point == 0 && digits > 0 && k + 1 < text.size())
            point = k;
        else
            return false;
    }
    if (digits == 0 || digits > 40)
        return false;
    *out = std::strtod(text.c_str(), nullptr);
    return true;
}

int ToolThreads(const RenderOptions &o)
{
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
    // thread.
    const int cores = int(std::thread::hardware_concurrency());
    return o.threads > 0 ? o.threads : std::clamp(cores, 1, THREAD_LIMIT);
}

const char *RenderUsage()
{
    return kUsage;
}

// The argument at index 0 is skipped as the program's name. --help and --version return as soon as
// they are met, so mistakes after them go unreported, while a mistake before them wins.
ParseResult ParseRenderOptions(const std::vector<std::string> &args, RenderOptions *o,
                               std::string *error)
{
    const int argc = int(args.size());
    *o = RenderOptions{};
    bool hasWorld = false, optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        const std::string &arg = args[size_t(i)];
        // A lone - is too short to count as an option and is taken as the world folder; as the
        // value of -o it never gets here, because the option consumes it.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "-h" || arg == "--help")
                return PARSE_HELP;
            if (arg == "--version")
                return PARSE_VERSION;
            bool known = true;
            if (arg == "--info")
                o->info = true;
            else if (arg == "--markers")
                o->markers = true;
            else if (arg == "--quiet")
                o->quiet = true;
            else if (arg == "--small")
                o->smallFiles = true;
            else
                known = false;
            // Switches are matched by their full name, so one written with a value, such as
            // --cave=1, falls through to the unknown option error.
            for (const Flag &f : kFlags)
                if (arg == f.name) {
                    o->flags |= f.bit;
                    known = true;
                }
            for (const Flag &f : kOffFlags)
                if (arg == f.name) {
                    o->flags &= ~f.bit;
                    known = true;
                }
            if (known)
                continue;
            std::string name = arg, value;
            const size_t eq = arg.find('=');
            // Only long options take a value after =, so -o=FILE is unknown. The first = splits,
            // and later ones stay in the value: --output=a=b.png names a=b.png.
            const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
            if (inlineValue) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            if (!TakesValue(name)) {
                *error = "unknown option " + arg +
                         " (a world folder whose name starts with - follows --)";
                return PARSE_ERROR;
            }
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    *error = name + " needs a value";
                    return PARSE_ERROR;
                }
                // The next argument is taken whatever it starts with, which lets --center -5,3 and
                // -o - work. The increment keeps the loop from reading it again as an option or a
                // world.
                value = args[size_t(++i)];
            }
            if (!ParseValue(name, value, o, error))
                return PARSE_ERROR;
            continue;
        }
        if (hasWorld) {
            *error = "more than one world folder given (" + o->world + ", " + arg + ")";
            return PARSE_ERROR;
        }
        if (arg.empty()) {
            *error = "the world folder is empty";
            return PARSE_ERROR;
        }
        o->world = arg;
        hasWorld = true;
    }
    if (!hasWorld) {
        *error = "no world folder given";
        return PARSE_ERROR;
    }
    return CheckCombination(o, error) ? PARSE_OK : PARSE_ERROR;
}
