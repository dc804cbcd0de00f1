/*
 * Walks a dimension's region folder, takes each file's region coordinates from its name and its
 * chunks from the location table, and widens one box of chunk coordinates around them. Chunk data
 * itself is not read, so a chunk counted here may still fail to draw. Files that are refused leave
 * the box unchanged.
 */
#include "region_scan.h"

#include "gelvane.h"
#include "utf8_arguments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int SECTOR_SIZE = 4096;
// Region coordinates beyond this would put block coordinates near the int range.
constexpr long REGION_LIMIT = 1L << 20;

// Reads an optional minus sign and up to seven digits, nothing else.
bool ParseCoordinate(const std::string &text, int *out)
{
    size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    // A lone minus sign is refused here, and seven digits keep v below 10,000,000, within even a
    // 32-bit long.
    if (text.size() == first || text.size() - first > 7)
        return false;
    long v = 0;
    for (size_t i = first; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    if (v > REGION_LIMIT)
        return false;
    *out = int(first ? -v : v);
    return true;
}

} // namespace

bool ParseRegionName(const std::string &name, int *rx, int *rz)
{
    const std::string prefix = "r.", suffix = ".mca";
    // The length test also stops "r.mca", where prefix and suffix would share a dot.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, 2, prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string middle = name.substr(2, name.size() - 2 - suffix.size());
    size_t dot = middle.find('.');
    if (dot == std::string::npos)
        return false;
    // For "r.-1.2.mca" the middle is "-1.2", giving -1 and 2. A further dot lands in the second
    // part and is refused as a non-digit. *rx may be set even when the result is false.
    return ParseCoordinate(middle.substr(0, dot), rx) &&
           ParseCoordinate(middle.substr(dot + 1), rz);
}

bool ReadRegionChunks(const std::filesystem::path &path, bool (&present)[REGION_ENTRIES])
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < SECTOR_SIZE)
        return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char table[SECTOR_SIZE];
    if (!in.read(reinterpret_cast<char *>(table), sizeof table))
        return false;
    for (int i = 0; i < REGION_ENTRIES; i++) {
        const unsigned char *e = table + i * 4;
        const uintmax_t sector = uintmax_t(e[0]) << 16 | uintmax_t(e[1]) << 8 | e[2];
        // Sectors 0 and 1 are the file's header. In a file of 12288 bytes, an entry 00 00 02 01
        // starts at 8192 and counts, while one at sector 3 starts at the end and does not.
        present[i] = sector >= 2 && e[3] != 0 && sector * SECTOR_SIZE < size;
    }
    return true;
}

namespace
{

void ScanFile(const std::filesystem::path &path, int rx, int rz, ChunkBounds *b)
{
    bool present[REGION_ENTRIES];
    if (!ReadRegionChunks(path, present))
        return;
    for (int i = 0; i < REGION_ENTRIES; i++) {
        if (!present[i])
            continue;
        // Entry 33 of region -1, 0 is chunk -32 + 1 = -31, 0 + 1 = 1.
        int cx = rx * 32 + (i & 31), cz = rz * 32 + (i >> 5);
        // The first chunk seeds the box; starting from the zeros would stretch it to chunk 0, 0.
        if (b->count == 0) {
            b->minX = b->maxX = cx;
            b->minZ = b->maxZ = cz;
        }
        b->minX = std::min(b->minX, cx);
        b->maxX = std::max(b->maxX, cx);
        b->minZ = std::min(b->minZ, cz);
        b->maxZ = std::max(b->maxZ, cz);
        b->count++;
    }
}

} // namespace

ChunkBounds ScanRegionFiles(const std::string &dir)
{
    ChunkBounds b{0, 0, 0, 0, 0};
    std::error_code ec;
    std::filesystem::directory_iterator it(PathFromUtf8(dir) / "region", ec), end;
    // A missing folder yields a count of 0, and an error while listing ends the scan with what was
    // found so far.
    for (; !ec && it != end; it.increment(ec)) {
        int rx = 0, rz = 0;
        // Kept apart from ec, so that a failed type check skips one entry instead of ending the
        // loop.
        std::error_code kind;
        if (!it->is_regular_file(kind) ||
            !ParseRegionName(Utf8FromPath(it->path().filename()), &rx, &rz))
            continue;
        ScanFile(it->path(), rx, rz, &b);
    }
    return b;
}

const char *DimensionFolder(int flags)
{
    // RF_NETHER wins if both flags are set; DimensionName tests in the same order, so folder and
    // message agree.
    return flags & RF_NETHER ? "DIM-1" : flags & RF_END ? "DIM1" : "";
}

const char *DimensionName(int flags)
{
    return flags & RF_NETHER ? "Nether" : flags & RF_END ? "End" : "overworld";
}
