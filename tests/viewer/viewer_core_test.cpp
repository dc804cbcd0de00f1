// The viewer core on its own, without any toolkit: where marks and export strips land on the
// map as DrawMap and IDBlock see it, Find Block's palette, opening and reloading worlds, the
// names shown for folders, the colour options and the settings kept between runs.
#include "accelerators.h"
#include "area_export.h"
#include "color_scheme.h"
#include "find_block.h"
#include "map_geometry.h"
#include "markers.h"
#include "menu_table.h"
#include "view_commands.h"
#include "viewer.h"
#include "world_list.h"

#include "fixture.h"
#include "gelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace
{

constexpr uint8_t STONE = 1, GRASS = 2, GOLD_ORE = 14, DIAMOND_ORE = 56;

// A world of 4 x 4 chunks around the origin: stone up to 60 under grass at 61, a diamond
// ore at y 20 and a gold ore at y 40 in every chunk, the spawn at (5, 64, -7).
std::string MakeWorld(const std::string &dir)
{
    fixture::World world(dir);
    world.level.spawnX = 5;
    world.level.spawnZ = -7;
    world.level.posX = 40.5;
    world.level.posZ = 24.25;
    for (int cx = -2; cx <= 1; ++cx)
        for (int cz = -2; cz <= 1; ++cz) {
            fixture::ChunkContent &chunk = world.chunk(cx, cz);
            chunk.layer(0, 60, STONE);
            chunk.layer(61, 61, GRASS);
            chunk.set(3, 20, 4, DIAMOND_ORE);
            chunk.set(9, 40, 9, GOLD_ORE);
        }
    EXPECT_TRUE(world.write());
    return world.path();
}

class ViewerCore : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        world = new std::string(MakeWorld(fixture::TempDir("gelvane-core")));
    }
    static void TearDownTestSuite()
    {
        CloseAll();
        std::filesystem::remove_all(*world);
        delete world;
    }
    void SetUp() override { CloseAll(); }

    // A view of the world with its own back buffer.
    MapView View(double centerX, double centerZ, double zoom, int width, int height)
    {
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        MapView view;
        EXPECT_TRUE(SetWorldPath(view, *world));
        view.loaded = 1;
        view.centerX = centerX;
        view.centerZ = centerZ;
        view.zoom = zoom;
        view.width = width;
        view.height = height;
        view.bits = pixels.data();
        return view;
    }

    static std::string *world;
    std::vector<unsigned char> pixels;
};

std::string *ViewerCore::world = nullptr;

TEST_F(ViewerCore, WorldToPixelLandsOnTheBlockThatIdBlockNames)
{
    // Zooms with whole and broken tiles, centres on and between blocks and chunks.
    const double zooms[] = {0.0625, 0.25, 0.5, 1.0, 1.5, 2.5, 3.0, 7.5};
    const double centres[][2] = {{0.0, 0.0}, {3.3, -7.8}, {-17.5, 9.25}, {-0.01, 0.01}};
    for (double zoom : zooms)
        for (const auto &c : centres) {
            MapView view = View(c[0], c[1], zoom, 97, 61);
            DrawMap(view.worldPath, view.centerX, view.centerZ, 255, view.width, view.height, zoom,
                    view.bits, 0, nullptr);
            for (int wx = -30; wx <= 30; wx += 7)
                for (int wz = -28; wz <= 28; wz += 9) {
                    double px = 0, py = 0;
                    ASSERT_TRUE(WorldToPixel(view, wx + 0.5, wz + 0.5, &px, &py));
                    if (px < 0 || py < 0 || px >= view.width || py >= view.height)
                        continue;
                    int bx = 0, bz = 0;
                    const char *biome = nullptr;
                    IDBlock(int(std::floor(px)), int(std::floor(py)), view.centerX, view.centerZ,
                            view.width, view.height, zoom, &bx, &bz, &biome);
                    // Below zoom 1 a pixel covers several blocks: the chunk must match.
                    if (zoom < 1.0) {
                        EXPECT_EQ(bx >> 4, wx >> 4) << "zoom " << zoom << " x " << wx;
                        EXPECT_EQ(bz >> 4, wz >> 4) << "zoom " << zoom << " z " << wz;
                    } else {
                        EXPECT_EQ(bx, wx) << "zoom " << zoom << " centre " << c[0];
                        EXPECT_EQ(bz, wz) << "zoom " << zoom << " centre " << c[1];
                    }
                }
        }
}

