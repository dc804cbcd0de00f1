// A walked palette chunk laid into the loader's scratch as numeric ids, light and biomes.
#include "world/palette_scratch.h"

#include "world/pool_slabs.h"

#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using fixture::Bytes;
using palette_fixture::Chunk;
using palette_fixture::Section;

namespace
{

// Matches the whole state name, properties included, and gives -1 for a name without an id. The
// name arrives with a length, so it is copied to that length and not read up to a terminator. Cave
// air gets 99, a number that would show in the scratch if it were stored as a block and not taken
// for air.
int TestBlockId(const char *name, int32_t length, int32_t)
{
    const std::string n(name, size_t(length));
    return n == "minecraft:stone"                      ? 1
           : n == "minecraft:grass_block[snowy=false]" ? 2
           : n == "minecraft:oak_log[axis=y]"          ? 17
           : n == "minecraft:cave_air"                 ? 99
                                                       : -1;
}

// Desert and forest differ from 1, the biome that a block in a section without biomes ends up
// with, so a lookup that went missing cannot pass for either of them.
int TestBiomeId(const char *name, int32_t length)
{
    const std::string n(name, size_t(length));
    return n == "minecraft:plains"   ? 1
           : n == "minecraft:desert" ? 2
           : n == "minecraft:forest" ? 4
                                     : -1;
}

PaletteBlock TestBlock(const char *name, int32_t length, int32_t dataVersion)
{
    return PaletteBlock{TestBlockId(name, length, dataVersion), nullptr};
}

// One chunk's document, its walk and the scratch laid from it. The document is kept as long as the
// other two, so whatever in them still points into its bytes stays valid.
struct Laid {
    Bytes nbt;
    std::unique_ptr<PaletteChunk> chunk = std::make_unique<PaletteChunk>();
    std::unique_ptr<ChunkScratch> scratch = std::make_unique<ChunkScratch>();

    // Takes a world y and finds the section from the scratch's own bottom. With bottomY -64, y 55
    // becomes 119: section 7, layer 7, so (9, 55, 9) is byte 7 * 256 + 9 * 16 + 9 = 1945. A
    // section of length 0 reads as air. y must not lie below bottomY, or the section index turns
    // negative.
    uint8_t block(int x, int y, int z) const
    {
        y -= scratch->bottomY;
        const SectionArray &s = scratch->blocks[y >> 4];
        return s.length ? s.bytes[(y & 15) * 256 + z * 16 + x] : 0;
    }
};

// Builds the document, walks it and lays the walk into a scratch filled with a pattern. The walk
// is checked with EXPECT because ASSERT needs a function that returns void.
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
    PaletteChunkToScratch(laid->chunk.get(), laid->scratch.get(), TestBlock, TestBiomeId);
    return laid;
}

// A section whose 4,096 blocks all name the palette entry at index. Tests then overwrite single
// indices to place a block, so the index must lie within the palette given.
Section Filled(int y, std::vector<palette_fixture::State> palette, uint16_t index)
{
    Section s;
    s.y = y;
    s.palette = std::move(palette);
    s.indices = std::vector<uint16_t>(4096, index);
    return s;
}

