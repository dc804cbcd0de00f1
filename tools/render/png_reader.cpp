/*
 * Loads a whole PNG into memory, joins its IDAT data, inflates it in one call and then undoes the
 * row filters into the caller's buffer. The chunk walk accepts only the layout that PngBegin
 * writes. Unfilter mirrors the writer's FilterRow, so the predictors of the two must stay
 * identical.
 */
#include "png_reader.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace
{

constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;

uint32_t Be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Undoes the filter of one row of n bytes in place; up is the row above, already undone.
bool Unfilter(int type, uint8_t *row, const uint8_t *up, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        // The left neighbours come from bytes already undone in this row, so i must ascend; four
        // bytes back is the same channel of the previous pixel.
        const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
        int predictor = 0;
        switch (type) {
        case 0:
            break;
        case 1:
            predictor = a;
            break;
        case 2:
            predictor = b;
            break;
        case 3:
            predictor = (a + b) >> 1;
            break;
        case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            // Ties go to a, then b, as in the writer's Paeth; another order would decode different
            // bytes.
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
        }
        default:
            return false;
        }
        // The sum wraps modulo 256, undoing the writer's subtraction: 250 + 10 gives 4.
        row[i] = uint8_t(row[i] + predictor);
    }
    return true;
}

} // namespace

bool ReadRgbaPng(const std::filesystem::path &path, int width, int height,
                 std::vector<uint8_t> *rgba)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || file.size() > MAX_FILE_BYTES || std::memcmp(file.data(), signature, 8))
        return false;
    std::vector<uint8_t> compressed;
    bool header = false;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = Be32(&file[at]);
        // The loop condition keeps at + 12 within the file, so this subtraction cannot wrap; the
        // 12 bytes are length, type and CRC.
        if (length > file.size() - at - 12)
            return false;
        const uint8_t *type = &file[at + 4], *data = &file[at + 8];
        if (!std::memcmp(type, "IHDR", 4)) {
            header = length == 13 && Be32(data) == uint32_t(width) &&
                     Be32(data + 4) == uint32_t(height) && data[8] == 8 && data[9] == 6 &&
                     data[10] == 0 && data[11] == 0 && data[12] == 0;
        } else if (!std::memcmp(type, "IDAT", 4)) {
            // One zlib stream may be cut anywhere between IDAT chunks, so the pieces are joined
            // before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (!std::memcmp(type, "IEND", 4)) {
            break;
        }
        at += 12 + size_t(length);
    }
    if (!header)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    // Each row carries a leading filter byte: 256 x 256 pixels inflate to 1025 * 256 = 262400
    // bytes. Longer data fails in uncompress, shorter data by the size comparison.
    std::vector<uint8_t> raw((rowBytes + 1) * size_t(height));
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), uLong(compressed.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    rgba->assign(rowBytes * size_t(height), 0);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (int y = 0; y < height; y++) {
        uint8_t *row = rgba->data() + size_t(y) * rowBytes;
        std::memcpy(row, &raw[size_t(y) * (rowBytes + 1) + 1], rowBytes);
        // Rows go from the top because each needs the one above already undone.
        const uint8_t *up = y == 0 ? zeros.data() : row - rowBytes;
        if (!Unfilter(raw[size_t(y) * (rowBytes + 1)], row, up, rowBytes))
            return false;
    }
    return true;
}
