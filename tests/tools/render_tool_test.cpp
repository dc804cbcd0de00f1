// gelvane-render run as a separate process on fixture worlds: exit status, messages,
// the --info text, and the size and chosen pixels of the PNG files it writes.
#include "fixture.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Runs the renderer as a child process and judges it from outside, by its exit status, its two
// output streams and the files it leaves. Render passes an argument list to RunTool and hands back
// a ToolRun, while ReadPng decodes a written picture so that single pixels can be compared. The
// RenderTool tests share one world folder, built once before the first of them and removed after
// the last, so a test that writes into it uses its own file names and deletes them again. Tests
// that need another world, such as one without a player or with damaged chunks, build it in a
// temporary folder of their own. Tables of cases drive the larger tests, and SCOPED_TRACE names
// the case that failed.
ToolRun Render(const std::vector<std::string> &args)
{
    return RunTool(GELVANE_RENDER_PATH, args);
}

// Grass at y 64 over stone, with a cave of air from y 59 down to 41.
void GrassOverCave(fixture::ChunkContent &c)
{
    // The order counts: the stone goes in first and the air is then cut out of it. Stone is left
    // from y 60 to 63 under the grass and from y 40 down, so the cave's floor is at y 40.
    c.layer(0, 63, 1);
    c.layer(41, 59, 0);
    c.layer(64, 64, 2);
}

// The top block is at y 63, one below the grass of GrassOverCave.
void FlatStone(fixture::ChunkContent &c)
{
    c.layer(0, 63, 1);
}

// Stone up to y 63 under a bedrock roof from y 120 to 127, as the Nether is built.
void NetherUnderRoof(fixture::ChunkContent &c)
{
    // Nothing is set from y 64 to 119, so there is open space between the ground and the roof. A
    // view from above shows bedrock, and one that starts below the roof shows stone.
    c.layer(0, 63, 1);
    c.layer(120, 127, 7);
}

// Overworld chunks (0,0) and (1,0) of grass, (2,-1) and (1,-3) of stone: a 3 x 4 chunk box
// framed as 48 x 64 pixels, with (0,-3) among the missing chunks. Seed 1 selects (2,-1)
// and not (1,-3), which seed 0 would select. The Nether holds chunk (0,0), the End
// chunks (-1,-1) and (0,0). Damaged region files lie beside the real ones.
class RenderTool : public ::testing::Test
{
  protected:
    // gtest calls this once, before the first test of the suite. Whatever is set here is fixed for
    // the tests that follow: the chunk positions decide the frame sizes and pixels in
    // kPictureCases, and the level values are the text that InfoPrintsLevelDat expects.
    static void SetUpTestSuite()
    {
        // Owned by the suite through a raw pointer and freed in TearDownTestSuite.
        dir = new std::string(fixture::TempDir("gelvane-render-world"));
        fixture::World w(*dir);
        w.level.spawnX = 10;
        w.level.spawnY = 70;
        w.level.spawnZ = -20;
        // These differ from the world spawn in every coordinate, so printing one in place of the
        // other would show in the --info text.
        w.level.playerSpawnX = -5;
        w.level.playerSpawnY = 66;
        w.level.playerSpawnZ = 7;
        // The fractions of x and z show how --info rounds: 100.7 is printed as 100 and -33.2 as
        // -33, towards zero. Rounding down would give -34.
        w.level.posX = 100.7;
        w.level.posY = 64.0;
        w.level.posZ = -33.2;
        w.level.seed = 1;
        GrassOverCave(w.chunk(0, 0));
        GrassOverCave(w.chunk(1, 0));
        FlatStone(w.chunk(2, -1));
        FlatStone(w.chunk(1, -3));
        NetherUnderRoof(w.chunk(0, 0, "DIM-1"));
        FlatStone(w.chunk(-1, -1, "DIM1"));
        FlatStone(w.chunk(0, 0, "DIM1"));
        ASSERT_TRUE(w.write());
        // At 100 bytes this is shorter than the 4096-byte location table that opens a region file.
        // If it counted as chunks, the default frame would stretch to region (3,3), whose chunks
        // start at (96,96), and no longer be 48 x 64.
        ASSERT_TRUE(fixture::WriteFile(*dir + "/region/r.3.3.mca", fixture::Bytes(100, 0xAB)));
        // Long enough for the whole 8192-byte header, but the name has no number for the region's
        // x.
        ASSERT_TRUE(fixture::WriteFile(*dir + "/region/r.x.0.mca", fixture::Bytes(8192, 0x11)));
        fixture::Region pointsNowhere;
        // A location entry holds the first sector shifted left by 8 and the number of sectors in
        // the low byte. The first entry names sector 1, which is still inside the two-sector
        // header, and the second names sector 40, where nothing was put. In region (-2,0) they
        // stand for chunks (-64,0) and (-59,5), far outside the expected frame.
        pointsNowhere.entry(0, 0, 1u << 8 | 1).entry(5, 5, 40u << 8 | 1);
        ASSERT_TRUE(fixture::WriteFile(*dir + "/region/r.-2.0.mca", pointsNowhere.build()));
    }
    // Removes the whole folder, and with it any picture left by a test that stopped at a failed
    // ASSERT before reaching its own remove.
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(*dir);
        delete dir;
    }
    // The path lies inside the shared world folder itself, so a name must not clash with a file of
    // the world.
    std::string output(const std::string &name) const { return *dir + "/" + name; }

    static std::string *dir;
};

