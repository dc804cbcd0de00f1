// The copy of a whole row of tiles against the copy of each tile alone: the same pixels
// at every zoom, buffer size and offset, and nothing written outside the buffer.
#include "render/draw_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

TEST(TileRow, EveryZoomSizeAndOffsetMatchesTheTileByTileCopy)
{
    constexpr int MAX_TILES = 9;
    std::vector<uint8_t> images(MAX_TILES * 1024);
    // 1024 * 13 is a multiple of 256, so the first term alone would give every tile the same
    // bytes; the other two shift each tile differently, so a tile drawn in another's place shows.
    for (size_t i = 0; i < images.size(); i++)
        images[i] = uint8_t(i * 13 + i / 7 + i / 1024 * 41);
    const uint8_t *rows[MAX_TILES];
    for (int t = 0; t < MAX_TILES; t++)
        rows[t] = images.data() + t * 1024;
    // Records whose images the copy asks for ahead, one of them absent.
    std::vector<ChunkData> records(MAX_TILES);
    std::vector<const ChunkData *> ahead(MAX_TILES);
    // Slot 2 falls inside the row only for counts 5 and 9.
    for (int t = 0; t < MAX_TILES; t++)
        ahead[t] = t == 2 ? nullptr : &records[t];

    const double zooms[] = {0.0625, 0.3, 0.5, 0.99, 1.0, 1.01, 1.5, 2.5, 3.3, 7.0};
    const int sizes[][2] = {{1, 1}, {7, 5}, {16, 16}, {33, 21}, {50, 64}, {100, 40}};
    const int counts[] = {1, 2, 5, MAX_TILES};
    for (double zoom : zooms) {
        BlitRuns runs;
        // Both copies read these runs, so only the copying is compared.
        BuildBlitRuns(zoom, &runs);
        const int tile = int(runs.tile);
        for (const auto &size : sizes) {
            const int width = size[0], height = size[1];
            const int guard = 64;
            std::vector<uint8_t> got(size_t(width) * height * 4 + guard);
            std::vector<uint8_t> want(got.size());
            for (int count : counts) {
                // Starts with the row wholly above the buffer and ends with it below. The added 1
                // keeps the step above zero for tiles under 3 pixels; a tile of 16 steps by 6 from
                // -17.
                for (int py = -tile - 1; py <= height + 1; py += 1 + tile / 3) {
                    for (int px = -tile * count - 1; px <= width + 1; px += 1 + tile / 5) {
                        // The same fill in both makes pixels neither copy touches compare equal,
                        // and clears the previous offset's.
                        memset(got.data(), 0x5A, got.size());
                        memset(want.data(), 0x5A, want.size());
                        // A negative odd px leaves -1, which still selects the records.
                        BlitTileRow(px, py, rows, count, got.data(), runs, width, height,
                                    px % 2 ? ahead.data() : nullptr);
                        for (int t = 0; t < count; t++)
                            BlitChunkRuns(px + int64_t(t) * tile, py, rows[t], want.data(), runs,
                                          width, height);
                        // Compares the 64 guard bytes too.
                        ASSERT_EQ(got, want)
                            << "zoom " << zoom << " size " << width << "x" << height << " " << count
                            << " tiles at " << px << "," << py;
                    }
                }
            }
        }
    }
}

} // namespace