TEST_F(ViewerCore, MarkersShowInTheirDimensionAndFollowTheMap)
{
    Viewer v;
    ASSERT_EQ(OpenWorldFolder(v, *world) & FX_FRAME, FX_FRAME);
    v.view.width = 200;
    v.view.height = 100;
    v.markers.push_back({MARKER_OTHER_PLAYER, "nether", -80.0, 16.0, -1});
    v.markers.push_back({MARKER_OTHER_PLAYER, "end", 0.0, 0.0, 1});

    auto labels = [&v] {
        std::map<std::string, std::pair<int, int>> at;
        for (const MarkerSpot &s : VisibleMarkers(v))
            at[s.label] = {s.x, s.y};
        return at;
    };
    // Opening centres on the spawn, so its mark stands at the centre of the map.
    auto shown = labels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown["Spawn"], std::make_pair(100, 50));
    EXPECT_EQ(shown["Player"], std::make_pair(100 + 35, 50 + 31));

    // Panning moves the marks with the land: 10 pixels right of the centre is 10 blocks east.
    v.view.centerX += 10.0;
    EXPECT_EQ(labels()["Spawn"], std::make_pair(90, 50));

    // In the Nether the spawn and player are scaled as the jumps scale them, and only the
    // players that are there show.
    RunViewCommand(v, IDM_VIEW_NETHER);
    RunViewCommand(v, IDM_JUMP_SPAWN);
    shown = labels();
    EXPECT_EQ(shown.count("nether"), 1u);
    EXPECT_EQ(shown.count("end"), 0u);
    // The grid lies on whole pixels, so the centre block may start a pixel off the centre.
    EXPECT_NEAR(shown["Spawn"].first, 100, 1);
    EXPECT_NEAR(shown["Spawn"].second, 50, 1);
    EXPECT_NEAR(shown["nether"].first - shown["Spawn"].first, -80.0 - 5.5 * 0.125, 1.0);
    EXPECT_NEAR(shown["nether"].second - shown["Spawn"].second, 16.0 + 6.5 * 0.125, 1.0);

    RunViewCommand(v, IDM_SHOW_MARKERS);
    EXPECT_FALSE(CommandChecked(v, IDM_SHOW_MARKERS));
    EXPECT_TRUE(VisibleMarkers(v).empty());
}

TEST_F(ViewerCore, PlayersOfPlayerdataAreMarked)
{
    std::string dir = fixture::TempDir("gelvane-players");
    std::string copy = MakeWorld(dir);
    fixture::Nbt nbt;
    nbt.Compound("").DoubleList("Pos", {-20.5, 70.0, 12.0}).Int("Dimension", 0).End();
    ASSERT_TRUE(fixture::WriteFile(copy + "/playerdata/0b1d2a44-5e6f-4711-8899-aabbccddeeff.dat",
                                   fixture::GzipCompress(nbt.bytes())));
    MapView view;
    ASSERT_EQ(OpenWorld(view, copy), OPEN_WORLD);
    std::vector<Marker> markers = ReadMarkers(view);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[2].kind, MARKER_OTHER_PLAYER);
    EXPECT_EQ(markers[2].label, "0b1d2a44");
    EXPECT_EQ(markers[2].x, -20.5);
    EXPECT_EQ(markers[2].z, 12.0);
    CloseAll();
    std::filesystem::remove_all(dir);
}

TEST_F(ViewerCore, AreaExportStripsMakeTheOneBigDrawing)
{
    const double zooms[] = {0.0625, 0.5, 1.0, 1.5, 2.5};
    for (double zoom : zooms) {
        AreaExport plan;
        std::string error;
        ASSERT_TRUE(PlanAreaExport(-40, 30, 25, -33, zoom, &plan, &error)) << error;
        // Widened to whole chunks: blocks -48 to 31 by -48 to 31.
        EXPECT_EQ(plan.chunkX, -3);
        EXPECT_EQ(plan.chunkZ, -3);
        EXPECT_EQ(plan.chunksX, 5);
        EXPECT_EQ(plan.chunksZ, 5);
        plan.stripHeight = plan.tile; // one row of chunks per strip
        ASSERT_EQ(StripCount(plan), 5);

        std::vector<unsigned char> stitched(size_t(plan.width) * plan.height * 4);
        for (int i = 0; i < StripCount(plan); ++i) {
            ExportStrip s = StripAt(plan, i);
            DrawMap(world->c_str(), s.centerX, s.centerZ, 255, plan.width, s.height, zoom,
                    stitched.data() + size_t(s.y) * plan.width * 4, 0, nullptr);
        }
        // The reference: the whole area in one call, centred on its middle.
        std::vector<unsigned char> whole(stitched.size());
        DrawMap(world->c_str(), -48 + plan.width / (2 * zoom), -48 + plan.height / (2 * zoom), 255,
                plan.width, plan.height, zoom, whole.data(), 0, nullptr);
        EXPECT_EQ(stitched, whole) << "zoom " << zoom;
        // The north-west chunk's first pixel is chunk (-3, -3), not its neighbour.
        int bx = 0, bz = 0;
        const char *biome = nullptr;
        ExportStrip first = StripAt(plan, 0);
        IDBlock(0, 0, first.centerX, first.centerZ, plan.width, first.height, zoom, &bx, &bz,
                &biome);
        EXPECT_EQ(bx >> 4, -3);
        EXPECT_EQ(bz >> 4, -3);
    }
}

