// Compares a rectangle of a screenshot in X window dump format (as xwd writes it, a
// true-colour screen of 24 or 32 bits per pixel) with the pixels a map library drew for it
// (R, G, B, A per pixel, rows from the top); alpha is not shown on screen and not compared.
// Exits 0 when every pixel matches, 1 when some differ (it says how many and where the first
// is), 2 for unreadable input.
//
// Usage: compare_screenshot SHOT.xwd EXPECTED X Y WIDTH HEIGHT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

std::vector<uint8_t> ReadFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t BigEndian(const std::vector<uint8_t> &data, size_t at)
{
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           data[at + 3];
}

// The 8-bit value of the channel that mask selects in pixel.
uint8_t Channel(uint32_t pixel, uint32_t mask)
{
    int shift = 0;
    while (shift < 32 && !(mask >> shift & 1))
        ++shift;
    const uint32_t top = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    return uint8_t(top == 0xFF ? value : value * 255 / (top ? top : 1));
}

// Header fields of an X window dump, by their index among its 25 big-endian words.
enum {
    XWD_HEADER_SIZE = 0,
    XWD_FORMAT = 2,
    XWD_WIDTH = 4,
    XWD_HEIGHT = 5,
    XWD_BYTE_ORDER = 7,
    XWD_BITS_PER_PIXEL = 11,
    XWD_BYTES_PER_LINE = 12,
    XWD_RED_MASK = 14,
    XWD_GREEN_MASK = 15,
    XWD_BLUE_MASK = 16,
    XWD_COLORMAP_COUNT = 19,
    XWD_HEADER_WORDS = 25,
};
constexpr uint32_t Z_PIXMAP = 2;
constexpr size_t COLOR_ENTRY_SIZE = 12;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: compare_screenshot SHOT.xwd EXPECTED X Y WIDTH HEIGHT\n");
        return 2;
    }
    const std::vector<uint8_t> shot = ReadFile(argv[1]);
    const std::vector<uint8_t> expected = ReadFile(argv[2]);
    const long x0 = std::atol(argv[3]), y0 = std::atol(argv[4]);
    const long width = std::atol(argv[5]), height = std::atol(argv[6]);
    if (shot.size() < XWD_HEADER_WORDS * 4) {
        std::fprintf(stderr, "%s is no window dump\n", argv[1]);
        return 2;
    }
    uint32_t h[XWD_HEADER_WORDS];
    for (int i = 0; i < XWD_HEADER_WORDS; ++i)
        h[i] = BigEndian(shot, size_t(i) * 4);
    const uint32_t bytesPerPixel = h[XWD_BITS_PER_PIXEL] / 8;
    const size_t pixelsAt =
        size_t(h[XWD_HEADER_SIZE]) + size_t(h[XWD_COLORMAP_COUNT]) * COLOR_ENTRY_SIZE;
    if (h[XWD_FORMAT] != Z_PIXMAP || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        pixelsAt + size_t(h[XWD_BYTES_PER_LINE]) * h[XWD_HEIGHT] > shot.size()) {
        std::fprintf(stderr, "%s is no true-colour dump of 24 or 32 bits per pixel\n", argv[1]);
        return 2;
    }
    if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0 || x0 + width > long(h[XWD_WIDTH]) ||
        y0 + height > long(h[XWD_HEIGHT]) || expected.size() != size_t(width * height * 4)) {
        std::fprintf(stderr, "the rectangle does not fit the screenshot or the expected pixels\n");
        return 2;
    }
    long differing = 0;
    long firstX = -1, firstY = -1;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const size_t at =
                pixelsAt + size_t(y0 + y) * h[XWD_BYTES_PER_LINE] + size_t(x0 + x) * bytesPerPixel;
            uint32_t pixel = 0;
            for (uint32_t b = 0; b < bytesPerPixel; ++b) {
                const uint32_t byte = shot[at + b];
                pixel |= h[XWD_BYTE_ORDER] == 0 ? byte << (8 * b)
                                                : byte << (8 * (bytesPerPixel - 1 - b));
            }
            const uint8_t *want = &expected[size_t(y * width + x) * 4];
            if (Channel(pixel, h[XWD_RED_MASK]) != want[0] ||
                Channel(pixel, h[XWD_GREEN_MASK]) != want[1] ||
                Channel(pixel, h[XWD_BLUE_MASK]) != want[2]) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (differing != 0) {
        std::printf("%ld of %ld pixels differ from the library's, the first at (%ld, %ld) of the "
                    "map\n",
                    differing, width * height, firstX, firstY);
        return 1;
    }
    std::printf("all %ld pixels of the %ldx%ld map on screen are the library's\n", width * height,
                width, height);
    return 0;
}
