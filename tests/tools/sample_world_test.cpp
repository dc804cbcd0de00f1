// gelvane-make-sample: the world it writes is the same on every run, and every chunk of
// every dimension's square loads and renders through the library.
#include "fixture.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{

std::map<std::string, std::string> ReadTree(const std::string &dir)
{
    std::map<std::string, std::string> files;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) {
            std::ifstream f(e.path(), std::ios::binary);
            files[std::filesystem::relative(e.path(), dir).string()] =
                std::string(std::istreambuf_iterator<char>(f), {});
        }
    return files;
}

TEST(SampleWorld, DefaultWorldLoadsEverywhere)
{
    std::string dir = fixture::TempDir("gelvane-sample");
    ToolRun made = RunTool(GELVANE_MAKE_SAMPLE_PATH, {dir});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("1600 overworld, 144 Nether and 256 End chunks"), std::string::npos)
        << made.out;

    struct Dimension {
        const char *flag;
        int side; // pixels: chunks per side times 16
    };
    for (const Dimension &d :
         {Dimension{"", 640}, Dimension{"--nether", 192}, Dimension{"--end", 256}}) {
        SCOPED_TRACE(d.flag);
        std::string png = dir + "/map.png";
        std::vector<std::string> args = {dir, "-o", png};
        if (*d.flag)
            args.push_back(d.flag);
        ToolRun r = RunTool(GELVANE_RENDER_PATH, args);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = ReadPng(png);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.width, d.side);
        ASSERT_EQ(p.height, d.side);
        int missing = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
                missing += p.at(x, y)[3] != 255;
        EXPECT_EQ(missing, 0);
    }

    ToolRun info = RunTool(GELVANE_RENDER_PATH, {"--info", dir});
    ASSERT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("seed: -3264917780422155711\n"), std::string::npos) << info.out;
    std::filesystem::remove_all(dir);
}

TEST(SampleWorld, SameSeedSameFiles)
{
    std::string a = fixture::TempDir("gelvane-sample-a"), b = fixture::TempDir("gelvane-sample-b");
    ASSERT_EQ(RunTool(GELVANE_MAKE_SAMPLE_PATH, {"--size", "6", "--seed", "42", a}).status, 0);
    ASSERT_EQ(RunTool(GELVANE_MAKE_SAMPLE_PATH, {"--size", "6", "--seed", "42", b}).status, 0);
    std::map<std::string, std::string> first = ReadTree(a), second = ReadTree(b);
    EXPECT_EQ(first.size(),
              1u + 4u + 4u + 4u); // level.dat and the region files of a 12 or 16 square
    EXPECT_TRUE(first == second);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

// A sparse world leaves regions without a file and regions whose files list only some of
// their chunks, and stays the same for its seed.
TEST(SampleWorld, SparseWorldHasPatchesHolesAndMissingRegions)
{
    std::string dir = fixture::TempDir("gelvane-sample-sparse");
    ToolRun made = RunTool(GELVANE_MAKE_SAMPLE_PATH, {"--size", "128", "--sparse", dir});
    ASSERT_EQ(made.status, 0) << made.err;
    const int overworld = std::stoi(made.out.substr(made.out.find(": ") + 2));
    EXPECT_GT(overworld, 400) << made.out; // the spawn's 20 x 20 and some patches
    EXPECT_LT(overworld, 128 * 128 / 2) << made.out;
    int regions = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir + "/region"))
        regions += e.path().extension() == ".mca";
    EXPECT_GE(regions, 4); // the four around the spawn
    EXPECT_LT(regions, 16);
    std::filesystem::remove_all(dir);
}

TEST(SampleWorld, RefusesBadArguments)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{},
                                                 {"--size", "1", "x"},
                                                 {"--size", "1025", "x"},
                                                 {"--size", "ten", "x"},
                                                 {"--seed", "1.5", "x"},
                                                 {"--frobnicate", "x"},
                                                 {"--format", "1.17", "x"},
                                                 {"x", "y"},
                                                 {""}}) {
        ToolRun r = RunTool(GELVANE_MAKE_SAMPLE_PATH, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
    }
}

#ifndef _WIN32
// A region file that cannot be written is named with its own error, and the world is left
// without level.dat so that nothing takes the half-written folder for a finished world.
TEST(SampleWorld, FailedRegionLeavesNoLevelDat)
{
    std::string dir = fixture::TempDir("gelvane-sample-fail");
    std::filesystem::create_directories(dir + "/region/r.0.0.mca");
    ToolRun r = RunTool(GELVANE_MAKE_SAMPLE_PATH, {"--size", "2", dir});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("r.0.0.mca"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/level.dat"));
    std::filesystem::remove_all(dir);
}
#endif

} // namespace