TEST(AreaExportPlan, RefusesWhatCannotBeDrawnWhole)
{
    struct Case {
        const char *what;
        int x1, z1, x2, z2;
        double zoom;
        bool plans;
    };
    const Case cases[] = {
        {"a zoom between sixteenths", 0, 0, 100, 100, 0.1, false},
        {"a zoom below 1/16", 0, 0, 100, 100, 0.03125, false},
        {"a zoom above 10", 0, 0, 100, 100, 10.5, false},
        {"wider than the largest side", -20000, 0, 20000, 15, 1.0, false},
        {"more pixels than the limit", 0, 0, 16383, 16383, 1.0, false},
        {"a world at 1/16", -30000, -30000, 29999, 29999, 0.0625, true},
        {"one block", 7, 7, 7, 7, 10.0, true},
    };
    for (const Case &c : cases) {
        AreaExport plan;
        std::string error;
        EXPECT_EQ(PlanAreaExport(c.x1, c.z1, c.x2, c.z2, c.zoom, &plan, &error), c.plans) << c.what;
        EXPECT_EQ(error.empty(), c.plans) << c.what;
    }
    int x1, z1, x2, z2;
    double zoom;
    EXPECT_TRUE(ParseAreaText(" -10, 20 30,-40 1.5 ", &x1, &z1, &x2, &z2, &zoom));
    EXPECT_EQ(std::vector<int>({x1, z1, x2, z2}), std::vector<int>({-10, 20, 30, -40}));
    EXPECT_EQ(zoom, 1.5);
    EXPECT_FALSE(ParseAreaText("1 2 3 4", &x1, &z1, &x2, &z2, &zoom));
    EXPECT_FALSE(ParseAreaText("1 2 3 4 1 x", &x1, &z1, &x2, &z2, &zoom));
}

TEST(BlockSearch, ReadsNamesAsTyped)
{
    BlockSearch s = ParseBlockSearch(" diamond ORE, Gold Ore,,diamond ore , Air, Mithril ");
    EXPECT_EQ(s.ids, std::vector<int>({DIAMOND_ORE, GOLD_ORE}));
    EXPECT_EQ(s.unknown, std::vector<std::string>({"Air", "Mithril"}));
    EXPECT_TRUE(ParseBlockSearch(" , ").ids.empty());
    std::vector<std::string> names = FindableBlockNames();
    EXPECT_EQ(names.front(), "Stone");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Diamond Ore"), 1);
}

TEST_F(ViewerCore, SearchShowsOnlyTheBlocksFoundWithDepthStillCutting)
{
    Viewer v;
    OpenWorldFolder(v, *world);
    MapView view = View(0.0, 0.0, 1.0, 64, 64);
    v.view = view;
    SetSearch(v, {DIAMOND_ORE, GOLD_ORE});
    EXPECT_TRUE(CommandEnabled(v, IDM_CLEAR_FIND));
    EXPECT_EQ(v.status, "Showing only Diamond Ore, Gold Ore");

    auto pixelOf = [&](int wx, int wz, int depth) {
        v.view.depth = depth;
        DrawView(v.view, nullptr);
        double px = 0, py = 0;
        WorldToPixel(v.view, wx + 0.5, wz + 0.5, &px, &py);
        const unsigned char *p = v.view.bits + (size_t(py) * v.view.width + size_t(px)) * 4;
        return std::vector<int>({p[0], p[1], p[2], p[3]});
    };
    // Chunk (0, 0) holds the diamond at (3, 20, 4) and the gold at (9, 40, 9).
    std::vector<int> diamond = pixelOf(3, 4, 255);
    std::vector<int> gold = pixelOf(9, 9, 255);
    std::vector<int> stone = pixelOf(5, 5, 255);
    EXPECT_GT(diamond[2], diamond[0]); // cyan-blue
    EXPECT_GT(gold[0], gold[2]);       // yellow
    // Where nothing was found nothing is drawn: the stone and grass above are see-through.
    EXPECT_NE(stone, diamond);
    EXPECT_NE(stone, gold);
    EXPECT_EQ(stone, pixelOf(12, 1, 255));
    // Cut at 30 the gold lies above the cut and is gone; the diamond below still shows.
    EXPECT_EQ(pixelOf(9, 9, 30), stone);
    EXPECT_EQ(pixelOf(3, 4, 30), diamond);

    EXPECT_NE(RunViewCommand(v, IDM_CLEAR_FIND) & FX_COLORS, 0);
    EXPECT_FALSE(CommandEnabled(v, IDM_CLEAR_FIND));
    EXPECT_EQ(v.status, "");
    // Ending the search is the shell's to follow with the colours of the Colors menu.
    ColorScheme standard = {};
    DefaultSchemeColors(standard);
    SetMapPalette(standard.colors, 256);
}

