// A walked palette chunk laid into the loader's scratch as numeric ids, light and biomes.
#include "world/palette_scratch.h"

#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using fixture::Bytes;
using palette_fixture::Chunk;
using palette_fixture::Section;

namespace
{

int TestBlockId(const char *name, int32_t length, int32_t)
{
    const std::string n(name, size_t(length));
    return n == "minecraft:stone"                      ? 1
           : n == "minecraft:grass_block[snowy=false]" ? 2
           : n == "minecraft:oak_log[axis=y]"          ? 17
           : n == "minecraft:cave_air"                 ? 99
                                                       : -1;
}

int TestBiomeId(const char *name, int32_t length)
{
    const std::string n(name, size_t(length));
    return n == "minecraft:plains"   ? 1
           : n == "minecraft:desert" ? 2
           : n == "minecraft:forest" ? 4
                                     : -1;
}

struct Laid {
    Bytes nbt;
    std::unique_ptr<PaletteChunk> chunk = std::make_unique<PaletteChunk>();
    std::unique_ptr<ChunkScratch> scratch = std::make_unique<ChunkScratch>();

    uint8_t block(int x, int y, int z) const
    {
        y -= scratch->bottomY;
        const SectionArray &s = scratch->blocks[y >> 4];
        return s.length ? s.bytes[(y & 15) * 256 + z * 16 + x] : 0;
    }
};

std::unique_ptr<Laid> Lay(const Chunk &c)
{
    auto laid = std::make_unique<Laid>();
    laid->nbt = palette_fixture::ChunkNbt(c);
    int32_t cursor = 0;
    EXPECT_EQ(
        ReadPaletteChunk(NbtMemoryReader(laid->nbt.data(), int32_t(laid->nbt.size()), &cursor),
                         laid->chunk.get()),
        PALETTE_CHUNK_READ);
    // What the scratch held before must not show through.
    memset(laid->scratch.get(), 0x5a, sizeof(ChunkScratch));
    PaletteChunkToScratch(laid->chunk.get(), laid->scratch.get(), TestBlockId, TestBiomeId);
    return laid;
}

Section Filled(int y, std::vector<palette_fixture::State> palette, uint16_t index)
{
    Section s;
    s.y = y;
    s.palette = std::move(palette);
    s.indices = std::vector<uint16_t>(4096, index);
    return s;
}

TEST(PaletteScratch, RootLayoutKeepsItsSectionsFromYPosAndTakesTheBiomeAtTheTop)
{
    Chunk chunk;
    Section below = Filled(-1, {{"minecraft:stone", {}}, {"minecraft:dirt", {}}}, 0);
    Section ground =
        Filled(0, {{"minecraft:stone", {}}, {"minecraft:grass_block", {{"snowy", "false"}}}}, 0);
    ground.indices[15 * 256 + 3 * 16 + 2] = 1; // grass at (2, 15, 3)
    ground.biomes = {"minecraft:plains", "minecraft:desert"};
    ground.biomeIndices = std::vector<uint8_t>(64, 0);
    ground.biomeIndices[3 * 16 + 0 * 4 + 0] = 1; // the top cell of x 0..3, z 0..3
    ground.blockLight = Bytes(2048, 0x43);
    Section air = Filled(1, {{"minecraft:air", {}}, {"minecraft:cave_air", {}}}, 1);
    air.blockLight = Bytes(2048, 0x0f);
    Section tree = Filled(3, {{"minecraft:air", {}}, {"minecraft:oak_log", {{"axis", "y"}}}}, 0);
    tree.indices[7 * 256 + 9 * 16 + 9] = 1; // a log at (9, 55, 9)
    tree.biomes = {"minecraft:forest"};
    Section unknown = Filled(2, {{"minecraft:deepslate", {}}}, 0);
    Section above = Filled(16, {{"minecraft:air", {}}, {"minecraft:stone", {}}}, 0);
    above.indices[7 * 16 + 7] = 1; // stone at (7, 256, 7)
    chunk.sections = {below, ground, air, tree, unknown, above};

    const auto laid = Lay(chunk);
    const ChunkScratch &s = *laid->scratch;
    EXPECT_EQ(s.bottomY, -64) << "from yPos";
    EXPECT_EQ(s.sectionCount, 21) << "up to the highest section with blocks";
    EXPECT_EQ(laid->block(0, -16, 0), 1) << "below y 0";
    EXPECT_EQ(laid->block(0, 0, 0), 1);
    EXPECT_EQ(laid->block(2, 15, 3), 2);
    EXPECT_EQ(laid->block(9, 55, 9), 17);
    EXPECT_EQ(laid->block(8, 55, 9), 0);
    EXPECT_EQ(laid->block(7, 256, 7), 1) << "above y 255";
    const int zero = 4; // the record's index of section 0
    EXPECT_EQ(s.blocks[zero + 1].length, 0)
        << "cave air is air, and a section of air is not stored";
    EXPECT_EQ(s.blocks[zero + 2].length, 0) << "a block without an id reads as air";
    for (int section : {0, 1, 2, zero + 4, 19})
        EXPECT_EQ(s.blocks[section].length, 0) << section;
    ASSERT_EQ(s.blockLight[zero].length, SECTION_LIGHT);
    EXPECT_EQ(s.blockLight[zero].bytes[100], 0x43);
    ASSERT_EQ(s.blockLight[zero + 1].length, SECTION_LIGHT);
    EXPECT_EQ(s.blockLight[zero + 3].length, 0);

    EXPECT_EQ(s.biomes[3 * 16 + 2], 2) << "the grass's cell is desert";
    EXPECT_EQ(s.biomes[0], 2);
    EXPECT_EQ(s.biomes[4], 1) << "the stone's cell at y 15 is plains";
    EXPECT_EQ(s.biomes[9 * 16 + 9], 4) << "the log's section is forest";
    EXPECT_EQ(s.biomes[7 * 16 + 7], 1) << "the stone above 255 has no biomes: plains";
}

TEST(PaletteScratch, LevelLayoutBiomesPerColumnOrPerCell)
{
    for (int count : {256, 1024}) {
        Chunk chunk;
        chunk.root = false;
        chunk.dataVersion = 2230;
        chunk.status = "full";
        Section ground = Filled(4, {{"minecraft:stone", {}}}, 0); // the top at y 79
        chunk.sections = {ground};
        chunk.biomeIds = std::vector<int32_t>(size_t(count), 3);
        if (count == 256)
            chunk.biomeIds[5 * 16 + 6] = 21;
        else
            chunk.biomeIds[(79 / 4) * 16 + (5 / 4) * 4 + 6 / 4] = 21;
        const auto laid = Lay(chunk);
        EXPECT_EQ(laid->scratch->biomes[5 * 16 + 6], 21) << count;
        EXPECT_EQ(laid->scratch->biomes[0], 3) << count;
        EXPECT_EQ(laid->block(6, 79, 5), 1);
    }
}

} // namespace