std::string *RenderTool::dir = nullptr;

// A pixel counted from the top left corner and the exact colour expected there, with no tolerance.
// An alpha of 255 is a drawn chunk or an opaque background, while 128 is the default background,
// whose checks are grey 150 and 140.
struct Probe {
    int x, y;
    uint8_t r, g, b, a;
};

// One run of the tool: args are added to the common arguments, and width and height must match
// exactly. Without a given view they follow from the chunk box and the zoom. For example, at zoom
// 1.3 a chunk is trunc(20.8) = 20 pixels wide, so 3 x 4 chunks give 60 x 80. An area includes both
// corners, so -2,-1,13,2 is 13 + 2 + 1 = 16 by 2 + 1 + 1 = 4 blocks, and its pixel (2, 1) is block
// (0, 0).
struct PictureCase {
    const char *what;
    std::vector<std::string> args;
    int width, height;
    std::vector<Probe> probes;
};

// Pixel (8, 56) lies in grass chunk (0,0), (40, 40) in the middle of stone chunk (2,-1),
// (32, 40) on its western border, (16, 0) on the border of stone chunk (1,-3) and (8, 8)
// in missing chunk (0,-3). Block (0, 0) lies at pixel (0, 48) of the default frame.
const PictureCase kPictureCases[] = {
    {"default frame and options",
     {},
     48,
     64,
     {{8, 56, 90, 149, 47, 255}, {40, 40, 96, 96, 96, 255}, {8, 8, 150, 150, 150, 128}}},
    {"lighting reads the light above the grass", {"--lighting"}, 48, 64, {{8, 56, 0, 39, 0, 255}}},
    {"depth shading at depth 100",
     {"--depth", "100", "--depth-shading"},
     48,
     64,
     {{8, 56, 66, 109, 34, 255}}},
    {"mob spawn marks lit-less grass", {"--mob-spawn"}, 48, 64, {{8, 56, 255, 0, 255, 255}}},
    {"cave mode scales by the cave floor at y 40", {"--cave"}, 48, 64, {{8, 56, 22, 36, 11, 255}}},
    {"depth 30 cuts into stone", {"--depth=30"}, 48, 64, {{8, 56, 96, 96, 96, 255}}},
    {"hide obscured leaves solid rock black",
     {"--depth", "30", "--hide-obscured"},
     48,
     64,
     {{8, 56, 0, 0, 0, 255}}},
    {"seed chunks use the seed of level.dat",
     {"--seed-chunks"},
     48,
     64,
     {{32, 40, 96, 116, 96, 255}, {40, 40, 96, 96, 96, 255}, {16, 0, 96, 96, 96, 255}}},
    {"the Nether is drawn below its roof", {"--nether"}, 16, 16, {{8, 8, 96, 96, 96, 255}}},
    {"the Nether from the top shows the roof",
     {"--nether", "--depth", "255"},
     16,
     16,
     {{8, 8, 68, 68, 68, 255}}},
    {"an area in blocks, corners included",
     {"--area", "-2,-1,13,2"},
     16,
     4,
     {{1, 0, 150, 150, 150, 128}, {2, 1, 90, 149, 47, 255}, {15, 3, 90, 149, 47, 255}}},
    {"an area at zoom 2", {"--area=0,0,3,3", "--zoom", "2"}, 8, 8, {{7, 7, 90, 149, 47, 255}}},
    {"transparent background",
     {"--background", "transparent"},
     48,
     64,
     {{8, 8, 0, 0, 0, 0}, {8, 56, 90, 149, 47, 255}}},
    {"background colour", {"--background=203040"}, 48, 64, {{8, 8, 0x20, 0x30, 0x40, 255}}},
    {"one loading thread and small files",
     {"--threads", "1", "--small"},
     48,
     64,
     {{8, 56, 90, 149, 47, 255}, {40, 40, 96, 96, 96, 255}, {8, 8, 150, 150, 150, 128}}},
    // Tiles are trunc(16 x zoom) pixels wide, so the frame is whole tiles and its last
    // column and row still show chunks.
    {"zoom 1.3 frames tiles of 20 pixels",
     {"--zoom", "1.3"},
     60,
     80,
     {{59, 45, 96, 96, 96, 255}, {10, 79, 90, 149, 47, 255}}},
    {"zoom 0.1 frames one pixel per chunk", {"--zoom", "0.1"}, 3, 4, {{2, 2, 96, 96, 96, 255}}},
    {"the End frames its own chunks",
     {"--end"},
     32,
     32,
     {{8, 8, 96, 96, 96, 255}, {8, 24, 150, 150, 150, 128}}},
    {"zoom halves the framed size", {"--zoom", "0.5"}, 24, 32, {{4, 28, 90, 149, 47, 255}}},
    {"centre, size and zoom as given",
     {"--center", "8,8", "--size", "20x10", "--zoom", "2"},
     20,
     10,
     {{0, 0, 90, 149, 47, 255}, {19, 9, 90, 149, 47, 255}}},
    {"a view beyond every chunk",
     {"--center=-1000,-1000", "--size=32x16"},
     32,
     16,
     {{0, 0, 150, 150, 150, 128}, {4, 0, 140, 140, 140, 128}}},
};

