// The render tool's reading of numbers and of the tiles it builds from the tiles below.
#include "render_options.h"
#include "tile_render.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ToolOptions, ReadsDecimalNumbersOnly)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"16", true, 16},   {"-64.5", true, -64.5}, {"+2", true, 2},     {"0.0625", true, 0.0625},
        {"0x10", false, 0}, {"1e3", false, 0},      {"inf", false, 0},   {"nan", false, 0},
        {"", false, 0},     {"-", false, 0},        {"1.", false, 0},    {".5", false, 0},
        {" 1", false, 0},   {"1 ", false, 0},       {"1.2.3", false, 0}, {"--1", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(ParseDecimal(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// The level above a map of tiles around block 0 never fits one tile: the top level is the
// first at which the tiles take at most two a side.
TEST(TileLevels, TopLevelTakesAtMostTwoTilesASide)
{
    EXPECT_EQ(TopTileLevel(0, 0, 0, 0), 0);
    EXPECT_EQ(TopTileLevel(-1, -1, 0, 0), 0);
    EXPECT_EQ(TopTileLevel(-2, -2, 1, 1), 1);
    EXPECT_EQ(TopTileLevel(0, 0, 2, 0), 1);
    EXPECT_EQ(TopTileLevel(-40, 3, 20, 3), 6);
}

TEST(TileLevels, ShrinkingWeighsColoursByAlpha)
{
    const size_t bytes = size_t(TILE_PIXELS) * TILE_PIXELS * 4;
    std::vector<uint8_t> red(bytes), mixed(bytes), out(bytes);
    for (size_t i = 0; i < bytes; i += 4) {
        red[i] = 200, red[i + 3] = 255;
        // Alternate opaque blue and transparent pixels whose colour must not count.
        const bool opaque = (i / 4) % 2 == 0;
        mixed[i] = opaque ? 0 : 255, mixed[i + 2] = opaque ? 100 : 255;
        mixed[i + 3] = opaque ? 255 : 0;
    }
    const uint8_t *children[4] = {red.data(), mixed.data(), nullptr, red.data()};
    ShrinkTiles(children, out.data());
    auto at = [&](int x, int y) {
        const uint8_t *p = &out[(size_t(y) * TILE_PIXELS + x) * 4];
        return std::vector<int>(p, p + 4);
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(at(200, 10), (std::vector<int>{0, 0, 100, 128}));
    EXPECT_EQ(at(10, 200), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(255, 255), (std::vector<int>{200, 0, 0, 255}));
}

} // namespace
