// The public headers as a C program sees them: c_caller.c includes them and calls the
// library; this test checks what that caller found.
#include "c_caller.h"
#include "fixture.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

TEST(CCaller, DrawsNamesAndReadsLevelDatThroughTheHeadersCompiledAsC)
{
    const std::string dir = fixture::TempDir("gelvane-c-caller");
    fixture::World world(dir);
    world.chunk(0, 0).layer(0, 63, 1);
    world.level.spawnX = -12;
    world.level.spawnY = 70;
    world.level.spawnZ = 345;
    world.level.seed = -1234567890123LL; // needs all 64 bits
    ASSERT_TRUE(world.write());

    std::vector<unsigned char> bits(16 * 16 * 4);
    CCallerReport report = {};
    ASSERT_EQ(CCallerVisit(dir.c_str(), bits.data(), 16, 16, &report), 0);
    EXPECT_EQ(report.chunksRead, 1);
    EXPECT_STREQ(report.centre, "Stone");
    EXPECT_EQ(bits[(8 * 16 + 8) * 4 + 3], 255); // a drawn pixel, not the missing-chunk grey
    EXPECT_EQ(report.spawnX, -12);
    EXPECT_EQ(report.spawnY, 70);
    EXPECT_EQ(report.spawnZ, 345);
    EXPECT_EQ(report.seed, -1234567890123LL);

    const std::string tooLong = "/" + std::string(300, 'w');
    EXPECT_EQ(CCallerVisit(tooLong.c_str(), bits.data(), 16, 16, &report), -1);

    // The library holds the region files it read; a held file keeps its folder on Windows.
    CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The rows past 255: which exist, their names cut to the buffer, and their colours as
// GvSetRowColors sets them and SetMapPalette puts them back.
TEST(BlockRows, NamesAndColoursOfEveryRow)
{
    const std::string dir = fixture::TempDir("gelvane-rows");
    fixture::World world(dir);
    world.chunk(0, 0).layer(0, 63, 1);
    world.chunk(0, 0).setId(8, 64, 8, 300);
    world.level.fml = fixture::FmlLayout::Registries;
    world.level.registryBlocks = {{"mod:caf\xc3\xa9", 300}};
    ASSERT_TRUE(world.write());
    std::vector<unsigned char> bits(16 * 16 * 4);
    CloseAll();
    DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);

    struct Row {
        int id;
        int exists;
    };
    const Row rows[] = {{-1, 0},   {0, 1},    {1, 1},    {255, 1},         {256, 0},
                        {300, 1},  {4095, 0}, {4096, 1}, {4810, 1},        {4811, 0},
                        {8191, 0}, {8192, 0}, {INT_MAX, 0}, {INT_MIN, 0}};
    for (const Row &r : rows) {
        char name[64] = "unwritten";
        unsigned int color = 1;
        EXPECT_EQ(GvGetBlockRow(r.id, name, sizeof name, &color), r.exists) << r.id;
        if (!r.exists) {
            EXPECT_STREQ(name, "") << r.id;
            EXPECT_EQ(color, 0u) << r.id;
        }
    }
    char name[64];
    unsigned int color = 0;
    GvGetBlockRow(1, name, sizeof name, &color);
    EXPECT_STREQ(name, "Stone");
    EXPECT_EQ(color, 0x787878FFu);
    GvGetBlockRow(300, name, sizeof name, nullptr);
    EXPECT_STREQ(name, "mod:caf\xc3\xa9");
    GvGetBlockRow(300, name, 9, nullptr); // the last character does not fit whole
    EXPECT_STREQ(name, "mod:caf");
    GvGetBlockRow(1, name, 3, nullptr);
    EXPECT_STREQ(name, "St");
    EXPECT_EQ(GvGetBlockRow(1, nullptr, 0, nullptr), 1);

    // The mod block at the centre is drawn in the colour its row is given, and again in its
    // own once SetMapPalette puts the rows back.
    const auto centre = [&] {
        DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        const unsigned char *p = &bits[(8 * 16 + 8) * 4];
        return std::vector<unsigned char>(p, p + 3);
    };
    const std::vector<unsigned char> own = centre();
    const unsigned int red = 0xFF0000FF;
    GvSetRowColors(300, &red, 1);
    const std::vector<unsigned char> painted = centre();
    EXPECT_GT(painted[0], 100);
    EXPECT_EQ(painted[1], 0);
    EXPECT_EQ(painted[2], 0);
    SetMapPalette(nullptr, 0);
    EXPECT_EQ(centre(), own);

    unsigned int builtin = 0;
    GvGetBlockRow(4096, nullptr, 0, &builtin);
    const unsigned int words[] = {0x102030FF, 0x405060FF, 0x708090FF};
    GvSetRowColors(255, words, 3); // row 255 is SetMapPalette's: its word is not taken
    GvGetBlockRow(255, nullptr, 0, &color);
    EXPECT_NE(color, words[0]);
    GvSetRowColors(300, words + 1, 1);
    GvGetBlockRow(300, nullptr, 0, &color);
    EXPECT_EQ(color, words[1]);
    GvSetRowColors(4096, words + 2, 1);
    GvGetBlockRow(4096, nullptr, 0, &color);
    EXPECT_EQ(color, words[2]);
    GvSetRowColors(INT_MAX - 1, words, 3); // past the last row: nothing read
    GvSetRowColors(4096, nullptr, 1);
    GvSetRowColors(4096, words, -1);
    GvGetBlockRow(4096, nullptr, 0, &color);
    EXPECT_EQ(color, words[2]);
    SetMapPalette(nullptr, 0);
    GvGetBlockRow(4096, nullptr, 0, &color);
    EXPECT_EQ(color, builtin);

    CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