// The colours of the cases are those of the built-in table: --plain keeps kinds and biomes
// out of them.
TEST_F(RenderTool, WritesThePictureOfEachOption)
{
    for (const PictureCase &c : kPictureCases) {
        SCOPED_TRACE(c.what);
        std::string png = output("picture.png");
        std::vector<std::string> args = {*dir, "-o", png, "--plain"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = Render(args);
        // An ASSERT ends the whole test, so the cases after a failed run are not tried. A failed
        // EXPECT on a pixel lets the others go on.
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = ReadPng(png);
        ASSERT_TRUE(p.ok);
        // Asked of every case, including those whose background is opaque.
        EXPECT_TRUE(p.hasAlpha);
        // The size is settled before any probe is read, because the probes are only known to lie
        // inside a picture of the expected size.
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        for (const Probe &probe : c.probes) {
            const uint8_t *px = p.at(probe.x, probe.y);
            // at() gives a pointer to four bytes, which are copied into vectors so that the values
            // are compared and not the addresses. As ints they are printed as numbers when they
            // differ.
            EXPECT_EQ(std::vector<int>(px, px + 4),
                      (std::vector<int>{probe.r, probe.g, probe.b, probe.a}))
                << "pixel " << probe.x << ", " << probe.y;
        }
        // Each case writes to the same name. With the old picture gone, a run that ends with
        // status 0 but writes nothing cannot pass on the picture of the case before.
        std::filesystem::remove(png);
    }
}

TEST_F(RenderTool, InfoPrintsLevelDat)
{
    ToolRun r = Render({"--info", *dir});
    EXPECT_EQ(r.status, 0);
    // The whole text is compared, so the order of the lines and the final newline count as well.
    EXPECT_EQ(r.out, "spawn: 10 70 -20\nplayer spawn: -5 66 7\nplayer: 100 64 -33\nseed: 1\n");
    EXPECT_EQ(r.err, "");
}

// A level.dat without a player and with a spawn of 0, 0, 0: the 0 is printed, the player's
// values are marked missing.
TEST_F(RenderTool, InfoMarksWhatLevelDatLacks)
{
    const std::string world = fixture::TempDir("gelvane-render-noplayer");
    fixture::World w(world);
    // Both the player's position and the player's own spawn go missing with this one switch, while
    // the world spawn and the seed stay.
    w.level.hasPlayer = false;
    w.level.spawnX = w.level.spawnY = w.level.spawnZ = 0;
    FlatStone(w.chunk(0, 0));
    ASSERT_TRUE(w.write());
    ToolRun r = Render({"--info", world});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "spawn: 0 0 0\nplayer spawn: (not in level.dat)\n"
                     "player: (not in level.dat)\nseed: 0\n");
    std::filesystem::remove_all(world);
}