TEST_F(ViewerCore, OpeningSaysWhatWasFound)
{
    std::string scratch = fixture::TempDir("gelvane-open");
    ASSERT_TRUE(fixture::MakeDirs(scratch + "/empty"));
    ASSERT_TRUE(fixture::MakeDirs(scratch + "/regions only/region"));
    struct Case {
        const char *what;
        std::string path;
        bool opens;
        const char *says; // a part of the status message, or "" for none
    };
    const Case cases[] = {
        {"a world", *world, true, ""},
        {"its level.dat", *world + "/level.dat", true, ""},
        {"a folder that is not a world", scratch + "/empty", true, "is not a world"},
        {"region files without level.dat", scratch + "/regions only", true,
         "no readable level.dat"},
        {"a path too long for level.dat", "/tmp/" + std::string(241, 'x'), false, "too long"},
        {"a path too long for its region files", "/tmp/" + std::string(230, 'y'), true,
         "too long for its region files"},
        {"a path that does not fit", "/tmp/" + std::string(300, 'z'), false, "too long"},
    };
    for (const Case &c : cases) {
        Viewer v;
        int effects = OpenWorldFolder(v, c.path);
        EXPECT_EQ(v.view.loaded == 1, c.opens) << c.what;
        EXPECT_EQ((effects & FX_FRAME) != 0, c.opens) << c.what;
        EXPECT_NE(effects & FX_STATUS, 0) << c.what;
        if (*c.says == 0)
            EXPECT_EQ(v.status, "") << c.what;
        else
            EXPECT_NE(v.status.find(c.says), std::string::npos) << c.what << ": " << v.status;
    }
    // 222 bytes leave the overworld's region files within reach but not the Nether's.
    Viewer deep;
    OpenWorldFolder(deep, "/tmp/" + std::string(217, 'n'));
    EXPECT_EQ(deep.status.find("too long"), std::string::npos);
    RunViewCommand(deep, IDM_VIEW_NETHER);
    EXPECT_NE(deep.status.find("too long for its region files"), std::string::npos);
    RunViewCommand(deep, IDM_VIEW_NETHER);
    EXPECT_EQ(deep.status, "");
    CloseAll();
    std::filesystem::remove_all(scratch);
}

// The slider spans the heights of the dimension shown, from its top at 0; a view that
// showed everything goes on showing everything as the heights change.
TEST_F(ViewerCore, TheDepthSliderSpansTheHeightsOfTheDimensionShown)
{
    const std::string dir = fixture::TempDir("gelvane-heights");
    fixture::World w(dir);
    w.chunk(0, 0).layer(0, 60, STONE);
    ASSERT_TRUE(w.write());
    // A Nether of McRegion files, 128 blocks high.
    ASSERT_TRUE(fixture::WriteFile(dir + "/DIM-1/region/r.0.0.mcr", fixture::Region().build()));

    Viewer v;
    v.view.depth = 319; // kept from a run that showed a world of 1.18
    EXPECT_NE(OpenWorldFolder(v, dir) & FX_OPENED, 0);
    EXPECT_EQ(v.view.bottom, 0);
    EXPECT_EQ(v.view.top, 255);
    EXPECT_EQ(v.view.depth, 255);
    EXPECT_EQ(DepthSliderEnd(v.view), 255);
    EXPECT_EQ(DepthSliderPosition(v.view), 0);
    EXPECT_EQ(SetDepthFromSlider(v.view, 215), "40");

    EXPECT_NE(RunViewCommand(v, IDM_VIEW_NETHER) & FX_OPENED, 0);
    EXPECT_EQ(v.view.top, 127);
    EXPECT_EQ(v.view.depth, 40) << "a depth within the heights stays";
    EXPECT_EQ(DepthSliderPosition(v.view), 87);
    EXPECT_EQ(SetDepthFromSlider(v.view, 400), "0") << "no deeper than the bottom";
    EXPECT_EQ(SetDepthFromSlider(v.view, 0), "127");

    RunViewCommand(v, IDM_VIEW_NETHER);
    EXPECT_EQ(v.view.top, 255);
    EXPECT_EQ(v.view.depth, 255) << "the top follows the top";
    CloseAll();
    std::filesystem::remove_all(dir);
}

