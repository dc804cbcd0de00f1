/*
 * Builds chunks whose look depends on their position, locates each chunk's bytes in a region file,
 * and cuts a drawn map into chunk tiles. Spans taken from an intact region are compared with a
 * damaged copy to find the slots it touched, which can then be cleared from a region. Drawing
 * calls CloseAll on both sides, so that region files held from an earlier draw do not stand in for
 * rewritten ones.
 */
#include "test_worlds.h"

#include "gelvane.h"

#include <algorithm>
#include <cstring>

namespace hardening
{

namespace
{

// Opaque blocks with distinct colours.
const uint8_t kTops[] = {1, 2, 3, 4, 5, 7, 12, 13, 14, 15, 16, 17, 19, 21, 22, 23, 25, 35, 41, 45};
constexpr int TOP_COUNT = sizeof kTops;

uint32_t Be32(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

fixture::ChunkContent DistinctChunk(int cx, int cz)
{
    fixture::ChunkContent c;
    c.layer(0, 59, 1);
    const unsigned seed = unsigned(cx) * 73856093u ^ unsigned(cz) * 19349663u;
    for (int z = 0; z < 16; z++)
        for (int x = 0; x < 16; x++) {
            if (x == 0 || x == 15) {
                c.set(x, 60, z, kTops[seed % TOP_COUNT]);
                continue;
            }
            // Chunk (0, 0) has seed 0 and multiplier 1, so column (1, 0) gets cell 7: top 61 and
            // block kTops[1], which is 2.
            const unsigned cell = seed + unsigned(x * 7 + z * 13) * (seed % 5 + 1);
            const int top = 60 + int(cell % 6);
            c.column(x, z, 60, top, kTops[(cell / 6) % TOP_COUNT]);
        }
    return c;
}

std::vector<ChunkSpan> ChunkSpans(const Bytes &region)
{
    std::vector<ChunkSpan> spans;
    if (region.size() < 4096)
        return spans;
    for (int slot = 0; slot < 1024; slot++) {
        const uint32_t entry = Be32(region, size_t(slot) * 4);
        const int64_t first = entry >> 8;
        // The 5 bytes are the length field and at least one byte it counts. Entry 0x201 means
        // sector 2, so a length of 100 ends the record at 8192 + 4 + 100 = 8296.
        if (first == 0 || first * 4096 + 5 > int64_t(region.size()))
            continue;
        const int32_t length = int32_t(Be32(region, size_t(first) * 4096));
        const int64_t end = first * 4096 + 4 + int64_t(length);
        if (length < 1 || end > int64_t(region.size()))
            continue;
        spans.push_back({slot, first, int(entry & 0xff), end});
    }
    return spans;
}

std::set<int> TouchedSlots(const std::vector<ChunkSpan> &spans, const Bytes &original,
                           const Bytes &damaged)
{
    // The size check comes first: a range cut off by truncation counts as changed and is not read.
    auto same = [&](int64_t from, int64_t to) {
        return to <= int64_t(damaged.size()) &&
               std::equal(original.begin() + from, original.begin() + to, damaged.begin() + from);
    };
    std::set<int> touched;
    for (const ChunkSpan &s : spans)
        if (!same(s.slot * 4, s.slot * 4 + 4) || !same(s.first * 4096, s.recordEnd))
            touched.insert(s.slot);
    return touched;
}

Bytes WithoutChunks(const Bytes &region, const std::set<int> &slots)
{
    Bytes out = region;
    // Clearing the location entry is enough for ChunkSpans to skip the slot; record bytes and
    // other offsets stay put.
    for (int slot : slots)
        std::fill(out.begin() + slot * 4, out.begin() + slot * 4 + 4, uint8_t(0));
    return out;
}

std::vector<uint8_t> DrawView(const std::string &world, const ChunkView &view, int flags)
{
    std::vector<uint8_t> bits(size_t(view.width()) * size_t(view.height()) * 4, 0);
    CloseAll();
    DrawMap(world.c_str(), view.x0 * 16 + view.width() / 2.0, view.z0 * 16 + view.height() / 2.0,
            255, view.width(), view.height(), 1.0, bits.data(), flags, nullptr);
    CloseAll();
    return bits;
}

std::vector<uint8_t> Tile(const std::vector<uint8_t> &bits, const ChunkView &view, int i, int j)
{
    std::vector<uint8_t> tile(16 * 16 * 4);
    // Here i counts tiles down and j across: in a view 64 pixels wide, tile (1, 2) starts at byte
    // (16 * 64 + 32) * 4 = 4224.
    for (int r = 0; r < 16; r++)
        memcpy(tile.data() + r * 64,
               bits.data() + (size_t(i * 16 + r) * size_t(view.width()) + size_t(j) * 16) * 4, 64);
    return tile;
}

std::string RegionPath(const std::string &world, int rx, int rz)
{
    return world + "/region/r." + std::to_string(rx) + "." + std::to_string(rz) + ".mca";
}

} // namespace hardening
