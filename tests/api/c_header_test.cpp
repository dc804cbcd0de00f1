// The public headers as a C program sees them: c_caller.c includes them and calls the
// library; this test checks what that caller found.
#include "c_caller.h"
#include "fixture.h"
#include "gelvane.h"

#include <gtest/gtest.h>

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

} // namespace
