// Chunks of named blocks load beside chunks of numeric ids, each read by its own tags.
#include "library_state.h"
#include "world/chunk_cache.h"
#include "world/region.h"
#include "world/region_table.h"

#include "caller_load.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include "fixture.h"
#include "lz4_fixture.h"
#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using fixture::Bytes;
using palette_fixture::Chunk;
using palette_fixture::Section;

namespace
{

Section Ground(int y)
{
    Section s;
    s.y = y;
    s.palette = {{"minecraft:stone", {}},
                 {"minecraft:grass_block", {{"snowy", "false"}}},
                 {"minecraft:cave_air", {}}};
    s.indices = std::vector<uint16_t>(4096, 0);
    for (int i = 15 * 256; i < 4096; i++)
        s.indices[size_t(i)] = 1; // a layer of grass at the section's top
    s.indices[14 * 256 + 5] = 2;  // a pocket of cave air under it
    s.biomes = {"minecraft:desert"};
    s.blockLight = Bytes(2048, 0x0c);
    return s;
}

// A chunk of 1.16 made from chunk: its blocks under Level, one section of ground at 4, and
// numeric biomes of its cells.
Chunk LevelChunk(Chunk chunk)
{
    chunk.root = false;
    chunk.dataVersion = 2586;
    chunk.status = "full";
    chunk.sections = {Ground(4)};
    chunk.sections[0].biomes.clear();
    chunk.biomeIds = std::vector<int32_t>(1024, 2);
    return chunk;
}

TEST(PaletteLoad, AWorldMixingNumericLevelAndRootChunks)
{
    const std::string dir = fixture::TempDir("gelvane-mixed");
    fixture::Region region;

    Chunk modern; // 1.21: sections below 0 too
    modern.x = 0;
    modern.sections = {Ground(-2), Ground(4)};
    region.put(0, 0, palette_fixture::ChunkNbt(modern));

    Chunk level = LevelChunk(modern);
    level.x = 1;
    region.put(1, 0, palette_fixture::ChunkNbt(level));

    fixture::ChunkContent numeric; // 1.12
    numeric.layer(0, 63, 1);
    numeric.biome(0, 0, 5);
    region.put(2, 0, fixture::ChunkNbt(2, 0, numeric));

    Chunk unfinished = modern;
    unfinished.x = 3;
    unfinished.status = "minecraft:features";
    region.put(3, 0, palette_fixture::ChunkNbt(unfinished));

    Chunk lz4 = modern;
    lz4.x = 4;
    const Bytes lz4Data = lz4_fixture::Lz4Stream(palette_fixture::ChunkNbt(lz4));
    region.putRaw(4, 0, int32_t(lz4Data.size() + 1), 4, lz4Data);

    Chunk elsewhere = modern; // names another slot
    elsewhere.x = 9;
    region.put(5, 0, palette_fixture::ChunkNbt(elsewhere));
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", region.build()));

    for (int x : {0, 1, 4}) {
        SCOPED_TRACE(x);
        ChunkData *chunk = LoadOnCaller(dir.c_str(), x, 0);
        ASSERT_NE(chunk, nullptr);
        // Layer y of the record; the chunks of the root layout start at yPos, section -4.
        const int bottom = x == 1 ? 0 : -64;
        EXPECT_EQ(chunk->bottomY, bottom);
        const auto layer = [&](int y) { return (y - bottom) * 256; };
        const int top = layer(79); // the top layer of section 4
        EXPECT_EQ(ChunkBlock(chunk, top + 3 * 16 + 7), 2) << "grass";
        EXPECT_EQ(ChunkBlock(chunk, top - 256 + 3 * 16 + 7), 1) << "stone";
        EXPECT_EQ(ChunkBlock(chunk, layer(78) + 5), 0) << "cave air is air";
        EXPECT_EQ(ChunkBlock(chunk, layer(80)), 0);
        if (x != 1) {
            EXPECT_EQ(ChunkBlock(chunk, layer(-17) + 3 * 16 + 7), 2) << "sections below 0 are kept";
        }
        EXPECT_EQ(ChunkLight(chunk, top), 12);
        EXPECT_EQ(ChunkLight(chunk, top + 1), 0);
        EXPECT_EQ(chunk->biomes[100], 2) << "desert";
        DiscardChunk(chunk);
    }
    ChunkData *old = LoadOnCaller(dir.c_str(), 2, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(ChunkBlock(old, 63 * 256), 1);
    EXPECT_EQ(old->biomes[0], 5);
    DiscardChunk(old);
    ChunkReadResult found;
    EXPECT_EQ(LoadOnCaller(dir.c_str(), 3, 0, &found), nullptr);
    EXPECT_EQ(found, CHUNK_ABSENT) << "an unfinished chunk is absent, not unreadable";
    EXPECT_EQ(LoadOnCaller(dir.c_str(), 5, 0, &found), nullptr);
    EXPECT_EQ(found, CHUNK_UNREADABLE) << "another slot's chunk";
    ClearRegions();
}

// An unfinished chunk counts as absent through DrawMap too, and a redraw does not read it
// again until its file changes, when the game has finished it.
TEST(PaletteLoad, AnUnfinishedChunkIsAbsentUntilItsFileChanges)
{
    CloseAll();
    const std::string world = fixture::TempDir("gelvane-unfinished");
    Chunk chunk;
    chunk.sections = {Ground(4)};
    chunk.status = "minecraft:features";
    // Rewritten in place, as the game saves a region file: a file held open cannot be
    // replaced by a rename on Windows.
    const auto write = [&] {
        ASSERT_TRUE(fixture::WriteFile(
            world + "/region/r.0.0.mca",
            fixture::Region().put(0, 0, palette_fixture::ChunkNbt(chunk)).build()));
    };
    std::vector<unsigned char> bits(16 * 16 * 4);
    const auto draw = [&] {
        DrawMap(world.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        GvDrawStatus status;
        GvGetDrawStatus(&status);
        return status;
    };
    write();
    GvDrawStatus status = draw();
    EXPECT_EQ(status.absent, status.positions);
    EXPECT_EQ(status.unreadable, 0);
    const int64_t reads = Library.regions.reads.load();
    EXPECT_EQ(draw().absent, status.positions);
    EXPECT_EQ(Library.regions.reads.load(), reads) << "the unfinished chunk was read again";

    chunk.status = "minecraft:full";
    write();
    EXPECT_EQ(draw().drawn, 1);
    CloseAll();
}

// The heights GvGetWorldFormat gives are those the chunks span: the first finished chunk
// of each region file, by name, and the widest of them.
TEST(PaletteLoad, WorldFormatGivesTheHeightsTheChunksSpan)
{
    Chunk modern; // 1.21's overworld: yPos -4, sections up to 19
    modern.sections = {Ground(-4), Ground(19)};
    Chunk nether = modern; // yPos 0 and 16 sections in the Nether of the same version
    nether.yPos = 0;
    nether.sections = {Ground(0), Ground(15)};
    Chunk level = LevelChunk(modern);
    Chunk unfinished = modern;
    unfinished.status = "minecraft:features";
    fixture::ChunkContent numeric;
    numeric.layer(0, 63, 1);

    const auto at = [](Chunk c, int x, int z) {
        c.x = x;
        c.z = z;
        return palette_fixture::ChunkNbt(c);
    };
    struct File {
        std::string name;
        std::vector<std::pair<int, Bytes>> chunks; // slot x (z 0) and NBT
    };
    struct Case {
        const char *what;
        std::vector<File> files;
        int minY, maxY;
    };
    // Only the first 64 files by name are looked at, in whatever order the folder lists them.
    const auto withEmpty = [](File file) {
        std::vector<File> files = {file};
        for (int z = 0; z < 64; z++)
            files.push_back({"r.0." + std::to_string(z) + ".mca", {}});
        return files;
    };
    const Case cases[] = {
        {"numeric chunks", {{"r.0.0.mca", {{0, fixture::ChunkNbt(0, 0, numeric)}}}}, 0, 255},
        {"a chunk of 1.16", {{"r.0.0.mca", {{0, at(level, 0, 0)}}}}, 0, 255},
        {"the Nether of 1.21", {{"r.0.0.mca", {{0, at(nether, 0, 0)}}}}, 0, 255},
        {"only unfinished chunks", {{"r.0.0.mca", {{0, at(unfinished, 0, 0)}}}}, 0, 255},
        {"a chunk of 1.21 after an unfinished one",
         {{"r.0.0.mca", {{0, at(unfinished, 0, 0)}, {1, at(modern, 1, 0)}}}},
         -64,
         319},
        {"a file of 1.21 after one of numeric chunks",
         {{"r.0.0.mca", {{0, fixture::ChunkNbt(0, 0, numeric)}}},
          {"r.1.0.mca", {{0, at(modern, 32, 0)}}}},
         -64,
         319},
        {"no chunk at all", {{"r.0.0.mca", {}}}, 0, 255},
        {"a file of 1.21 named before 64 others",
         withEmpty({"r.-1.0.mca", {{0, at(modern, -32, 0)}}}), -64, 319},
        {"a file of 1.21 named after 64 others",
         withEmpty({"r.9.9.mca", {{0, at(modern, 288, 288)}}}), 0, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = fixture::TempDir("gelvane-heights");
        for (const File &f : c.files) {
            fixture::Region region;
            for (const auto &[x, nbt] : f.chunks)
                region.put(x, 0, nbt);
            ASSERT_TRUE(fixture::WriteFile(dir + "/region/" + f.name, region.build()));
        }
        GvWorldFormat format = {-5, -5, -5};
        EXPECT_EQ(GvGetWorldFormat(dir.c_str(), 0, &format), GV_FORMAT_ANVIL);
        EXPECT_EQ(format.minY, c.minY);
        EXPECT_EQ(format.maxY, c.maxY);
        CloseAll();
        std::filesystem::remove_all(dir);
    }
}

} // namespace