TEST_F(ViewerCore, ReloadKeepsThePlaceAndShowsChangedChunks)
{
    std::string dir = fixture::TempDir("gelvane-live");
    fixture::World live(dir);
    live.chunk(0, 0).layer(0, 10, STONE);
    ASSERT_TRUE(live.write());

    Viewer v;
    OpenWorldFolder(v, dir);
    std::vector<unsigned char> bits(64 * 64 * 4);
    v.view.width = v.view.height = 64;
    v.view.bits = bits.data();
    v.view.centerX = 24.0;
    v.view.centerZ = 8.0;
    RedrawFrame(v, nullptr);
    // Pixel 10 shows block x 2 of chunk (0, 0), pixel 30 block x 22 of chunk (1, 0).
    EXPECT_EQ(IdentifyBlock(v.view, 10, 32).block, "Stone");
    EXPECT_EQ(IdentifyBlock(v.view, 30, 32).block, "Unknown");

    // The game saves: chunk (0, 0) changes and chunk (1, 0) appears.
    live.chunk(0, 0).layer(0, 10, GRASS);
    live.chunk(1, 0).layer(0, 10, GRASS);
    ASSERT_TRUE(live.write());
    RedrawFrame(v, nullptr);
    EXPECT_EQ(IdentifyBlock(v.view, 10, 32).block, "Stone"); // from the cache
    EXPECT_EQ(RunViewCommand(v, IDM_RELOAD), FX_FRAME | FX_OPENED);
    EXPECT_EQ(v.view.centerX, 24.0);
    EXPECT_EQ(v.view.centerZ, 8.0);
    RedrawFrame(v, nullptr);
    EXPECT_EQ(IdentifyBlock(v.view, 10, 32).block, "Grass");
    EXPECT_EQ(IdentifyBlock(v.view, 30, 32).block, "Grass");
    CloseAll();
    std::filesystem::remove_all(dir);
}

// The sentences are gelvane-render's, word for word.
TEST_F(ViewerCore, AViewWithNothingReadableSaysWhy)
{
    std::string dir = fixture::TempDir("gelvane-damaged");
    fixture::Region region;
    for (int cx = 0; cx < 4; ++cx)
        region.putRaw(cx, 0, 6, 2, {1, 2, 3, 4, 5}); // zlib data that does not inflate
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", region.build()));
    ASSERT_TRUE(fixture::WriteFile(
        dir + "/level.dat", fixture::GzipCompress(fixture::LevelDatNbt(fixture::LevelInfo{}))));
    Viewer v;
    OpenWorldFolder(v, dir);
    std::vector<unsigned char> bits(64 * 64 * 4);
    v.view.width = v.view.height = 64;
    v.view.bits = bits.data();
    v.view.centerX = 32.0;
    EXPECT_EQ(RedrawFrame(v, nullptr), FX_STATUS);
    const std::string damaged = "\"" + dir +
                                "\": 4 of 4 chunks unreadable: damaged, or stored in a form "
                                "this version does not read.";
    EXPECT_EQ(v.status, damaged);
    // Away from them nothing is damaged, only unexplored: the message goes.
    v.view.centerX = 5000.0;
    EXPECT_EQ(RedrawFrame(v, nullptr), FX_STATUS);
    EXPECT_EQ(v.status, "");
    EXPECT_EQ(RedrawFrame(v, nullptr), 0);
    // A dimension without region files says so, and gives way to the damaged chunks again.
    RunViewCommand(v, IDM_VIEW_NETHER);
    RedrawFrame(v, nullptr);
    EXPECT_EQ(v.status, "\"" + dir + "\": no region files in DIM-1/region/.");
    RunViewCommand(v, IDM_VIEW_NETHER);
    v.view.centerX = 32.0;
    RedrawFrame(v, nullptr);
    EXPECT_EQ(v.status, damaged);
    // A view that shows one good chunk beside damaged ones is no failure either.
    MapView good = View(0.0, 0.0, 1.0, 64, 64);
    Viewer w;
    w.view = good;
    EXPECT_EQ(RedrawFrame(w, nullptr), 0);
    CloseAll();
    std::filesystem::remove_all(dir);

    // A Bedrock world is named as one when it opens, and its frames keep saying so.
    std::string bedrock = fixture::TempDir("gelvane-bedrock");
    ASSERT_TRUE(fixture::WriteFile(bedrock + "/level.dat", fixture::Bytes(64, 0x0a)));
    ASSERT_TRUE(fixture::WriteFile(bedrock + "/db/CURRENT", fixture::Bytes(16, 'M')));
    Viewer b;
    OpenWorldFolder(b, bedrock);
    const std::string said = "\"" + bedrock + "\": a Bedrock world (db/ folder): not supported.";
    EXPECT_EQ(b.status, said);
    b.view.width = b.view.height = 64;
    b.view.bits = bits.data();
    RedrawFrame(b, nullptr);
    EXPECT_EQ(b.status, said);
    CloseAll();
    std::filesystem::remove_all(bedrock);
}

