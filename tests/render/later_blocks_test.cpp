// The blocks of ids 146 to 255 and the biomes of ids above 22: drawn and named like the
// rows below them, on a fixture and on region files written by the game.
#include "caller_load.h"
#include "render_test.h"

#include "render/chunk_renderer.h"
#include "world/region.h"

#include <filesystem>
#include <string>

namespace
{

using LaterBlocksTest = RenderTest;

constexpr int FIRST_LATER_ID = 146;
constexpr int LATER_IDS = 256 - FIRST_LATER_ID;

// The colour of block id at a light level, as a pixel holds it.
Rgb PaletteRgb(int id, int level)
{
    const uint32_t c = LightPalette[id][level];
    return {int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)};
}

// The later id standing in column c of the fixture chunk, or 0 for a column of stone only.
int LaterIdAt(int c)
{
    return c < LATER_IDS ? FIRST_LATER_ID + c : 0;
}

// Stone up to y 63 and, in column c, id 146 + c on it at y 64: an opaque block stops the
// scan there and is named, any other lets the scan go on to the stone.
TEST_F(LaterBlocksTest, EveryLaterRowIsDrawnAndNamed)
{
    fixture::ChunkContent &c = world.chunk(0, 0);
    c.layer(0, 63, 1);
    for (int column = 0; column < LATER_IDS; column++)
        c.set(column % 16, 64, column / 16, uint8_t(LaterIdAt(column)));
    ASSERT_TRUE(WriteWorld());

    std::vector<uint8_t> bits(16 * 16 * 4);
    DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
    auto stopsOnTop = [](int column) {
        const int id = LaterIdAt(column);
        return id != 0 && BlockTable[id].alpha == 1.0;
    };
    int opaque = 0;
    for (int column = 0; column < LATER_IDS; column++) {
        const int x = column % 16, z = column / 16, id = LaterIdAt(column);
        SCOPED_TRACE(testing::Message() << "id " << id);
        const Rgb pixel = ToRgb(PixelAt(bits.data(), 16, x, z));
        const char *name = IDBlock(x, z, 8.0, 8.0, 16, 16, 1.0, nullptr, nullptr, nullptr);
        if (!stopsOnTop(column)) {
            EXPECT_STREQ(name, "Stone");
            continue;
        }
        opaque++;
        EXPECT_STREQ(name, DefaultBlockTable[id].name);
        // Relief: lighter by 2 levels over a western column whose scan stopped lower.
        const int level =
            x > 0 && !stopsOnTop(column - 1) ? DEFAULT_LIGHT_LEVEL + 2 : DEFAULT_LIGHT_LEVEL;
        EXPECT_EQ(pixel, PaletteRgb(id, level));
    }
    EXPECT_GT(opaque, 90);

    // A translucent later row is blended over the stone below it: its pixel is no shade
    // of the stone alone.
    const int pane = 160 - FIRST_LATER_ID;
    const Rgb panePixel = ToRgb(PixelAt(bits.data(), 16, pane % 16, pane / 16));
    for (int level : {DEFAULT_LIGHT_LEVEL - 5, DEFAULT_LIGHT_LEVEL, DEFAULT_LIGHT_LEVEL + 2})
        EXPECT_NE(panePixel, PaletteRgb(1, level));
}

struct RealRegion {
    const char *version;
    int rx, rz;
};

const RealRegion kRealRegions[] = {
    {"1.8.9", -1, 0}, {"1.9", -1, -1}, {"1.11.2", -1, 0}, {"1.12.2", 0, -1}};

// In the region files the game wrote, double plants (id 175) stand in the open and
// biomes 24 and 34 appear: each such column, found by reading the chunk itself, is drawn in
// the double plant's colour and named, and its biome named, under its pixel.
TEST(RealRegionLaterRows, DoublePlantsAndLaterBiomesAreDrawnAndNamed)
{
    CloseAll();
    const std::string worlds = fixture::TempDir("gelvane-real-later");
    int plants = 0, deepOcean = 0, extremeHillsPlus = 0;
    for (const RealRegion &region : kRealRegions) {
        const std::string name =
            "r." + std::to_string(region.rx) + "." + std::to_string(region.rz) + ".mca";
        const std::string fetched =
            std::string(GELVANE_REAL_REGIONS) + "/" + region.version + "/" + name;
        if (!std::filesystem::exists(fetched))
            GTEST_SKIP() << "the real region files were not fetched: " << fetched;
        // The package keeps each file without its dimension folder.
        const std::string dir = worlds + "/" + region.version;
        std::filesystem::create_directories(dir + "/region");
        std::filesystem::copy_file(fetched, dir + "/region/" + name);
        for (int entry = 0; entry < 1024; entry++) {
            const int32_t cx = region.rx * 32 + entry % 32, cz = region.rz * 32 + entry / 32;
            ChunkData *chunk = LoadOnCaller(dir.c_str(), cx, cz);
            if (!chunk)
                continue;
            SCOPED_TRACE(testing::Message() << region.version << " chunk " << cx << ", " << cz);
            std::vector<uint8_t> bits(16 * 16 * 4);
            const double centreX = cx * 16 + 8, centreZ = cz * 16 + 8;
            bool drawn = false;
            for (int column = 0; column < 256; column++) {
                int top = 255;
                while (top > 0 && ChunkBlock(chunk, top * 256 + column) == 0)
                    top--;
                const int id = ChunkBlock(chunk, top * 256 + column);
                const int biome = chunk->biomes[column];
                if (id != 175 && biome != 24 && biome != 34)
                    continue;
                if (!drawn) {
                    DrawMap(dir.c_str(), centreX, centreZ, 255, 16, 16, 1.0, bits.data(), 0,
                            nullptr);
                    drawn = true;
                }
                const int x = column % 16, z = column / 16;
                const char *biomeName = nullptr;
                const char *name =
                    IDBlock(x, z, centreX, centreZ, 16, 16, 1.0, nullptr, nullptr, &biomeName);
                if (biome == 24) {
                    EXPECT_STREQ(biomeName, "Deep Ocean");
                    deepOcean++;
                }
                if (biome == 34) {
                    EXPECT_STREQ(biomeName, "Extreme Hills+");
                    extremeHillsPlus++;
                }
                if (id != 175)
                    continue;
                plants++;
                EXPECT_STREQ(name, "Large Flowers") << "column " << column;
                const Rgb pixel = ToRgb(PixelAt(bits.data(), 16, x, z));
                bool plantColour = false;
                for (int level :
                     {DEFAULT_LIGHT_LEVEL - 5, DEFAULT_LIGHT_LEVEL, DEFAULT_LIGHT_LEVEL + 2})
                    plantColour |= pixel == PaletteRgb(175, level);
                EXPECT_TRUE(plantColour) << "column " << column;
            }
            DiscardChunk(chunk);
            CloseAll();
        }
    }
    std::filesystem::remove_all(worlds);
    EXPECT_GT(plants, 0);
    EXPECT_GT(deepOcean, 0);
    EXPECT_GT(extremeHillsPlus, 0);
}

} // namespace