TEST_F(RenderTool, VersionAndHelp)
{
    ToolRun version = Render({"--version"});
    EXPECT_EQ(version.status, 0);
    // The pieces are joined at compile time, so GELVANE_VERSION has to be a string literal.
    EXPECT_EQ(version.out, "gelvane-render " GELVANE_VERSION "\n");
    ToolRun help = Render({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *option :
         {"--output",        "--tiles",         "--info",      "--center",      "--size",
          "--area",          "--zoom",          "--depth",     "--lighting",    "--cave",
          "--hide-obscured", "--depth-shading", "--mob-spawn", "--seed-chunks", "--nether",
          "--end",           "--background",    "--markers",   "--scheme",      "--palette",
          "--small",         "--threads",       "--quiet",     "--version",     "--help",
          "--no-variants",   "--no-biome-tint", "--plain"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// A file size limit of 0 makes every write to the captured standard output fail.
TEST_F(RenderTool, TextThatCannotBeWrittenFailsTheRun)
{
    // Only the first list spells out its type; the loop takes the element type from it and
    // converts the other two.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--info", *dir}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(RunTool(GELVANE_RENDER_PATH, args, 0).status, 1);
    }
    // The sample maker reports the same failure with status 2, where the renderer uses 1.
    EXPECT_EQ(RunTool(GELVANE_MAKE_SAMPLE_PATH, {"--help"}, 0).status, 2);
}

TEST_F(RenderTool, FailedWriteLeavesTheEarlierPicture)
{
    const std::string png = output("kept.png");
    // Plain text and not a PNG, so any byte of a new picture in its place would show in the
    // comparison.
    const fixture::Bytes earlier(300, 'p');
    ASSERT_TRUE(fixture::WriteFile(png, earlier));
    // The last argument limits the size of a file to 400 bytes, too few for the encoded 512 x 512
    // picture. Unlike a limit of 0, it lets a file be started before the write fails.
    ToolRun r = RunTool(GELVANE_RENDER_PATH,
                        {*dir, "-o", png, "--center", "0,0", "--size", "512x512"}, 400);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    std::ifstream f(png, std::ios::binary);
    EXPECT_EQ(fixture::Bytes(std::istreambuf_iterator<char>(f), {}), earlier);
    // Nothing else is left behind beside it.
    int files = 0;
    // rfind with position 0 matches only at the start of the name, so this counts kept.png and
    // every name that extends it, such as kept.png.tmp. Each match adds 1, and the earlier picture
    // alone makes 1.
    for (const auto &entry : std::filesystem::directory_iterator(*dir))
        files += entry.path().filename().string().rfind("kept.png", 0) == 0;
    EXPECT_EQ(files, 1);
    std::filesystem::remove(png);
}

TEST_F(RenderTool, RefusesAWriteProtectedPicture)
{
    const std::string png = output("protected.png");
    const fixture::Bytes earlier(30, 'p');
    ASSERT_TRUE(fixture::WriteFile(png, earlier));
    // Replaces the file's permissions as a whole, which leaves no write bit for anyone. The remove
    // at the end still works, as deleting a file takes write permission on its folder and not on
    // the file.
    std::filesystem::permissions(png, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read);
    ToolRun r = Render({*dir, "-o", png});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("write-protected"), std::string::npos) << r.err;
    std::ifstream f(png, std::ios::binary);
    EXPECT_EQ(fixture::Bytes(std::istreambuf_iterator<char>(f), {}), earlier);
    std::filesystem::remove(png);
}

// Reads in binary mode up to the end of the stream, which the default-made iterator {} stands for.
// A file that cannot be opened gives an empty string and no error, so callers check the run's
// status or compare with text that is not empty.
std::string ReadAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(RenderTool, WritesThePictureToTheStandardOutput)
{
    const std::string png = output("file.png");
    ASSERT_EQ(Render({*dir, "-o", png, "--quiet"}).status, 0);
    ToolRun r = Render({*dir, "-o", "-", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ReadAll(png));
    // A PNG starts with the byte 0x89 and then these three letters, hence position 1. The check
    // also keeps two equal outputs that are no pictures from passing.
    EXPECT_EQ(r.out.substr(1, 3), "PNG");
    std::filesystem::remove(png);
}

// With standard error in a file, progress comes as whole lines, the encoding included;
// --quiet leaves it out.
TEST_F(RenderTool, ProgressGoesToALog)
{
    const std::string png = output("progress.png");
    ToolRun r = Render({*dir, "-o", png});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("gelvane-render: drawing, "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("gelvane-render: encoding, "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("100% done\n"), std::string::npos) << r.err;
    // A carriage return would mean a progress line rewritten in place, as suits a terminal but not
    // a log.
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(Render({*dir, "-o", png, "--quiet"}).err, "");
    std::filesystem::remove(png);
}

// A wide picture at one pixel a chunk is drawn in bands of one row; its middle columns are
// the narrow picture of the same rows, drawn at once.
TEST_F(RenderTool, DrawsAWidePictureInBandsThatJoin)
{
    const std::string wide = output("wide.png"), narrow = output("narrow.png");
    // A zoom of 0.0625 is 1/16, one pixel for a chunk of 16 blocks. The 6 rows around z -8 cover
    // 96 blocks, from -56 to 40, which takes in the world's chunk rows -3 to 0, blocks -48 to 15.
    ASSERT_EQ(Render({*dir, "-o", wide, "--center", "8,-8", "--size", "4096x6", "--zoom", "0.0625",
                      "--quiet"})
                  .status,
              0);
    ASSERT_EQ(Render({*dir, "-o", narrow, "--center", "8,-8", "--size", "64x6", "--zoom", "0.0625",
                      "--quiet"})
                  .status,
              0);
    Picture w = ReadPng(wide), n = ReadPng(narrow);
    ASSERT_TRUE(w.ok && n.ok);
    int chunks = 0;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 64; x++) {
            // Both pictures have the same centre, so the narrow one starts at column 4096 / 2 - 64
            // / 2 = 2016 of the wide one.
            const uint8_t *a = w.at(2016 + x, y), *b = n.at(x, y);
            EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4)) << x << ", " << y;
            // Only drawn chunks have alpha 255. Without this count, two pictures of nothing but
            // background would compare as equal.
            chunks += b[3] == 255;
        }
    EXPECT_EQ(chunks, 4) << "the four chunks of the world lie in these rows";
    std::filesystem::remove(wide);
    std::filesystem::remove(narrow);
}

// A world folder whose name starts with - follows --, as other tools take it.
TEST_F(RenderTool, TakesAWorldNamedLikeAnOptionAfterTheEndOfOptions)
{
    const std::string root = fixture::TempDir("gelvane-render-dash");
    fixture::World w(root + "/-world");
    FlatStone(w.chunk(0, 0));
    ASSERT_TRUE(w.write());
    // The world has to be named by a relative path, since an absolute one starts with / and could
    // not look like an option. The child process inherits the folder, so dash.png lands in root as
    // well.
    ASSERT_EQ(chdir(root.c_str()), 0);
    ToolRun before = Render({"-world", "-o", "dash.png"});
    EXPECT_EQ(before.status, 2);
    EXPECT_NE(before.err.find("follows --"), std::string::npos) << before.err;
    ToolRun after = Render({"-o", "dash.png", "--", "-world"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(ReadPng(root + "/dash.png").ok);
    // Here --nether is no longer an option but a second world, which is why the command line is
    // refused.
    ToolRun two = Render({"-o", "dash.png", "--", "-world", "--nether"});
    EXPECT_EQ(two.status, 2) << "after -- every argument is a world";
    // Leaves the folder before it is deleted, so that the test process does not go on in one that
    // no longer exists.
    ASSERT_EQ(chdir("/"), 0);
    std::filesystem::remove_all(root);
}

TEST_F(RenderTool, TakesColorsFromAPaletteFile)
{
    const std::string palette = output("palette.txt");
    // Covers what a palette may contain: a comment, an empty line, spaces before and after an
    // entry, a tab between its parts and small hexadecimal letters. An entry is a block number and
    // eight digits for red, green, blue and alpha.
    const std::string text = "# stone in red\n1 FF0000FF\n\n  2\t00ff00ff  \n";
    ASSERT_TRUE(fixture::WriteFile(palette, fixture::Bytes(text.begin(), text.end())));
    const std::string png = output("palette.png");
    ToolRun r = Render({*dir, "-o", png, "--palette", palette, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p = ReadPng(png);
    ASSERT_TRUE(p.ok);
    // Stone, shaded by its relief, in red.
    const uint8_t *stone = p.at(40, 40);
    // Relief shading changes the strength of the red, so only a lower bound is asked for. Green
    // and blue are 0 and stay 0 when scaled, so they can be compared exactly.
    EXPECT_GT(stone[0], 200);
    EXPECT_EQ(std::vector<int>(stone + 1, stone + 4), (std::vector<int>{0, 0, 255}));
    const std::string bad = output("bad-palette.txt");
    for (const char *line :
         {"256 FF0000FF\n", "1 FF0000\n", "1 FF0000FF extra\n", "x 00000000\n"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(fixture::WriteFile(bad, fixture::Bytes(line, line + std::strlen(line))));
        ToolRun refused = Render({*dir, "-o", png, "--palette", bad});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("line 1"), std::string::npos) << refused.err;
    }
    std::filesystem::remove(png);
    std::filesystem::remove(palette);
    std::filesystem::remove(bad);
}

// The map library reads paths of up to 255 bytes; the tool refuses a world it would draw
// as missing for the length of its path alone.
TEST_F(RenderTool, RefusesAWorldWhosePathsTheLibraryCannotOpen)
{
    const std::string root = fixture::TempDir("gelvane-render-long");
    // The two lengths lie on either side of what level.dat allows. "/region/r.0.0.mca" adds 17
    // bytes and gives 257 and 267, both over 255. "/level.dat" adds 10 and gives 250, which fits,
    // and 260, which does not.
    for (size_t length : {size_t(240), size_t(250)}) {
        SCOPED_TRACE(length);
        // The 1 is the slash between the two parts. The subtraction is unsigned, so the temporary
        // folder's own path has to be shorter than the length wanted.
        const std::string world = root + "/" + std::string(length - root.size() - 1, 'w');
        ASSERT_EQ(world.size(), length);
        fixture::World w(world);
        FlatStone(w.chunk(0, 0));
        ASSERT_TRUE(w.write());
        const std::string png = root + "/long.png";
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{world, "-o", png}, {"--info", world}}) {
            ToolRun r = Render(args);
            // --info needs level.dat alone, so it still works at 240 although drawing the same
            // world is refused.
            if (args[0] == "--info" && length == 240) {
                EXPECT_EQ(r.status, 0) << "level.dat still fits";
                continue;
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(png));
        }
        std::filesystem::remove_all(world);
    }
    std::filesystem::remove_all(root);
}

// Chunks that are there and none of them readable fail the run, keeping an earlier
// picture; one readable chunk among them is a picture.
TEST_F(RenderTool, FailsWhenNotOneChunkCanBeRead)
{
    const std::string world = fixture::TempDir("gelvane-render-damaged");
    fixture::World w(world);
    ASSERT_TRUE(w.write());
    fixture::Region damaged;
    // The stored length of 40 counts the compression byte and the 39 bytes after it, so the record
    // itself is well formed. Type 2 is zlib, and 0x5a cannot begin such a stream because its low
    // four bits are not 8, the mark of deflate. The damage therefore shows only when the chunk is
    // unpacked.
    damaged.putRaw(0, 0, 40, 2, fixture::Bytes(39, 0x5a))
        .putRaw(1, 0, 40, 2, fixture::Bytes(39, 0x5a));
    ASSERT_TRUE(fixture::WriteFile(world + "/region/r.0.0.mca", damaged.build()));
    const std::string png = world + "/damaged.png";
    const fixture::Bytes earlier(20, 'e');
    ASSERT_TRUE(fixture::WriteFile(png, earlier));
    // The same world is tried as a single picture and as tiles, and both must fail with the same
    // message.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{world, "-o", png, "--quiet"},
          {world, "--tiles", world + "/tiles", "--quiet"}}) {
        SCOPED_TRACE(args[1]);
        ToolRun r = Render(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(world + ": 2 of 2 chunks unreadable: damaged, or stored in a form "
                                     "this version does not read\n"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(ReadAll(png), std::string(earlier.begin(), earlier.end()));
    // The failed tiles run must not leave a state file behind either.
    EXPECT_FALSE(std::filesystem::exists(world + "/tiles/overworld/tiles-state.txt"));

    fixture::ChunkContent stone;
    stone.layer(0, 10, 1);
    // Added to the same region object, so the rebuilt file holds the two damaged chunks and one
    // good one.
    damaged.put(2, 0, fixture::ChunkNbt(2, 0, stone));
    ASSERT_TRUE(fixture::WriteFile(world + "/region/r.0.0.mca", damaged.build()));
    EXPECT_EQ(Render({world, "-o", png, "--quiet"}).status, 0);
    std::filesystem::remove_all(world);
}

// Kinds and biome colours are on unless switched off: row 0 of the chunk holds wool of
// the 16 data values, row 8 grass, in plains west of x 8 and in swamp east of it.
TEST_F(RenderTool, ColourOptionsAreOnUntilSwitchedOff)
{
    const std::string world = fixture::TempDir("gelvane-render-colours");
    fixture::World w(world);
    fixture::ChunkContent &c = w.chunk(0, 0);
    // Both rows stand at y 10 throughout, so colours within a row can differ only through the data
    // value or the biome, not through height.
    for (int x = 0; x < 16; x++) {
        c.set(x, 10, 0, 35);
        c.dataValue(x, 10, 0, x);
        c.set(x, 10, 8, 2);
        c.biome(x, 8, x < 8 ? 1 : 6);
    }
    ASSERT_TRUE(w.write());
    const std::string png = world + "/colours.png";
    // What one set of switches should leave of the colours. The cases cover each switch alone and
    // both together, and --plain must give the same result as both.
    struct ColourCase {
        std::vector<std::string> off; // the options that switch colours off
        size_t woolColours;           // distinct colours of row 0
        bool grassByBiome;            // row 8 has two colours
    };
    const ColourCase cases[] = {
        {{}, 16, true},
        {{"--no-variants"}, 1, true},
        {{"--no-biome-tint"}, 16, false},
        {{"--no-variants", "--no-biome-tint"}, 1, false},
        {{"--plain"}, 1, false},
    };
    for (const ColourCase &k : cases) {
        SCOPED_TRACE(k.off.empty() ? std::string("defaults") : k.off[0]);
        // This area is exactly the chunk, so pixel (x, y) is the block at x and z = y, and the
        // rows can be read by their block coordinates.
        std::vector<std::string> args = {world, "-o", png, "--area", "0,0,15,15", "--quiet"};
        args.insert(args.end(), k.off.begin(), k.off.end());
        const ToolRun r = Render(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = ReadPng(png);
        ASSERT_TRUE(p.ok);
        std::set<std::vector<int>> wool;
        for (int x = 0; x < 16; x++)
            wool.insert(std::vector<int>(p.at(x, 0), p.at(x, 0) + 4));
        // A set keeps each colour once, so 16 means that no two data values share a colour and 1
        // that the data value has no effect.
        EXPECT_EQ(wool.size(), k.woolColours);
        const std::vector<int> plains(p.at(2, 8), p.at(2, 8) + 4);
        const std::vector<int> swamp(p.at(12, 8), p.at(12, 8) + 4);
        EXPECT_EQ(plains != swamp, k.grassByBiome);
    }
    std::filesystem::remove_all(world);
}

// Status 2 for a command line that is wrong, 1 for a run that cannot be done; either way
// a message, nothing on the standard output and no picture.
TEST_F(RenderTool, RefusesBadInput)
{
    std::string notWorld = fixture::TempDir("gelvane-render-empty");
    std::string plainLevel = fixture::TempDir("gelvane-render-plain");
    ASSERT_TRUE(fixture::WriteFile(plainLevel + "/level.dat", fixture::Bytes(64, 'x')));
    std::string noChunks = fixture::TempDir("gelvane-render-nochunks");
    // A valid level.dat with no region folder beside it, so the run gets past the world check and
    // fails for lack of region files.
    ASSERT_TRUE(fixture::WriteFile(noChunks + "/level.dat",
                                   fixture::GzipCompress(fixture::LevelDatNbt({}))));
    std::string emptyRegion = fixture::TempDir("gelvane-render-emptyregion");
    ASSERT_TRUE(fixture::WriteFile(emptyRegion + "/level.dat",
                                   fixture::GzipCompress(fixture::LevelDatNbt({}))));
    // The region file is there but its location table is empty, which must give a different
    // message from having no region file.
    ASSERT_TRUE(fixture::WriteFile(emptyRegion + "/region/r.0.0.mca", fixture::Region().build()));
    // A Bedrock world's level.dat is little-endian NBT behind an eight-byte header.
    std::string bedrock = fixture::TempDir("gelvane-render-bedrock");
    ASSERT_TRUE(fixture::WriteFile(bedrock + "/level.dat", fixture::Bytes(64, 0x0a)));
    // This level.dat is not gzip either and would count as "not a world" by itself. The db folder
    // is what brings the message about Bedrock.
    ASSERT_TRUE(fixture::WriteFile(bedrock + "/db/CURRENT", fixture::Bytes(16, 'M')));
    std::string png = output("refused.png");
    struct ErrorCase {
        const char *what;
        std::vector<std::string> args;
        int status;
        const char *message; // a part of what the tool says
    };
    // Each message is only a part of the text, so the wording around it may change; those that end
    // in a newline also fix the end of the line. The status tells which check comes first:
    // --scheme a with --palette b gives 2 although neither is a real scheme or file, so the clash
    // is found before either is read.
    const ErrorCase cases[] = {
        {"no arguments", {}, 2, "no world"},
        {"folder without level.dat", {notWorld, "-o", png}, 1, "not a world"},
        {"missing folder", {*dir + "/no-such-world", "-o", png}, 1, "not a world"},
        {"level.dat that is not gzip", {plainLevel, "-o", png}, 1, "not a world"},
        {"info of a folder that is not a world", {"--info", notWorld}, 1, "not a world"},
        {"no region files", {noChunks, "-o", png}, 1, ": no region files in region/\n"},
        {"no region files in a view given",
         {noChunks, "-o", png, "--center", "0,0", "--size", "16x16"},
         1,
         "no region files in region/"},
        {"no region files of the End",
         {noChunks, "--tiles", png, "--end"},
         1,
         "no region files in DIM1/region/"},
        {"region files without chunks", {emptyRegion, "-o", png}, 1, "holds no chunks"},
        {"a Bedrock world",
         {bedrock, "-o", png},
         1,
         ": a Bedrock world (db/ folder): not supported\n"},
        {"no output", {*dir}, 2, "no output"},
        {"output in a missing folder",
         {*dir, "-o", *dir + "/no/such/folder/x.png"},
         1,
         "cannot write"},
        {"output that is a folder", {*dir, "-o", *dir}, 1, "cannot write"},
        {"empty output", {*dir, "-o", ""}, 2, "empty"},
        {"zoom not a number", {*dir, "-o", png, "--zoom", "abc"}, 2, "--zoom"},
        {"zoom below 1/16", {*dir, "-o", png, "--zoom", "0.01"}, 2, "--zoom"},
        {"zoom nan", {*dir, "-o", png, "--zoom", "nan"}, 2, "--zoom"},
        {"zoom in hexadecimal", {*dir, "-o", png, "--zoom", "0x10"}, 2, "decimal"},
        {"zoom with an exponent", {*dir, "-o", png, "--zoom", "1e1"}, 2, "decimal"},
        {"zoom without value", {*dir, "-o", png, "--zoom"}, 2, "needs a value"},
        {"depth 320", {*dir, "-o", png, "--depth", "320"}, 2, "--depth"},
        {"depth -65", {*dir, "-o", png, "--depth", "-65"}, 2, "--depth"},
        {"depth 1.5", {*dir, "-o", png, "--depth", "1.5"}, 2, "--depth"},
        {"depth in hexadecimal", {*dir, "-o", png, "--depth", "0x10"}, 2, "--depth"},
        {"size 0x10", {*dir, "-o", png, "--size", "0x10"}, 2, "--size"},
        {"size without height", {*dir, "-o", png, "--size", "100"}, 2, "--size"},
        {"size too large", {*dir, "-o", png, "--size", "65537x10"}, 2, "--size"},
        {"size with trailing text", {*dir, "-o", png, "--size", "10x10px"}, 2, "--size"},
        {"centre with one number", {*dir, "-o", png, "--center", "5"}, 2, "--center"},
        {"centre infinite", {*dir, "-o", png, "--center", "1,inf"}, 2, "not a decimal"},
        {"centre with an exponent",
         {*dir, "-o", png, "--center", "1e-320,5"},
         2,
         "1e-320 is not a decimal number"},
        {"centre beyond the world border",
         {*dir, "-o", png, "--center", "40000000,0"},
         2,
         "beyond the world border"},
        {"area with three numbers", {*dir, "-o", png, "--area", "0,0,5"}, 2, "--area"},
        {"area turned over", {*dir, "-o", png, "--area", "5,0,0,5"}, 2, "X0 <= X1"},
        {"area and centre",
         {*dir, "-o", png, "--area", "0,0,5,5", "--center", "0,0"},
         2,
         "leave out"},
        {"area too large", {*dir, "-o", png, "--area", "0,0,70000,5"}, 2, "65536"},
        {"background unknown", {*dir, "-o", png, "--background", "blue"}, 2, "--background"},
        {"threads 0", {*dir, "-o", png, "--threads", "0"}, 2, "--threads"},
        {"threads 17", {*dir, "-o", png, "--threads", "17"}, 2, "--threads"},
        {"tiles with a zoom", {*dir, "--tiles", png, "--zoom", "2"}, 2, "leave out"},
        {"scheme and palette", {*dir, "-o", png, "--scheme", "a", "--palette", "b"}, 2, "exclude"},
        {"missing palette", {*dir, "-o", png, "--palette", *dir + "/no-palette"}, 1, "cannot read"},
        {"unknown option", {*dir, "-o", png, "--frobnicate"}, 2, "unknown option"},
        {"two worlds", {*dir, *dir, "-o", png}, 2, "more than one"},
        {"Nether and End at once", {*dir, "-o", png, "--nether", "--end"}, 2, "exclude"},
    };
    // Every case is tried even if one fails. They share the output path png, so a picture written
    // by one case would fail the existence check of the later ones too.
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun r = Render(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    for (const auto &d : {notWorld, plainLevel, noChunks, emptyRegion, bedrock})
        std::filesystem::remove_all(d);
}

} // namespace
