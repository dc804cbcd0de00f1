/*
 * Fills a table of 256 colours from the built-in block table, a palette file or the viewer's
 * scheme store. A palette file is laid over the built-in colours, while a scheme replaces the
 * whole table. On failure the readers return false with a message; a bad palette line leaves the
 * table partly changed, a missing scheme leaves it untouched.
 */
#include "block_colors.h"

#include "render/block_table.h"
#include "utf8_arguments.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

// Rounds to the nearest integer; the mask keeps a value above 255 from spilling into the
// neighbouring channel.
uint32_t Channel(double v)
{
    return uint32_t(std::lround(v)) & 0xff;
}

// Takes exactly eight hex digits without a prefix, and writes out only on success.
bool HexWord(const std::string &text, uint32_t *out)
{
    if (text.size() != 8)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            return false;
        // Eight digits of four bits fill the word exactly, so the length check above rules out
        // overflow.
        v = v << 4 | uint32_t(d);
    }
    *out = v;
    return true;
}

} // namespace

// The table keeps each channel multiplied by the alpha; the palette takes it straight.
void DefaultBlockColors(uint32_t (&colors)[PALETTE_SIZE])
{
    for (int i = 0; i < PALETTE_SIZE; i++) {
        colors[i] = 0;
        // The range test comes first to guard the table access; the alpha test avoids a division
        // by zero. Both cases stay 0, fully transparent.
        if (i >= BLOCK_TYPE_COUNT || DefaultBlockTable[i].alpha == 0.0)
            continue;
        const BlockInfo &row = DefaultBlockTable[i];
        const double a = row.alpha;
        // With alpha 0.5 a stored channel of 64 becomes 128, and the alpha byte is 127.5 rounded
        // to 128.
        colors[i] = Channel(((row.color >> 16) & 0xff) / a) << 24 |
                    Channel(((row.color >> 8) & 0xff) / a) << 16 |
                    Channel((row.color & 0xff) / a) << 8 | Channel(a * 255.0);
    }
}

bool ReadPaletteFile(const std::string &path, uint32_t (&colors)[PALETTE_SIZE], std::string *error)
{
    std::ifstream in(PathFromUtf8(path));
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    DefaultBlockColors(colors);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        std::istringstream fields(line);
        std::string id, word, extra;
        fields >> id;
        if (id.empty() || id[0] == '#')
            continue;
        fields >> word;
        // At most three digits, so std::stoi cannot throw; a sign fails here.
        const bool idOk = !id.empty() && id.size() <= 3 &&
                          id.find_first_not_of("0123456789") == std::string::npos;
        const int value = idOk ? std::stoi(id) : -1;
        uint32_t color = 0;
        // A third word on the line is an error too, even a trailing comment.
        if (value < 0 || value >= PALETTE_SIZE || !HexWord(word, &color) || (fields >> extra)) {
            *error = path + ", line " + std::to_string(number) +
                     ": expected a block id from 0 to 255 and a colour RRGGBBAA, such as "
                     "1 808080FF";
            return false;
        }
        // A later line for the same id wins.
        colors[value] = color;
    }
    return true;
}

#ifdef GELVANE_RENDER_HAS_SCHEMES
#include "color_scheme.h"

bool ReadSchemeColors(const std::string &name, uint32_t (&colors)[PALETTE_SIZE], std::string *error)
{
    const std::u16string wanted = PathFromUtf8(name).u16string();
    SchemeKey key;
    if (!key.get()) {
        *error = "the colour scheme store cannot be read";
        return false;
    }
    ColorScheme scheme;
    // Each call continues from the last index until none above 0 comes back; the first exact match
    // wins.
    for (int index = NextScheme(0, scheme, key); index > 0;
         index = NextScheme(index, scheme, key)) {
        if (std::u16string(scheme.name, size_t(SchemeNameLength(scheme))) == wanted) {
            for (int i = 0; i < PALETTE_SIZE; i++)
                colors[i] = scheme.colors[i];
            return true;
        }
    }
    *error = "no colour scheme called " + name + " in the viewer's store";
    return false;
}
#else
bool ReadSchemeColors(const std::string &, uint32_t (&)[PALETTE_SIZE], std::string *error)
{
    *error = "this build of gelvane-render has no colour scheme store (it was built without "
             "the viewer)";
    return false;
}
#endif
