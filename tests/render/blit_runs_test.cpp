// The run-based tile copy against the per-pixel rule it replaces: every buffer pixel
// inside the tile shows source pixel (trunc(c / zoom), trunc(r / zoom)) and nothing
// outside the tile or the buffer is written.
#include "render/draw_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// The per-pixel form: one division per pixel and per row.
void ReferenceBlit(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits, double zoom,
                   int width, int height)
{
    const int64_t tile = int64_t(zoom * 16.0);
    for (int64_t r = 0; r < tile; r++) {
        for (int64_t c = 0; c < tile; c++) {
            const int64_t x = px + c, y = py + r;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            memcpy(bits + (y * width + x) * 4,
                   image + (int64_t(r / zoom) * 16 + int64_t(c / zoom)) * 4, 4);
        }
    }
}

TEST(BlitRuns, EveryZoomSizeAndOffsetMatchesThePerPixelCopy)
{
    uint8_t image[1024];
    for (int i = 0; i < 1024; i++)
        image[i] = uint8_t(i * 13 + i / 7);
    std::vector<double> zooms = {0.0625, 0.1, 0.3, 0.5, 0.75, 0.99, 1.0,  1.01,  1.3,  1.5,  2.0,
                                 2.5,    3.0, 3.3, 4.0, 5.7,  7.0,  10.0, 12.34, 16.0, 16.01};
    for (int i = 1; i <= 60; i++)
        zooms.push_back(0.0625 + i * 0.0973); // steps that leave most tiles fractional
    const int sizes[][2] = {{1, 1}, {7, 5}, {16, 16}, {33, 21}, {50, 64}};
    for (double zoom : zooms) {
        const int tile = int(zoom * 16);
        BlitRuns runs;
        BuildBlitRuns(zoom, &runs);
        for (const auto &size : sizes) {
            const int width = size[0], height = size[1];
            const int guard = 64;
            std::vector<uint8_t> got(size_t(width) * height * 4 + guard);
            std::vector<uint8_t> want(got.size());
            for (int py = -tile - 1; py <= height + 1; py += 1 + tile / 5) {
                for (int px = -tile - 1; px <= width + 1; px += 1 + tile / 7) {
                    memset(got.data(), 0x5A, got.size());
                    memset(want.data(), 0x5A, want.size());
                    BlitChunkRuns(px, py, image, got.data(), runs, width, height);
                    ReferenceBlit(px, py, image, want.data(), zoom, width, height);
                    ASSERT_EQ(got, want) << "zoom " << zoom << " size " << width << "x" << height
                                         << " at " << px << "," << py;
                }
            }
        }
    }
}

// Every run starts where the per-pixel quotient reaches its source index, the runs tile
// the whole tile, and only zooms below 1 leave sources out.
TEST(BlitRuns, RunsPartitionTheTileByQuotient)
{
    for (double zoom : {0.0625, 0.4, 1.0, 1.3, 2.5, 9.99, 1000.5}) {
        BlitRuns runs;
        BuildBlitRuns(zoom, &runs);
        ASSERT_EQ(runs.tile, int64_t(zoom * 16));
        ASSERT_EQ(runs.start[0], 0);
        ASSERT_EQ(runs.start[16], runs.tile);
        for (int k = 0; k < 16; k++) {
            ASSERT_LE(runs.start[k], runs.start[k + 1]) << zoom;
            for (int64_t c = runs.start[k]; c < runs.start[k + 1]; c++)
                ASSERT_EQ(int64_t(double(c) / zoom), k) << zoom << " pixel " << c;
        }
    }
}

} // namespace
