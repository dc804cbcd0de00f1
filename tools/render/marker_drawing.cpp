/*
 * Draws square marks and pixel-font labels into one horizontal band of an RGBA picture.
 * DrawMarkers turns world positions into picture pixels, and the boxes and glyphs built from them
 * end in Put, which drops what lies outside the band. A mark that straddles two bands is therefore
 * completed by calling DrawMarkers with the same markers for each band. Later markers cover
 * earlier ones.
 */
#include "marker_drawing.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int GLYPH_SCALE = 2; // picture pixels per font pixel
constexpr int MARK_RADIUS = 4; // the mark is a square of 2 x 4 + 1 pixels
constexpr int LABEL_GAP = 3;   // pixels between the mark and its label

struct Glyph {
    char c;
    // For example T, "111010010010010", is a full top row over four rows with only the middle
    // pixel set.
    const char *rows; // 5 rows of 3 pixels, left to right, top to bottom
};

const Glyph kGlyphs[] = {
    {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
    {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
    {'6', "111100111101111"}, {'7', "111001001001001"}, {'8', "111101111101111"},
    {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
    {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},
    {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
    {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"},
    {'L', "100100100100111"}, {'M', "101111111101101"}, {'N', "110101101101101"},
    {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"},
    {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
    {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"},
    {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
    {'-', "000000111000000"}, {'_', "000000000000111"}, {'?', "111001010000010"},
};

// Lower case is drawn as capitals. The fallback recurses just once, because ? is in the table;
// removing that entry would make it endless.
const char *GlyphRows(char c)
{
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (const Glyph &g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return GlyphRows('?');
}

// The band of rows being drawn into.
struct Band {
    uint8_t *rows;
    int width, first, count;
};

// y counts rows of the whole picture, while the buffer starts at row first. With width 100 and
// first 50, pixel (3, 52) lies at byte (2 x 100 + 3) x 4 = 812.
void Put(const Band &b, int x, int y, const uint8_t (&rgba)[4])
{
    if (x < 0 || x >= b.width || y < b.first || y >= b.first + b.count)
        return;
    std::memcpy(b.rows + (size_t(y - b.first) * size_t(b.width) + size_t(x)) * 4, rgba, 4);
}

// Both corners are included, so x0 equal to x1 is one pixel wide.
void FillBox(const Band &b, int x0, int y0, int x1, int y1, const uint8_t (&rgba)[4])
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            Put(b, x, y, rgba);
}

// Writes text with its top left corner at (x, y), each glyph on a dark box for contrast.
void DrawLabel(const Band &b, int x, int y, const std::string &text)
{
    static const uint8_t ink[4] = {255, 255, 255, 255}, shade[4] = {0, 0, 0, 255};
    // Three font columns and one blank one, 8 pixels in all.
    const int advance = 4 * GLYPH_SCALE;
    if (text.empty())
        return;
    // The box leaves a margin of one pixel: for two characters at x = 10 it spans 9 to 24, and the
    // glyphs 10 to 23.
    FillBox(b, x - 1, y - 1, x + int(text.size()) * advance - GLYPH_SCALE, y + 5 * GLYPH_SCALE,
            shade);
    for (size_t i = 0; i < text.size(); i++) {
        const char *rows = GlyphRows(text[i]);
        const int gx = x + int(i) * advance;
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++)
                if (rows[r * 3 + c] == '1')
                    FillBox(b, gx + c * GLYPH_SCALE, y + r * GLYPH_SCALE,
                            gx + c * GLYPH_SCALE + GLYPH_SCALE - 1,
                            y + r * GLYPH_SCALE + GLYPH_SCALE - 1, ink);
    }
}

} // namespace

void DrawMarkers(const std::vector<Marker> &markers, uint8_t *rows, int width, int first, int count,
                 double x0, double z0, double zoom)
{
    static const uint8_t edge[4] = {0, 0, 0, 255};
    static const uint8_t spawn[4] = {230, 40, 40, 255}, player[4] = {40, 120, 255, 255};
    const Band b = {rows, width, first, count};
    for (const Marker &m : markers) {
        // floor rounds towards the lower pixel on both sides of zero; a plain cast would turn -0.5
        // into 0 and shift marks at the left and top edges.
        const double px = std::floor((m.x - x0) * zoom), py = std::floor((m.z - z0) * zoom);
        // Far outside the picture nothing is drawn, and the casts below stay in range.
        if (px < -1e6 || px > 1e6 || py < -1e6 || py > 1e6)
            continue;
        const int x = int(px), y = int(py);
        // The black square is 9 pixels wide and the coloured one over it 7, which leaves a border
        // of one pixel.
        FillBox(b, x - MARK_RADIUS, y - MARK_RADIUS, x + MARK_RADIUS, y + MARK_RADIUS, edge);
        FillBox(b, x - MARK_RADIUS + 1, y - MARK_RADIUS + 1, x + MARK_RADIUS - 1,
                y + MARK_RADIUS - 1, m.kind == MARKER_SPAWN ? spawn : player);
        // The text is 10 pixels high and starts 5 above the mark's centre, so it stands level with
        // the mark.
        DrawLabel(b, x + MARK_RADIUS + LABEL_GAP, y - 5 * GLYPH_SCALE / 2, m.label);
    }
}