// Each section stands for one rule: blocks below y 0, a biome cell at a column's top, air that has
// light, a block without an id, and blocks above y 255.
TEST(PaletteScratch, RootLayoutKeepsItsSectionsFromYPosAndTakesTheBiomeAtTheTop)
{
    Chunk chunk;
    Section below = Filled(-1, {{"minecraft:stone", {}}, {"minecraft:dirt", {}}}, 0);
    Section ground =
        Filled(0, {{"minecraft:stone", {}}, {"minecraft:grass_block", {{"snowy", "false"}}}}, 0);
    ground.indices[15 * 256 + 3 * 16 + 2] = 1; // grass at (2, 15, 3)
    ground.biomes = {"minecraft:plains", "minecraft:desert"};
    ground.biomeIndices = std::vector<uint8_t>(64, 0);
    // Biome cells are 4 blocks wide and ordered y, z, x. Layer 15 lies in cell row 15 / 4 = 3, so
    // cell 48 covers y 12 to 15 over x 0 to 3 and z 0 to 3, where the grass stands.
    ground.biomeIndices[3 * 16 + 0 * 4 + 0] = 1; // the top cell of x 0..3, z 0..3
    ground.blockLight = Bytes(2048, 0x43);
    // All cave air but with light: its blocks must be dropped while its light is kept, which shows
    // that the two are stored independently.
    Section air = Filled(1, {{"minecraft:air", {}}, {"minecraft:cave_air", {}}}, 1);
    air.blockLight = Bytes(2048, 0x0f);
    Section tree = Filled(3, {{"minecraft:air", {}}, {"minecraft:oak_log", {{"axis", "y"}}}}, 0);
    tree.indices[7 * 256 + 9 * 16 + 9] = 1; // a log at (9, 55, 9)
    tree.biomes = {"minecraft:forest"};
    Section unknown = Filled(2, {{"minecraft:deepslate", {}}}, 0);
    Section above = Filled(16, {{"minecraft:air", {}}, {"minecraft:stone", {}}}, 0);
    above.indices[7 * 16 + 7] = 1; // stone at (7, 256, 7)
    // The tree at Y 3 comes before the section at Y 2, so the layout has to follow each section's
    // Y and not its place in the list.
    chunk.sections = {below, ground, air, tree, unknown, above};

    const auto laid = Lay(chunk);
    const ChunkScratch &s = *laid->scratch;
    EXPECT_EQ(s.bottomY, -64) << "from yPos";
    // Sections -4 to 16 make 21. The count includes the gaps between them.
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
    // Sections that the chunk does not list. The pattern in the scratch would leave a length other
    // than 0 here if they were not reset.
    for (int section : {0, 1, 2, zero + 4, 19})
        EXPECT_EQ(s.blocks[section].length, 0) << section;
    ASSERT_EQ(s.blockLight[zero].length, SECTION_LIGHT);
    EXPECT_EQ(s.blockLight[zero].bytes[100], 0x43);
    ASSERT_EQ(s.blockLight[zero + 1].length, SECTION_LIGHT);
    EXPECT_EQ(s.blockLight[zero + 3].length, 0);

    EXPECT_EQ(s.biomes[3 * 16 + 2], 2) << "the grass's cell is desert";
    // Column (0, 0) has stone at y 15 as its top, in the same desert cell as the grass. Column (4,
    // 0) is one cell further on in x.
    EXPECT_EQ(s.biomes[0], 2);
    EXPECT_EQ(s.biomes[4], 1) << "the stone's cell at y 15 is plains";
    EXPECT_EQ(s.biomes[9 * 16 + 9], 4) << "the log's section is forest";
    EXPECT_EQ(s.biomes[7 * 16 + 7], 1) << "the stone above 255 has no biomes: plains";
}

// The older layout holds numeric biome ids, which reach the scratch unchanged and not through
// TestBiomeId, so 3 and 21 need no entry there.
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
        // With 256 ids there is one per column: 5 * 16 + 6 = 86. With 1,024 there is one per cell
        // of 4 blocks a side: y 79 is in row 19, z 5 and x 6 are in cell 1, so 19 * 16 + 4 + 1 =
        // 309.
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

namespace
{

// States "minecraft:sN": ids that several states share, so that a section needs a name per
// block (N below 100), ids of later blocks (100 to 199) and ids whose low byte is 0 (200 on).
// N of "minecraft:sN", or -1 for another name.
int StateNumber(const char *name, int32_t length)
{
    const std::string n(name, size_t(length));
    // The size is checked first, so that n[11] exists. The digit check keeps "minecraft:stone",
    // which has the same first 11 characters, from being taken for a numbered state.
    return n.size() > 11 && n.compare(0, 11, "minecraft:s") == 0 && isdigit(n[11])
               ? std::stoi(n.substr(11))
               : -1;
}

int SharedBlockId(const char *name, int32_t length, int32_t dataVersion)
{
    const int n = StateNumber(name, length);
    if (n < 0)
        return TestBlockId(name, length, dataVersion);
    // N 5 gives 1 + 5 % 3 = 3, N 107 gives 4096 + 107 % 7 = 4098, and N 200 gives 256, whose low
    // byte is 0.
    return n < 100 ? 1 + n % 3 : n < 200 ? 4096 + n % 7 : 256 * (n - 199);
}

// 14 names for N below 40, one of its own for each N from 40 on.
const char *SharedDisplayName(const char *name, int32_t length)
{
    // Static, because the callers keep the bare pointers after the return. N must stay below 300.
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 300; i++)
            names.push_back("Name " + std::to_string(i));
        return names;
    }();
    const int n = StateNumber(name, length);
    if (n < 0)
        return nullptr;
    // N 3 and N 17 both give "Name 3" although their ids are 1 and 3, so names and ids do not
    // repeat in step.
    return kNames[size_t(n < 40 ? n % 14 : n)].c_str();
}

PaletteBlock SharedBlock(const char *name, int32_t length, int32_t dataVersion)
{
    return PaletteBlock{SharedBlockId(name, length, dataVersion), SharedDisplayName(name, length)};
}

std::vector<int> Range(int first, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; i++)
        v.push_back(first + i);
    return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A record keeps a section's names per block and the high bytes of its ids as a table and
