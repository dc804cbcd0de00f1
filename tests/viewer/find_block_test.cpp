// Find Block over every row the library holds: the mod blocks of a modded world, named by
// its registry, searched for and shown alone, through reloads and into other worlds.
#include "color_scheme.h"
#include "find_block.h"
#include "map_geometry.h"
#include "view_commands.h"
#include "viewer.h"

#include "fixture.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr int STONE = 1;
const char *const COPPER = "fixturemod:copper_ore";
const char *const TIN = "fixturemod:tin_ore";

// A world of one chunk: stone up to 59, tin over all of it at 60 but for one copper ore at
// (3, 60, 4); the registry gives copper the id copperId and tin the id tinId.
std::string ModdedWorld(int copperId, int tinId)
{
    fixture::World world(fixture::TempDir("gelvane-find"));
    world.level.fml = fixture::FmlLayout::Registries;
    world.level.registryBlocks = {{"minecraft:stone", STONE}, {COPPER, copperId}, {TIN, tinId}};
    fixture::ChunkContent &chunk = world.chunk(0, 0);
    chunk.layer(0, 59, STONE);
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            chunk.setId(x, 60, z, tinId);
    chunk.setId(3, 60, 4, copperId);
    EXPECT_TRUE(world.write());
    return world.path();
}

class FindBlock : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CloseAll();
        ColorScheme standard = {};
        DefaultSchemeColors(standard);
        SetMapPalette(standard.colors, SCHEME_COLOR_COUNT);
    }
    void TearDown() override { CloseAll(); }

    // Opens world in v with a view of its one chunk at 4 pixels a block; the effects.
    int Open(Viewer &v, const std::string &world)
    {
        const int effects = OpenWorldFolder(v, world);
        v.view.centerX = 8.0;
        v.view.centerZ = 8.0;
        v.view.zoom = 4.0;
        v.view.width = 64;
        v.view.height = 64;
        v.view.bits = pixels.data();
        return effects;
    }

    // The pixel drawn for the column of block (x, z), bytes R, G, B, A.
    std::vector<int> PixelOf(Viewer &v, int x, int z)
    {
        DrawView(v.view, nullptr);
        double px = 0, py = 0;
        WorldToPixel(v.view, x + 0.5, z + 0.5, &px, &py);
        const unsigned char *p = v.view.bits + (size_t(py) * size_t(v.view.width) + size_t(px)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    std::vector<unsigned char> pixels = std::vector<unsigned char>(64 * 64 * 4);
};

TEST_F(FindBlock, ModBlocksAreListedSearchedAndShownAloneThroughReloadsAndOtherWorlds)
{
    Viewer v;
    Open(v, ModdedWorld(300, 301));
    const std::vector<int> copper = PixelOf(v, 3, 4), tin = PixelOf(v, 9, 9);
    ASSERT_NE(copper, tin);

    const std::vector<std::string> names = FindableBlockNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), COPPER), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Stone"), 1);
    // The blocks of 1.13 on are the rows from 4096, found by their display names.
    int later = 4096;
    char name[512] = "";
    while (later < GV_BLOCK_ROWS && !(GvGetBlockRow(later, name, sizeof name, nullptr) && name[0]))
        ++later;
    ASSERT_LT(later, GV_BLOCK_ROWS);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    const std::vector<int> found = ParseBlockSearch(name).ids;
    EXPECT_NE(std::find(found.begin(), found.end(), later), found.end()) << name;

    const BlockSearch search = ParseBlockSearch(" FixtureMod:Copper_Ore , Mithril");
    EXPECT_EQ(search.ids, std::vector<int>({300}));
    EXPECT_EQ(search.unknown, std::vector<std::string>({"Mithril"}));

    SetSearch(v, search.ids);
    EXPECT_EQ(v.status, std::string("Showing only ") + COPPER);
    EXPECT_EQ(BlockNames(v.searched), COPPER);
    EXPECT_EQ(PixelOf(v, 3, 4), copper) << "the block searched shows in its own colour";
    const std::vector<int> seeThrough = PixelOf(v, 9, 9);
    EXPECT_NE(seeThrough, tin) << "the other mod block is transparent";
    EXPECT_EQ(PixelOf(v, 12, 1), seeThrough) << "and so is the stone under it";

    // A reload drops every chunk and the registry; the search holds.
    RunViewCommand(v, IDM_RELOAD);
    EXPECT_EQ(PixelOf(v, 3, 4), copper);
    EXPECT_EQ(PixelOf(v, 9, 9), seeThrough);

    // Another world registered copper under another id, and tin under copper's old one.
    EXPECT_EQ(Open(v, ModdedWorld(302, 300)) & FX_COLORS, 0);
    EXPECT_EQ(v.searched, std::vector<int>({302}));
    EXPECT_EQ(PixelOf(v, 3, 4), copper) << "copper is found by its name";
    EXPECT_EQ(PixelOf(v, 9, 9), seeThrough) << "tin, now id 300, is not shown";

    // A world that holds no copper ends the search, and the scheme's colours come back.
    fixture::World plain(fixture::TempDir("gelvane-find"));
    plain.chunk(0, 0).layer(0, 59, STONE);
    ASSERT_TRUE(plain.write());
    EXPECT_NE(Open(v, plain.path()) & FX_COLORS, 0);
    EXPECT_TRUE(v.searched.empty());
    EXPECT_FALSE(CommandEnabled(v, IDM_CLEAR_FIND));
}

TEST_F(FindBlock, EndingASearchAndInstallingTheSchemeShowsEveryRowAgain)
{
    Viewer v;
    Open(v, ModdedWorld(300, 301));
    const std::vector<int> tin = PixelOf(v, 9, 9);
    SetSearch(v, {STONE});
    EXPECT_NE(PixelOf(v, 9, 9), tin) << "the tin over the stone is transparent";
    EXPECT_NE(RunViewCommand(v, IDM_CLEAR_FIND) & FX_COLORS, 0);
    // What a shell does for FX_COLORS with Standard checked.
    ColorScheme standard = {};
    DefaultSchemeColors(standard);
    SetMapPalette(standard.colors, SCHEME_COLOR_COUNT);
    EXPECT_EQ(PixelOf(v, 9, 9), tin);
}

} // namespace
