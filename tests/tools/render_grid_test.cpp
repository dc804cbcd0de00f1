// The render tool works out the map's grid of chunk tiles itself, to frame pictures, to
// check the paths of the region files a drawing opens and to draw tall pictures in bands:
// its arithmetic is held here against the library's own view geometry and drawing.
#include "fixture.h"
#include "gelvane.h"
#include "render/view_geometry.h"
#include "render_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

struct View {
    double x, z;
    int width, height;
    double zoom;
};

const View kViews[] = {
    {0, 0, 48, 64, 1.0},
    {-1000.25, 77.5, 333, 17, 1.3},
    {8, 8, 20, 10, 2.0},
    {-0.5, -0.5, 1, 1, 0.0625},
    {123456.7, -98765.4, 1920, 1080, 0.1},
    {-29999999.0, 29999999.0, 64, 64, 64.0},
    {5.03, -17.9, 700, 513, 3.7},
    {-64.0, -64.0, 256, 256, 1.0},
};

TEST(RenderGrid, MatchesTheLibrarysViewGeometry)
{
    for (const View &v : kViews) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.z << " zoom " << v.zoom);
        ViewGeometry g;
        ASSERT_TRUE(ComputeViewGeometry(v.x, v.z, v.width, v.height, v.zoom, &g));
        EXPECT_EQ(TileSide(v.zoom), g.tile);
        int64_t chunk = 0, offset = 0;
        FirstTile(g.x0, v.zoom, &chunk, &offset);
        EXPECT_EQ(chunk, g.cx);
        EXPECT_EQ(offset, g.ox);
        FirstTile(g.z0, v.zoom, &chunk, &offset);
        EXPECT_EQ(chunk, g.cz);
        EXPECT_EQ(offset, g.oz);
        // The regions of the first and last chunk the grid takes along each axis.
        int first = 0, last = 0;
        GridRegions(v.x, v.width, v.zoom, &first, &last);
        EXPECT_EQ(first, g.cx >> 5);
        EXPECT_EQ(last, (g.cx + g.countX) >> 5);
        GridRegions(v.z, v.height, v.zoom, &first, &last);
        EXPECT_EQ(first, g.cz >> 5);
        EXPECT_EQ(last, (g.cz + g.countZ) >> 5);
    }
}

void Stone(fixture::ChunkContent &c, int top)
{
    c.layer(0, top, 1);
    c.layer(top + 1, top + 1, 2);
}

// A picture drawn in bands of rows, each centred where BandCentre says, is the picture
// drawn at once, byte for byte, at zooms whose tiles do and do not divide into blocks.
TEST(RenderGrid, BandsJoinIntoThePictureDrawnAtOnce)
{
    const std::string dir = fixture::TempDir("gelvane-bands");
    fixture::World w(dir);
    for (int cx = -3; cx <= 2; cx++)
        for (int cz = -4; cz <= 3; cz++)
            Stone(w.chunk(cx, cz), 40 + (cx * 7 + cz * 3) % 20);
    ASSERT_TRUE(w.write());
    struct BandCase {
        View view;
        std::vector<int> cuts; // the first row of every band after the first
    };
    const BandCase cases[] = {
        {{0, 0, 96, 128, 1.0}, {1, 17, 64}},
        {{-7.3, 3.1, 80, 150, 1.3}, {13, 20, 99}},
        {{10.5, -20.25, 40, 77, 0.45}, {5, 6, 50}},
        {{0, 0, 24, 31, 0.0625}, {1, 2, 30}},
        {{-33.3, -12.9, 90, 333, 3.7}, {1, 59, 60, 200}},
    };
    for (const BandCase &c : cases) {
        const View &v = c.view;
        SCOPED_TRACE(testing::Message() << "zoom " << v.zoom);
        const size_t rowBytes = size_t(v.width) * 4;
        std::vector<unsigned char> whole(rowBytes * v.height), banded(whole.size());
        CloseAll();
        DrawMap(dir.c_str(), v.x, v.z, 255, v.width, v.height, v.zoom, whole.data(), 0, nullptr);
        std::vector<int> starts = {0};
        starts.insert(starts.end(), c.cuts.begin(), c.cuts.end());
        starts.push_back(v.height);
        for (size_t b = 0; b + 1 < starts.size(); b++) {
            const int from = starts[b], rows = starts[b + 1] - starts[b];
            double z = 0;
            ASSERT_TRUE(BandCentre(v.z, v.height, v.zoom, from, rows, &z)) << "band at " << from;
            DrawMap(dir.c_str(), v.x, z, 255, v.width, rows, v.zoom,
                    banded.data() + size_t(from) * rowBytes, 0, nullptr);
        }
        EXPECT_TRUE(whole == banded);
    }
    CloseAll();
    std::filesystem::remove_all(dir);
}

} // namespace