TEST(WorldNames, BytesThatAreNoTextStillShowAndOpen)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"ASCII", "World 1", "World 1"},
        {"UTF-8", "Welt \xC3\xBC\xE2\x82\xAC\xF0\x9F\x8C\x8D",
         "Welt \xC3\xBC\xE2\x82\xAC\xF0\x9F\x8C\x8D"},
        {"Latin-1", "M\xFCnchen", "M\\xFCnchen"},
        {"cut sequence at the end", "ab\xE2\x82", "ab\\xE2\\x82"},
        {"overlong slash", "a\xC0\xAF", "a\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadableName(c.bytes), c.shown) << c.what;

    std::string saves = fixture::TempDir("gelvane-bytes");
    const std::string name = "M\xFCnchen";
    fixture::World latin(saves + "/" + name);
    latin.level.spawnX = 48;
    ASSERT_TRUE(latin.write());
    std::vector<WorldEntry> worlds = ListWorlds(saves);
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0].name, "M\\xFCnchen");
    Viewer v;
    v.worlds = worlds;
    RunViewCommand(v, IDM_CUSTOM_WORLD + 1);
    EXPECT_EQ(std::string(v.view.worldPath), saves + "/" + name);
    EXPECT_EQ(v.view.centerX, 48.0);
    CloseAll();
    std::filesystem::remove_all(saves);
}

// The saves folder lies in the user's own folder, whose name need not be ASCII nor, on
// Windows, of the system's code page.
TEST(WorldNames, SavesFolderOfAUserNamedOutsideAsciiIsListed)
{
    const std::string home =
        fixture::TempDir("gelvane-saves") + "/\xC3\x86r\xC3\xB8 \xE6\x97\xA5\xE6\x9C\xAC";
    std::error_code error;
    std::filesystem::create_directories(PathFromBytes(home + "/.minecraft/saves/World"), error);
    ASSERT_FALSE(error) << error.message();
#if defined(_WIN32)
    const wchar_t *name = L"APPDATA";
    const std::wstring saved = _wgetenv(name) ? _wgetenv(name) : L"";
    ASSERT_EQ(_wputenv_s(name, PathFromBytes(home).wstring().c_str()), 0);
#else
    const char *name = "HOME";
    const std::string saved = std::getenv(name) ? std::getenv(name) : "";
    ASSERT_EQ(setenv(name, home.c_str(), 1), 0);
#endif
    const std::string saves = SavesFolder();
    const std::vector<WorldEntry> worlds = ListWorlds(saves);
#if defined(_WIN32)
    _wputenv_s(name, saved.c_str());
#else
    setenv(name, saved.c_str(), 1);
#endif
    EXPECT_TRUE(std::filesystem::equivalent(PathFromBytes(saves),
                                            PathFromBytes(home + "/.minecraft/saves"), error))
        << saves;
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0].name, "World");
    EXPECT_TRUE(std::filesystem::is_directory(PathFromBytes(worlds[0].path), error));
}

