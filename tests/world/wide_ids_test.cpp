// Block ids wider than a byte, from both kinds of chunk: mod blocks of a numeric chunk's
// Add arrays, named by the world's mod loader registry, and the blocks of palette chunks
// that came after 1.12. Each is drawn in its own row's colour and named as itself, never
// as the block of its low byte.
#include "library_state.h"
#include "render/block_states.h"
#include "render/chunk_renderer.h"
#include "render/palette.h"
#include "world/mod_blocks.h"
#include "world/palette_ids.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include "fixture.h"
#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using palette_fixture::Chunk;
using palette_fixture::Section;

namespace
{

using Rgb = std::array<int, 3>;

// The pixel of a block that ends the scan without relief, from its row's colour.
Rgb PlainPixel(uint32_t color)
{
    const uint32_t c = LightColorAt(color, DEFAULT_LIGHT_LEVEL);
    return {int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)};
}

// The pixels of a draw of chunk (0, 0) alone, one per block, and the names under them.
struct Drawn {
    std::vector<uint8_t> bits = std::vector<uint8_t>(16 * 16 * 4);
    Rgb pixel(int x, int z) const
    {
        const uint8_t *p = &bits[size_t(z * 16 + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

Drawn DrawChunk(const std::string &dir, int depth)
{
    Drawn d;
    DrawMap(dir.c_str(), 8.0, 8.0, depth, 16, 16, 1.0, d.bits.data(), 0, nullptr);
    return d;
}

std::string NameAt(int x, int z)
{
    return IDBlock(x, z, 8.0, 8.0, 16, 16, 1.0, nullptr, nullptr, nullptr);
}

class WideIdsTest : public ::testing::Test
{
  protected:
    void SetUp() override { CloseAll(); }
    void TearDown() override
    {
        CloseAll();
        SetMapPalette(nullptr, 0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir = fixture::TempDir("gelvane-wide");
};

struct ModBlock {
    int id;
    const char *name; // registered, or null
};

// Ids past 255 whose low byte is a block of its own (577: a ladder, 1838: TNT) or air (512).
const ModBlock kModBlocks[] = {{577, "examplemod:copper_ore"},
                               {1838, "othermod:machine"},
                               {512, "examplemod:slate"},
                               {3000, nullptr},
                               {4095, "lastmod:block"}};

struct RegistryCase {
    const char *what;
    fixture::FmlLayout layout;
};

TEST_F(WideIdsTest, ModBlocksAreDrawnAndNamedAsThemselvesUnderEitherRegistry)
{
    const RegistryCase cases[] = {{"1.12 Registries", fixture::FmlLayout::Registries},
                                  {"1.7.10 ItemData", fixture::FmlLayout::ItemData}};
    for (const RegistryCase &c : cases) {
        SCOPED_TRACE(c.what);
        CloseAll();
        std::filesystem::remove_all(dir);
        fixture::World world(dir);
        world.level.fml = c.layout;
        world.level.registryBlocks = {{"minecraft:stone", 1}};
        for (const ModBlock &b : kModBlocks)
            if (b.name)
                world.level.registryBlocks.push_back({b.name, b.id});
        world.level.registryItems = {{"examplemod:copper_ingot", 600}};
        fixture::ChunkContent &chunk = world.chunk(0, 0);
        chunk.layer(0, 62, 1);
        for (int x = 0; x < int(std::size(kModBlocks)); x++)
            chunk.setId(x, 63, 0, kModBlocks[x].id);
        // A mod block under stone is hidden like any other block.
        chunk.setId(0, 64, 1, 577);
        chunk.set(0, 65, 1, 1);
        ASSERT_TRUE(world.write());

        const Drawn d = DrawChunk(dir, 255);
        for (int x = 0; x < int(std::size(kModBlocks)); x++) {
            const ModBlock &b = kModBlocks[x];
            SCOPED_TRACE(b.id);
            const std::string expected = b.name ? b.name : "Block " + std::to_string(b.id);
            EXPECT_EQ(NameAt(x, 0), expected);
            EXPECT_EQ(d.pixel(x, 0), PlainPixel(ModBlockColor(b.name, b.id)));
            if (DefaultBlockTable[b.id & 0xff].alpha > 0.0) {
                EXPECT_NE(d.pixel(x, 0), PlainPixel(DefaultBlockTable[b.id & 0xff].color));
            }
            char name[64];
            unsigned int color = 0;
            EXPECT_EQ(GvGetBlockRow(b.id, name, sizeof name, &color), b.name ? 1 : 0);
            if (b.name) {
                EXPECT_STREQ(name, b.name);
                EXPECT_EQ(color, ModBlockColor(b.name, b.id) << 8 | 0xff);
            }
        }
        EXPECT_EQ(NameAt(0, 1), "Stone");
        EXPECT_EQ(GvGetBlockRow(600, nullptr, 0, nullptr), 0) << "items are no blocks";
    }
    // CloseAll forgets the registry: its rows have no names until a world names them again.
    CloseAll();
    EXPECT_EQ(GvGetBlockRow(577, nullptr, 0, nullptr), 0);
}

// A draw of another world gives the mod rows that world's colours: those of its registry's
// names, or those of their ids without one, also where GvSetRowColors changed them.
TEST_F(WideIdsTest, ModRowsTakeTheColoursOfTheWorldDrawn)
{
    const int ids[] = {577, 1838, 3000};
    const std::string modded = dir + "/modded", plain = dir + "/plain";
    for (const std::string &path : {modded, plain}) {
        fixture::World world(path);
        if (path == modded) {
            world.level.fml = fixture::FmlLayout::Registries;
            world.level.registryBlocks = {{"examplemod:copper_ore", 577},
                                          {"othermod:machine", 1838}};
        }
        fixture::ChunkContent &chunk = world.chunk(0, 0);
        for (int x = 0; x < int(std::size(ids)); x++)
            chunk.setId(x, 63, 0, ids[x]);
        ASSERT_TRUE(world.write());
    }
    const auto expectRows = [&ids](const Drawn &d, bool named) {
        for (int x = 0; x < int(std::size(ids)); x++) {
            SCOPED_TRACE(ids[x]);
            const char *name = named && ids[x] == 577    ? "examplemod:copper_ore"
                               : named && ids[x] == 1838 ? "othermod:machine"
                                                         : nullptr;
            EXPECT_EQ(d.pixel(x, 0), PlainPixel(ModBlockColor(name, ids[x])));
            EXPECT_EQ(NameAt(x, 0), name ? name : "Block " + std::to_string(ids[x]));
        }
    };
    expectRows(DrawChunk(modded, 255), true);
    expectRows(DrawChunk(plain, 255), false);
    expectRows(DrawChunk(modded, 255), true);
    const unsigned int red = 0xff0000ffu;
    GvSetRowColors(577, &red, 1);
    GvSetRowColors(3000, &red, 1);
    expectRows(DrawChunk(plain, 255), false);
    CloseAll();
    expectRows(DrawChunk(modded, 255), true);
}

// An Add array of another length than one nibble per block is left out: the section
// reads as its low bytes, as a world without Add arrays does.
TEST_F(WideIdsTest, AnAddArrayOfAnotherLengthIsLeftOut)
{
    for (int length : {0, 1000, 2047, 2049, 4096}) {
        SCOPED_TRACE(length);
        CloseAll();
        std::filesystem::remove_all(dir);
        fixture::World world(dir);
        fixture::ChunkContent &chunk = world.chunk(0, 0);
        chunk.layer(0, 62, 1);
        chunk.setId(3, 63, 3, 256 + 45); // brick with an Add nibble
        fixture::ChunkLayout layout;
        layout.addLength = length;
        world.layout(0, 0, layout);
        ASSERT_TRUE(world.write());
        DrawChunk(dir, 255);
        EXPECT_EQ(NameAt(3, 3), DefaultBlockTable[45].name);
    }
}

Section PaletteSection(int y, std::vector<std::string> names, int (*pick)(int block))
{
    Section s;
    s.y = y;
    for (const std::string &name : names)
        s.palette.push_back({name, {}});
    s.indices.resize(4096);
    for (int i = 0; i < 4096; i++)
        s.indices[size_t(i)] = uint16_t(pick(i));
    s.biomes = {"minecraft:cherry_grove"};
    return s;
}

// A chunk of 1.21 whose top layer at y 79 holds a later block in each of the first
// columns, over stone and granite (one id, two names: a name byte per block) mixed with
// deepslate, and deepslate alone below y 0.
TEST_F(WideIdsTest, LaterBlocksOfPaletteChunksAreDrawnInTheirRowsColoursAndNamed)
{
    static const char *const kLater[] = {"minecraft:deepslate",      "minecraft:copper_block",
                                         "minecraft:cherry_leaves",  "minecraft:tuff",
                                         "minecraft:amethyst_block", "minecraft:mud"};
    constexpr int kLaterCount = int(std::size(kLater));
    std::vector<std::string> top = {"minecraft:air", "minecraft:stone", "minecraft:granite",
                                    "minecraft:deepslate"};
    top.insert(top.end(), std::begin(kLater), std::end(kLater));
    Chunk chunk;
    chunk.sections = {PaletteSection(-1, {"minecraft:deepslate"}, [](int) { return 0; }),
                      PaletteSection(4, top, [](int i) {
                          const int y = i / 256, column = i % 256;
                          if (y < 15)
                              return 1 + column % 3; // stone, granite, deepslate
                          return column < kLaterCount       ? 4 + column
                                 : column < 2 * kLaterCount ? 1 + column % 3
                                                            : 0;
                      })};
    fixture::Region region;
    region.put(0, 0, palette_fixture::ChunkNbt(chunk));
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", region.build()));
    ASSERT_TRUE(
        fixture::WriteFile(dir + "/level.dat", fixture::GzipCompress(fixture::LevelDatNbt({}))));

    const Drawn d = DrawChunk(dir, 319);
    int coloured = 0;
    for (int column = 0; column < 2 * kLaterCount; column++) {
        const int x = column % 16, z = column / 16;
        const char *state =
            column < kLaterCount ? kLater[column] : top[size_t(1 + column % 3)].c_str();
        SCOPED_TRACE(state);
        const int id = PaletteBlockId(state, int32_t(strlen(state)), 3955);
        ASSERT_GE(id, 1);
        EXPECT_EQ(NameAt(x, z), BlockDisplayName(state));
        const BlockInfo row = id < 256 ? DefaultBlockTable[id] : ModernBlockRow(id);
        // Over a western neighbour of the same height, without relief.
        if (row.alpha == 1.0 && x > 0 && (column < kLaterCount) == (column - 1 < kLaterCount)) {
            EXPECT_EQ(d.pixel(x, z), PlainPixel(row.color));
            coloured++;
        }
    }
    EXPECT_GE(coloured, 5);
    // Below the top layer, each block of the mixed section is named by its own name.
    DrawChunk(dir, 78);
    EXPECT_EQ(NameAt(0, 0), "Stone");
    EXPECT_EQ(NameAt(1, 0), "Granite");
    EXPECT_EQ(NameAt(2, 0), "Deepslate");
    DrawChunk(dir, -1);
    EXPECT_EQ(NameAt(5, 5), "Deepslate");
}

} // namespace