// nibbles where 16 distinct ones suffice, else a byte per block, and the high bytes as one per
// low byte where each low byte has one; in every form each block reads back its palette
// entry's id and name, and a block whose id has a low byte of 0 is a column's top for its
// biome.
TEST(PaletteScratch, NamesAndHighBytesReadBackInEitherForm)
{
    enum { NONE, NIBBLES, WHOLE, KEYED };
    struct Case {
        const char *what;
        std::vector<int> states; // N of each palette entry "minecraft:sN"
        int names, high;
    };
    // High bytes are keyed only while no low byte has two of them. N 100 to 106 give ids 4096 to
    // 4102, one high byte for each low byte. Adding N 0 to 5 brings ids 1 to 3, whose low bytes
    // then occur with both 0 and 16, so nibbles are needed.
    const Case kCases[] = {
        {"12 states of four bits, shared ids", Range(0, 12), NIBBLES, NONE},
        {"20 states, 14 names", Range(0, 20), NIBBLES, NONE},
        {"20 states, 20 names", Range(40, 20), WHOLE, NONE},
        {"later blocks among shared ids", Join(Range(0, 6), Range(100, 10)), NIBBLES, NIBBLES},
        {"19 high bytes, 22 names", Join(Range(0, 4), Range(200, 18)), WHOLE, WHOLE},
        {"only ids with a low byte of 0", Range(200, 3), NONE, NIBBLES},
        {"one high byte to each low byte", Range(100, 7), NONE, KEYED},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Chunk chunk;
        Section s;
        s.y = 0;
        for (int n : c.states)
            s.palette.push_back({"minecraft:s" + std::to_string(n), {}});
        s.indices.resize(4096);
        // 7 shares no factor with most of these palette sizes, so the blocks step through every
        // entry. With 7 states i * 7 drops out and each layer holds one state, the top layer entry
        // 15 % 7 = 1.
        for (int i = 0; i < 4096; i++)
            s.indices[size_t(i)] = uint16_t((i * 7 + i / 256) % int(c.states.size()));
        s.biomes = {"minecraft:desert"};
        // The stone section below has no biomes. A column whose top was missed in section 0 would
        // therefore not get desert.
        chunk.sections = {Filled(-1, {{"minecraft:stone", {}}}, 0), s};
        const Bytes nbt = palette_fixture::ChunkNbt(chunk);
        auto walked = std::make_unique<PaletteChunk>();
        int32_t cursor = 0;
        ASSERT_EQ(ReadPaletteChunk(NbtMemoryReader(nbt.data(), int32_t(nbt.size()), &cursor),
                                   walked.get()),
                  PALETTE_CHUNK_READ);
        auto scratch = std::make_unique<ChunkScratch>();
        memset(scratch.get(), 0x5a, sizeof(ChunkScratch));
        PaletteChunkToScratch(walked.get(), scratch.get(), SharedBlock, TestBiomeId, true);
        memset(scratch->data, 0, sizeof scratch->data); // as the loader leaves them
        ChunkData *record = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
        ASSERT_NE(record, nullptr);
        PoolSlab *fill = nullptr;
        ASSERT_TRUE(StoreChunk(scratch.get(), record, &fill));
        // The record's pools stay in use after this thread has left the slab, and the checks below
        // read from them until FreeChunk.
        LeaveFillSlab(&fill);
        const int at = 4; // section 0 of a chunk from y -64
        // Each mask has one bit per section. A whole or keyed form sets its own bit as well as the
        // general one, so the general bit alone means nibbles.
        EXPECT_EQ(record->namePlanes >> at & 1, uint32_t(c.names != NONE));
        EXPECT_EQ(record->wholeNamePlanes >> at & 1, uint32_t(c.names == WHOLE));
        EXPECT_EQ(record->widePlanes >> at & 1, uint32_t(c.high != NONE));
        EXPECT_EQ(record->wholeHighPlanes >> at & 1, uint32_t(c.high == WHOLE));
        EXPECT_EQ(record->keyedHighPlanes >> at & 1, uint32_t(c.high == KEYED));
        for (int i = 0; i < 4096; i++) {
            const std::string state =
                "minecraft:s" + std::to_string(c.states[s.indices[size_t(i)]]);
            const int index = at * 4096 + i;
            const int id = SharedBlockId(state.c_str(), int32_t(state.size()), 0);
            ASSERT_EQ(ChunkBlock(record, index), id) << i;
            if (id < NARROW_ID_LIMIT) { // a higher id is named by its row
                ASSERT_STREQ(record->blockNames[ChunkNameIndex(record, index)],
                             SharedDisplayName(state.c_str(), int32_t(state.size())))
                    << i;
            }
        }
        for (int column = 0; column < CHUNK_COLUMN_COUNT; column++)
            ASSERT_EQ(record->biomes[column], 2) << "the top is in the desert section, " << column;
        FreeChunk(record);
    }
}