TEST(WorldNames, LongNamesAreCutInTheMiddle)
{
    EXPECT_EQ(ElideMiddle("Short", 10), "Short");
    EXPECT_EQ(ElideMiddle("abcdefghijkl", 7), "abc\u2026jkl");
    // Characters, not bytes, are counted and never cut.
    EXPECT_EQ(ElideMiddle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4),
              "\xC3\xA9\xC3\xA9\u2026\xC3\xA9");
    EXPECT_EQ(BaseName("/saves/New World/"), "New World");
}

TEST(ViewerCommands, GoToAndCopyCoordinates)
{
    struct Case {
        const char *text;
        bool goes;
        double x, z;
    };
    const Case cases[] = {
        {"100 -200", true, 100.5, -199.5},
        {" -3, 7 ", true, -2.5, 7.5},
        {"1.9,-1.1", true, 1.5, -1.5},
        {"12", false, 0, 0},
        {"1 2 3", false, 0, 0},
        {"x 2", false, 0, 0},
        {"40000000 0", false, 0, 0},
        {"nan 0", false, 0, 0},
    };
    for (const Case &c : cases) {
        Viewer v;
        EXPECT_EQ(GoTo(v, c.text), c.goes) << c.text;
        EXPECT_EQ(v.view.centerX, c.goes ? c.x : 0.0) << c.text;
        EXPECT_EQ(v.view.centerZ, c.goes ? c.z : 0.0) << c.text;
    }
    Viewer v;
    EXPECT_EQ(CoordinatesText(v), "");
    EXPECT_FALSE(CommandEnabled(v, IDM_COPY_COORDINATES));
    v.pointer.inside = true;
    v.pointer.x = -120;
    v.pointer.z = 34;
    EXPECT_EQ(CoordinatesText(v), "-120 34");
    // What is copied goes to again.
    Viewer w;
    ASSERT_TRUE(GoTo(w, CoordinatesText(v)));
    EXPECT_EQ(w.view.centerX, -119.5);
}

// Block Variants and Biome Colours start on, stand checkable in the View menu under keys 6
// and 7, and switch what is drawn: row 0 of the chunk holds wool of the 16 data values, row
// 8 grass in plains west of x 8 and in swamp east of it.
TEST(ViewerCommands, ColourOptionsStartOnAndSwitchWhatIsDrawn)
{
    std::vector<int> viewItems;
    for (const MenuItem &item : MenuBarTable()[1].items)
        if (item.checkable)
            viewItems.push_back(item.command);
    const std::string dir = fixture::TempDir("gelvane-colours");
    fixture::World w(dir);
    fixture::ChunkContent &c = w.chunk(0, 0);
    for (int x = 0; x < 16; ++x) {
        c.set(x, 10, 0, 35);
        c.dataValue(x, 10, 0, x);
        c.set(x, 10, 8, GRASS);
        c.biome(x, 8, x < 8 ? 1 : 6);
    }
    ASSERT_TRUE(w.write());
    Viewer v;
    OpenWorldFolder(v, dir);
    std::vector<unsigned char> bits(16 * 16 * 4);
    v.view.width = v.view.height = 16;
    v.view.bits = bits.data();
    v.view.centerX = v.view.centerZ = 8.0;
    const auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &bits[size_t(y * 16 + x) * 4], 4);
        return p;
    };
    const auto woolColours = [&] {
        RedrawFrame(v, nullptr);
        std::set<uint32_t> colours;
        for (int x = 0; x < 16; ++x)
            colours.insert(pixel(x, 0));
        return colours.size();
    };
    struct Option {
        int command, flag;
        char32_t key;
    };
    for (const Option &o : {Option{IDM_BLOCK_VARIANTS, RF_BLOCK_VARIANTS, U'6'},
                            Option{IDM_BIOME_TINT, RF_BIOME_TINT, U'7'}}) {
        SCOPED_TRACE(o.command);
        EXPECT_NE(std::find(viewItems.begin(), viewItems.end(), o.command), viewItems.end());
        EXPECT_EQ(CharacterCommand(0, 0, o.key), o.command);
        EXPECT_EQ(OptionFlag(o.command), o.flag);
        EXPECT_TRUE(CommandChecked(v, o.command));
    }
    EXPECT_EQ(woolColours(), 16u);
    EXPECT_NE(pixel(2, 8), pixel(12, 8));
    EXPECT_EQ(RunViewCommand(v, IDM_BLOCK_VARIANTS) & FX_FRAME, FX_FRAME);
    EXPECT_FALSE(CommandChecked(v, IDM_BLOCK_VARIANTS));
    EXPECT_EQ(woolColours(), 1u);
    EXPECT_NE(pixel(2, 8), pixel(12, 8));
    RunViewCommand(v, IDM_BIOME_TINT);
    EXPECT_FALSE(CommandChecked(v, IDM_BIOME_TINT));
    RedrawFrame(v, nullptr);
    EXPECT_EQ(pixel(2, 8), pixel(12, 8));
    RunViewCommand(v, IDM_BLOCK_VARIANTS);
    EXPECT_EQ(woolColours(), 16u);
    EXPECT_EQ(pixel(2, 8), pixel(12, 8));
    CloseAll();
    std::filesystem::remove_all(dir);
}

TEST(ViewerSettings, OptionsAndRecentWorldsComeBack)
{
    Viewer v;
    v.view.flags = RF_LIGHTING | RF_CAVE | RF_NETHER | RF_BLOCK_VARIANTS;
    v.view.zoom = 0.25;
    v.view.depth = 40;
    v.showMarkers = false;
    for (int i = 0; i < 12; ++i)
        v.recent.insert(v.recent.begin(), "/saves/w" + std::to_string(i));
    v.recent[1] = "/saves/M\xFC%nchen 100%";
    std::vector<SavedSetting> saved = SaveSettings(v);

    std::map<std::string, std::string> store;
    for (const SavedSetting &s : saved)
        store[s.name] = s.value;
    auto lookup = [](const char *name, void *context) {
        auto *m = static_cast<std::map<std::string, std::string> *>(context);
        auto it = m->find(name);
        return it == m->end() ? std::string() : it->second;
    };
    Viewer back;
    LoadSettings(back, lookup, &store);
    // The dimension belongs to the world, not to the run.
    EXPECT_EQ(back.view.flags, RF_LIGHTING | RF_CAVE | RF_BLOCK_VARIANTS);
    EXPECT_EQ(back.view.zoom, 0.25);
    EXPECT_EQ(back.view.depth, 40);
    EXPECT_FALSE(back.showMarkers);
    EXPECT_EQ(back.recent,
              std::vector<std::string>(v.recent.begin(), v.recent.begin() + RECENT_WORLDS));

    // Values that cannot be read, or lie out of range, leave the defaults.
    std::map<std::string, std::string> bad = {{"view/zoom", "0.01"},      {"view/depth", "320"},
                                              {"view/flags", "x"},        {"view/markers", ""},
                                              {"recent/0", "/a%G0"},      {"recent/1", "/ok"},
                                              {"view/colorFlags", "1024"}};
    Viewer fresh;
    LoadSettings(fresh, lookup, &bad);
    EXPECT_EQ(fresh.view.zoom, 1.0);
    EXPECT_EQ(fresh.view.depth, 255);
    EXPECT_EQ(fresh.view.flags, RF_BLOCK_VARIANTS | RF_BIOME_TINT);
    EXPECT_TRUE(fresh.showMarkers);
    EXPECT_EQ(fresh.recent, std::vector<std::string>({"/ok"}));

    // Settings of a run before the colour options existed leave them on, as a view starts;
    // switched off, they stay off.
    std::map<std::string, std::string> older = {{"view/flags", "8"}};
    Viewer upgraded;
    LoadSettings(upgraded, lookup, &older);
    EXPECT_EQ(upgraded.view.flags, RF_LIGHTING | RF_BLOCK_VARIANTS | RF_BIOME_TINT);
    std::map<std::string, std::string> off = {{"view/flags", "8"}, {"view/colorFlags", "0"}};
    LoadSettings(upgraded, lookup, &off);
    EXPECT_EQ(upgraded.view.flags, RF_LIGHTING);
}

TEST_F(ViewerCore, RecentWorldsNewestFirstWithoutRepeats)
{
    std::string other = MakeWorld(fixture::TempDir("gelvane-other"));
    Viewer v;
    OpenWorldFolder(v, *world);
    OpenWorldFolder(v, other);
    OpenWorldFolder(v, *world + "/level.dat");
    EXPECT_EQ(v.recent, std::vector<std::string>({*world, other}));
    RunViewCommand(v, IDM_RECENT_WORLD + 1);
    EXPECT_EQ(std::string(v.view.worldPath), other);
    EXPECT_EQ(v.recent.front(), other);
    // A path too long to open is not remembered.
    OpenWorldFolder(v, "/tmp/" + std::string(300, 'q'));
    EXPECT_EQ(v.recent.size(), 2u);
    CloseAll();
    std::filesystem::remove_all(other);
}

} // namespace
