// The walk of palette-era chunk NBT (1.13 to 1.17 Level layout, 1.18 on root layout), the
// index unpacking under it and the rule for finished chunks, on chunks written in code.
#include "world/chunk_status.h"
#include "world/palette_chunk.h"
#include "world/palette_indices.h"

#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using fixture::Bytes;
using palette_fixture::Chunk;
using palette_fixture::PackIndices;
using palette_fixture::Section;
using palette_fixture::State;

namespace
{

// Big-endian bytes of longs, as NBT holds them.
Bytes LongBytes(const std::vector<int64_t> &longs)
{
    // The highest byte goes first. The cast to unsigned makes the shift bring in zeros for
    // negative longs.
    Bytes out;
    for (int64_t v : longs)
        for (int k = 7; k >= 0; k--)
            out.push_back(uint8_t(uint64_t(v) >> (k * 8)));
    return out;
}

// Gives the same numbers in every run for the same seed. The remainder is taken by hand because
// the standard distributions may differ between libraries. A limit of 65536 still fits, since the
// largest value is then 65535.
std::vector<uint16_t> RandomIndices(size_t count, int32_t limit, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint16_t> out(count);
    for (uint16_t &v : out)
        v = uint16_t(random() % uint32_t(limit));
    return out;
}

TEST(PaletteIndices, WidthsFollowThePaletteSize)
{
    // Block indices have at least 4 bits, then as many as the palette needs: 16 entries fit in 4
    // bits and 17 need 5. Biomes have no such minimum, and one entry takes 0 bits. As 0 is a real
    // width there, a biome palette that does not fit gives -1, while for block states 0 says so.
    const struct {
        int32_t n;
        int states, biomes;
    } kCases[] = {
        {1, 4, 0},  {2, 4, 1},   {3, 4, 2},      {16, 4, 4},     {17, 5, 5},    {33, 6, 6},
        {64, 6, 6}, {65, 7, -1}, {4096, 12, -1}, {4097, 13, -1}, {8193, 0, -1}, {0, 0, -1},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(BlockStateBits(c.n), c.states) << c.n;
        EXPECT_EQ(BiomeBits(c.n), c.biomes) << c.n;
    }
}

TEST(PaletteIndices, UnpackWhatThePackingRulesWrite)
{
    for (int bits = 1; bits <= 16; bits++) {
        for (bool spanning : {true, false}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, spanning " << spanning);
            // The narrow widths occur only with biomes, which have 64 cells in a section; blocks
            // have 4096.
            const int32_t count = bits < 4 ? 64 : 4096;
            // The limit covers all values of the width, up to 65535 at 16 bits.
            const std::vector<uint16_t> indices =
                RandomIndices(size_t(count), 1 << bits, 7u * bits);
            const std::vector<int64_t> packed = PackIndices(indices, bits, spanning);
            const Bytes bytes = LongBytes(packed);
            ASSERT_EQ(PackedLongCount(count, bits, spanning), int32_t(packed.size()));
            // Filled with ones, so that an index that was not written stands out at all widths
            // below 16.
            std::vector<uint16_t> out(size_t(count), 0xffff);
            uint16_t highest = 0xffff;
            ASSERT_TRUE(UnpackIndices(bytes.data(), int32_t(packed.size()), bits, spanning, count,
                                      out.data(), &highest));
            EXPECT_EQ(out, indices);
            EXPECT_EQ(highest, *std::max_element(indices.begin(), indices.end()));
            // A length one long short or one long over is damaged data.
            EXPECT_FALSE(UnpackIndices(bytes.data(), int32_t(packed.size()) - 1, bits, spanning,
                                       count, out.data()));
            EXPECT_FALSE(UnpackIndices(bytes.data(), int32_t(packed.size()) + 1, bits, spanning,
                                       count, out.data()));
        }
    }
    // Where the two packings part: 4096 indices of 5 bits take 320 longs spanning, 342 not.
    EXPECT_EQ(PackedLongCount(4096, 5, true), 320);
    // Spanning, 4096 * 5 is 20480 bits, exactly 320 longs. Otherwise a long holds 12 whole indices
    // and leaves 4 bits unused, and 4096 / 12 rounds up to 342.
    EXPECT_EQ(PackedLongCount(4096, 5, false), 342);
    EXPECT_EQ(PackedLongCount(4096, 13, false), 1024); // 4 indices a long, 12 bits left over
}

// Palettes that fit one shuffle register and palettes that do not, at lengths that end
// inside a run of sixteen and of eight.
TEST(PaletteIndices, MapGivesEachIndexItsTableEntry)
{
    // The count 4093 ends 13 into a run of sixteen, 37 is two runs and 5 more, and 7 does not fill
    // even a run of eight.
    for (int32_t size : {1, 5, 16, 17, 300})
        for (int32_t count : {4096, 4093, 37, 7}) {
            SCOPED_TRACE(testing::Message() << size << " entries, " << count << " indices");
            const std::vector<uint16_t> indices =
                RandomIndices(size_t(count), size, uint32_t(size * 31 + count));
            std::vector<uint8_t> table(static_cast<size_t>(size));
            // As 37 is odd, the first 256 entries all differ, so within them a wrong index can't
            // give the right byte.
            for (int32_t e = 0; e < size; e++)
                table[size_t(e)] = uint8_t(e * 37 + 11);
            // One byte longer than needed: the last one must keep its value.
            std::vector<uint8_t> out(size_t(count) + 1, 0xEE);
            MapIndices(indices.data(), count, table.data(), size, out.data());
            for (int32_t i = 0; i < count; i++)
                ASSERT_EQ(out[size_t(i)], table[indices[size_t(i)]]) << i;
            EXPECT_EQ(out[size_t(count)], 0xEE); // nothing written past the end
        }
}

// Four-bit indices used where they lie give what unpacking them and mapping them gives,
// one byte per block and as nibble pairs, for palettes that do and do not use all 16.
TEST(PaletteIndices, FourBitIndicesMapInPlaceAsUnpacked)
{
    // Two sizes leave part of the 16 possible values unused and one uses them all.
    for (int size : {2, 9, 16}) {
        SCOPED_TRACE(testing::Message() << size << " entries");
        const std::vector<uint16_t> indices = RandomIndices(4096, size, uint32_t(size * 13));
        const Bytes bytes = LongBytes(PackIndices(indices, 4, false));
        // Sixteen indices fill a long with no bits left over, so 4096 of them take 256 longs. At
        // this width both packings are the same.
        ASSERT_EQ(bytes.size(), size_t(NIBBLE_INDEX_LONGS) * 8);
        EXPECT_EQ(HighestNibbleIndex(bytes.data()),
                  *std::max_element(indices.begin(), indices.end()));
        uint8_t table[16] = {};
        for (int e = 0; e < size; e++)
            table[e] = uint8_t(e * 37 + 11);
        uint8_t small[16] = {};
        // Values must stay below 16 to fit a nibble. Since 7 and 16 share no factor, all entries
        // differ.
        for (int e = 0; e < size; e++)
            small[e] = uint8_t((e * 7 + 3) % 16);
        std::vector<uint8_t> bytesOut(4096), nibblesOut(2048), expected(4096), expectedPairs(2048);
        MapNibbleIndices(bytes.data(), table, bytesOut.data());
        MapNibbleIndicesToNibbles(bytes.data(), small, nibblesOut.data());
        for (int i = 0; i < 4096; i++) {
            ASSERT_EQ(NibbleIndexAt(bytes.data(), i), indices[size_t(i)]) << i;
            ASSERT_EQ(bytesOut[size_t(i)], table[indices[size_t(i)]]) << i;
            expected[size_t(i)] = small[indices[size_t(i)]];
            const uint8_t pair = nibblesOut[size_t(i / 2)];
            // The even block of a pair has the low half of the byte and the odd one the high half.
            ASSERT_EQ(i % 2 == 0 ? pair & 15 : pair >> 4, small[indices[size_t(i)]]) << i;
        }
        // Packing the values mapped one by one must give the same bytes as mapping straight to
        // nibbles.
        PackNibbles(expected.data(), expectedPairs.data());
        EXPECT_EQ(expectedPairs, nibblesOut);
    }
}

TEST(PaletteIndices, AnIndexSpanningTwoLongsTakesTheLowBitsOfTheSecond)
{
    // Index 12 of 5 bits starts at bit 60: its low 4 bits end long 0, its top bit starts long 1.
    const Bytes bytes = LongBytes({int64_t(uint64_t(0xB) << 60), 1});
    uint16_t out[13];
    // Thirteen indices of 5 bits take 65 bits, so one bit makes the second long necessary.
    ASSERT_TRUE(UnpackIndices(bytes.data(), 2, 5, true, 13, out));
    // The low four bits are 0xB and the bit from the second long is worth 16, together 0x1B.
    EXPECT_EQ(out[12], 0x1B);
    // Index 11 takes bits 55 to 59, right below, and must not pick up any of its neighbour's bits.
    EXPECT_EQ(out[11], 0);
}

TEST(ChunkStatus, OnlyTheFinishedStatusesOfEachVersion)
{
    const struct {
        const char *status;
        int finished;
    } kCases[] = {
        {"full", 1},      {"minecraft:full", 1},
        {"fullchunk", 1}, {"postprocessed", 1},
        {"carved", 0},    {"liquid_carved", 0},
        {"decorated", 0}, {"minecraft:initialize_light", 0},
        {"Full", 0},      {"ful", 0},
        {"full ", 0},     {"", 0},
    };
    // The length is passed along, so a status with a letter missing or a space added has to be
    // told apart from full by its whole length.
    for (const auto &c : kCases)
        EXPECT_EQ(ChunkStatusFinished(c.status, int32_t(strlen(c.status))), c.finished) << c.status;
}

// The outcome of a walk together with what it needs to stay readable.
struct Walked {
    // On the heap, so the chunk keeps its address when the Walked is returned.
    std::unique_ptr<PaletteChunk> chunk = std::make_unique<PaletteChunk>();
    int result = -1;
    // The walk reads these bytes, so they are kept with the chunk in case it points into them.
    Bytes nbt;
};

// Walks a chunk's NBT. The optional at holds the x and z of the slot the chunk should be in; with
// null its position is not checked.
Walked Walk(const Bytes &nbt, const int32_t *at = nullptr)
{
    Walked w;
    // Copied before reading, because callers pass temporaries that are gone after the call. The
    // cursor may be local, since the reader is not used again.
    w.nbt = nbt;
    int32_t cursor = 0;
    w.result = ReadPaletteChunk(NbtMemoryReader(w.nbt.data(), int32_t(w.nbt.size()), &cursor),
                                w.chunk.get(), at);
    return w;
}

// Names lie in one shared text, found by offset and length, so they can't be read as strings that
// end in a zero.
std::string NameOf(const PaletteChunk &chunk, int32_t index)
{
    const PaletteName &n = chunk.names[index];
    return std::string(chunk.text + n.offset, size_t(n.length));
}

// A section's indices count from its own first name, so stateFirst must be added to reach the list
// shared by all sections. Without a palette there is no index to look up.
std::string StateAt(const PaletteChunk &chunk, const PaletteSection &s, int block)
{
    if (s.stateCount == 0)
        return "(none)";
    return NameOf(chunk, s.stateFirst + PaletteStateIndex(s, block));
}

// Looks a section up by its Y, since its place in the array says nothing about its height. Gives
// null if the chunk kept none there.
const PaletteSection *SectionAt(const PaletteChunk &chunk, int y)
{
    for (int32_t i = 0; i < chunk.sectionCount; i++)
        if (chunk.sections[i].y == y)
            return &chunk.sections[i];
    return nullptr;
}

// Each name holds its number, so a block decoded to the wrong index gets a different name.
std::vector<State> NumberedStates(size_t n)
{
    std::vector<State> states;
    for (size_t i = 0; i < n; i++)
        states.push_back({"minecraft:s" + std::to_string(i), {}});
    return states;
}

// Each width of the game's packing in both layouts, spanning (Level layout before
// DataVersion 2527) and not (from 2527 on, and always in the root layout).
TEST(PaletteChunkWalk, EveryWidthAndPackingDecodesToThePaletteNames)
{
    // The versions 2526 and 2527 stand on either side of the change of packing.
    const struct {
        bool root;
        int dataVersion;
    } kLayouts[] = {{false, 1631}, {false, 2526}, {false, 2527}, {false, 2730}, {true, 2975}};
    for (const auto &layout : kLayouts) {
        // These sizes need 4, 5, 6 and 13 bits. 4097 is more than a section has blocks, and is
        // there only to reach 13. At 4 bits the packings agree; the other widths would come out
        // wrong if the wrong one were used.
        for (size_t paletteSize : {16u, 17u, 33u, 4097u}) {
            SCOPED_TRACE(testing::Message()
                         << "DataVersion " << layout.dataVersion << ", palette " << paletteSize);
            Chunk chunk;
            chunk.root = layout.root;
            chunk.dataVersion = layout.dataVersion;
            Section s;
            s.y = 3;
            s.palette = NumberedStates(paletteSize);
            s.indices = RandomIndices(4096, int32_t(paletteSize), uint32_t(paletteSize));
            chunk.sections.push_back(s);
            const Walked w = Walk(palette_fixture::ChunkNbt(chunk));
            ASSERT_EQ(w.result, PALETTE_CHUNK_READ);
            EXPECT_EQ(w.chunk->format, layout.root ? PALETTE_FORMAT_ROOT : PALETTE_FORMAT_LEVEL);
            ASSERT_EQ(w.chunk->sectionCount, 1);
            const PaletteSection &got = w.chunk->sections[0];
            EXPECT_EQ(got.y, 3);
            ASSERT_EQ(got.stateCount, int32_t(paletteSize));
            for (int b = 0; b < 4096; b++)
                ASSERT_EQ(StateAt(*w.chunk, got, b), s.palette[s.indices[size_t(b)]].name) << b;
        }
    }
}

TEST(PaletteChunkWalk, RootLayoutSectionsBelowZeroOneEntryPalettesAndBiomes)
{
    Chunk chunk; // DataVersion 3955, yPos -4
    Section deep;
    deep.y = -4;
    deep.palette = {{"minecraft:deepslate", {{"axis", "y"}}}}; // one entry: no data
    deep.biomes = {"minecraft:deep_dark"};                     // one entry: no data
    deep.blockLight = Bytes(2048, 0x21);
    Section mixed;
    mixed.y = -1;
    mixed.palette = {
        {"minecraft:stone", {}},
        {"minecraft:oak_stairs", {{"waterlogged", "false"}, {"facing", "east"}, {"half", "top"}}}};
    mixed.indices = std::vector<uint16_t>(4096, 0);
    // The order is y, then z, then x: 3840 + 32 + 9 is block 3881.
    mixed.indices[15 * 256 + 2 * 16 + 9] = 1; // x 9, y 15 of the section, z 2
    mixed.biomes = {"minecraft:plains", "minecraft:river", "minecraft:forest"};
    mixed.biomeIndices = std::vector<uint8_t>(64, 0);
    // Biomes have a cell for every 4 blocks each way, so the factors are 16 and 4, and this is
    // cell 50.
    mixed.biomeIndices[3 * 16 + 0 * 4 + 2] = 2; // cell x 2, y 3, z 0
    mixed.biomeIndices[63] = 1;
    Section lightOnly;
    lightOnly.y = -5; // below the world, as one server writes
    lightOnly.blockLight = Bytes(2048, 0);
    Section onlyY;
    onlyY.y = 20;
    chunk.sections = {lightOnly, deep, mixed, onlyY};

    const Walked w = Walk(palette_fixture::ChunkNbt(chunk));
    ASSERT_EQ(w.result, PALETTE_CHUNK_READ);
    const PaletteChunk &c = *w.chunk;
    EXPECT_EQ(c.dataVersion, 3955);
    EXPECT_TRUE(c.hasYPos);
    EXPECT_EQ(c.yPos, -4);
    EXPECT_EQ(c.sectionCount, 3) << "a section of only a Y is not kept";
    EXPECT_EQ(SectionAt(c, 20), nullptr);

    const PaletteSection *d = SectionAt(c, -4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(StateAt(c, *d, 0), "minecraft:deepslate[axis=y]");
    // Without data each block takes entry 0, the last one as well as the first.
    EXPECT_EQ(StateAt(c, *d, 4095), "minecraft:deepslate[axis=y]");
    ASSERT_EQ(d->biomeCount, 1);
    EXPECT_EQ(NameOf(c, d->biomeFirst + d->biomes[37]), "minecraft:deep_dark");
    ASSERT_NE(d->blockLight, nullptr);
    EXPECT_EQ(d->blockLight[2047], 0x21);

    const PaletteSection *m = SectionAt(c, -1);
    ASSERT_NE(m, nullptr);
    // The properties come out sorted by name, although the chunk lists waterlogged first. The same
    // state thus gives the same text whatever the order in the file.
    EXPECT_EQ(StateAt(c, *m, 15 * 256 + 2 * 16 + 9),
              "minecraft:oak_stairs[facing=east,half=top,waterlogged=false]");
    // The next block on the x axis is still stone, so the index was not smeared or shifted.
    EXPECT_EQ(StateAt(c, *m, 15 * 256 + 2 * 16 + 8), "minecraft:stone");
    EXPECT_EQ(NameOf(c, m->biomeFirst + m->biomes[3 * 16 + 2]), "minecraft:forest");
    EXPECT_EQ(NameOf(c, m->biomeFirst + m->biomes[63]), "minecraft:river");
    EXPECT_EQ(NameOf(c, m->biomeFirst + m->biomes[0]), "minecraft:plains");
    // Null says that the section has no block light array, unlike one full of zeros.
    EXPECT_EQ(m->blockLight, nullptr);

    const PaletteSection *l = SectionAt(c, -5);
    ASSERT_NE(l, nullptr);
    // A section with light but no blocks is kept. Its light is all zero, so it is the presence of
    // the array that counts.
    EXPECT_EQ(l->stateCount, 0);
    EXPECT_NE(l->blockLight, nullptr);
}

TEST(PaletteChunkWalk, LevelLayoutReadsNumericBiomesAndATagOrderOfItsOwn)
{
    // If DataVersion comes after Level, the sections are met before their packing is known, yet
    // the result must be the same.
    for (bool after : {true, false}) {
        // 256 is one biome for each column of the chunk, 1024 one for each cell of 4 blocks in 16
        // sections.
        for (size_t biomes : {256u, 1024u}) {
            Chunk chunk;
            chunk.root = false;
            chunk.dataVersion = 1976; // spanning, whether DataVersion comes before Level or after
            chunk.dataVersionAfterLevel = after;
            chunk.status = "full";
            for (size_t i = 0; i < biomes; i++)
                chunk.biomeIds.push_back(int32_t(i % 170));
            Section s;
            s.y = 0;
            // With 17 states an index has 5 bits, so taking the wrong packing would show.
            s.palette = NumberedStates(17);
            s.indices = RandomIndices(4096, 17, 3);
            chunk.sections.push_back(s);
            const Walked w = Walk(palette_fixture::ChunkNbt(chunk));
            ASSERT_EQ(w.result, PALETTE_CHUNK_READ);
            EXPECT_EQ(w.chunk->biomeIdCount, int32_t(biomes));
            // The last id shows that the whole array was read: 255 % 170 is 85 and 1023 % 170 is
            // 3.
            EXPECT_EQ(w.chunk->biomeIds[biomes - 1], int32_t((biomes - 1) % 170));
            EXPECT_FALSE(w.chunk->hasYPos);
            EXPECT_EQ(StateAt(*w.chunk, w.chunk->sections[0], 4095),
                      s.palette[s.indices[4095]].name);
        }
    }
}

TEST(PaletteChunkWalk, UnfinishedAndNumericChunksAreToldApart)
{
    // A DataVersion of 0 and an empty status stand for a chunk without that tag. Numeric is a
    // result of its own, so older chunks are not taken for damaged ones.
    const struct {
        const char *what;
        bool root;
        int dataVersion;
        const char *status;
        int result;
    } kCases[] = {
        {"1.18 chunk still at its structures", true, 2975, "structure_starts",
         PALETTE_CHUNK_UNFINISHED},
        {"1.20 chunk waiting for light", true, 3839, "minecraft:initialize_light",
         PALETTE_CHUNK_UNFINISHED},
        {"1.18 chunk without a status", true, 2975, "", PALETTE_CHUNK_UNFINISHED},
        {"1.13 chunk carved", false, 1631, "carved", PALETTE_CHUNK_UNFINISHED},
        {"1.13 chunk post-processed", false, 1631, "postprocessed", PALETTE_CHUNK_READ},
        {"1.12 chunk", false, 1343, "", PALETTE_CHUNK_NUMERIC},
        {"1.8 chunk without a DataVersion", false, 0, "", PALETTE_CHUNK_NUMERIC},
        {"root without DataVersion or Level", true, 0, "full", PALETTE_CHUNK_UNFIT},
    };
    for (const auto &c : kCases) {
        Chunk chunk;
        chunk.root = c.root;
        chunk.dataVersion = c.dataVersion;
        chunk.status = c.status;
        // The chunks have no sections, so only the layout, the version and the status can decide
        // the result.
        EXPECT_EQ(Walk(palette_fixture::ChunkNbt(chunk)).result, c.result) << c.what;
    }
}

TEST(PaletteChunkWalk, DamagedChunksFailWhole)
{
    // Twenty states take 5 bits, which can hold up to 31. An index of 20 therefore fits the width
    // and only a check against the palette finds it.
    Section good;
    good.y = 1;
    good.palette = NumberedStates(20);
    good.indices = RandomIndices(4096, 20, 9);
    // Each case changes one thing in a copy of the good section. The lambdas capture nothing, so
    // they convert to plain function pointers.
    const struct {
        const char *what;
        bool root;
        void (*damage)(Section &);
    } kCases[] = {
        {"data one long short", true, [](Section &s) { s.extraLongs = -1; }},
        {"data one long over", true, [](Section &s) { s.extraLongs = 1; }},
        {"Level data one long short", false, [](Section &s) { s.extraLongs = -1; }},
        {"an index past the palette", true, [](Section &s) { s.indices[77] = 20; }},
        {"Level one-state section with an index of 1", false,
         [](Section &s) {
             // The data stays although one state needs none, and its last index points past the
             // only entry.
             s.palette.resize(1);
             s.indices.assign(4096, 0);
             s.indices[4095] = 1;
         }},
        {"palette of 2 without data", true, [](Section &s) { s.indices.clear(); }},
        {"indices wider than the palette's", true, [](Section &s) { s.bits = 6; }},
        {"biome index past its palette", true,
         [](Section &s) {
             s.biomes = {"minecraft:plains", "minecraft:river", "minecraft:forest"};
             // Three biomes take 2 bits, so 3 can be stored but names no entry.
             s.biomeIndices = std::vector<uint8_t>(64, 3);
         }},
        {"biome palette of 2 without data", true,
         [](Section &s) {
             s.biomes = {"minecraft:plains", "minecraft:river"};
         }},
        {"block light of 2047 bytes", true, [](Section &s) { s.blockLight = Bytes(2047, 0); }},
    };
    for (const auto &c : kCases) {
        Chunk chunk;
        chunk.root = c.root;
        // Both versions are past 2526, so the indices do not span longs in either layout.
        chunk.dataVersion = c.root ? 3955 : 2566;
        Section s = good;
        c.damage(s);
        chunk.sections = {s};
        EXPECT_EQ(Walk(palette_fixture::ChunkNbt(chunk)).result, PALETTE_CHUNK_UNFIT) << c.what;
    }

    Chunk whole;
    whole.sections = {good};
    const Bytes nbt = palette_fixture::ChunkNbt(whole);
    // Shows that the bytes are sound before they are cut, so the failures below come from the cut.
    ASSERT_EQ(Walk(nbt).result, PALETTE_CHUNK_READ);
    // Losing one byte takes only the last end tag, with all sections still whole, and even that
    // must fail.
    for (size_t cut : {nbt.size() - 1, nbt.size() / 2, size_t(40)})
        EXPECT_EQ(Walk(Bytes(nbt.begin(), nbt.begin() + long(cut))).result, PALETTE_CHUNK_UNFIT)
            << "cut to " << cut;

    Chunk many;
    // From -16 to 16 makes 33 sections, each of them good by itself, so only their number can be
    // the reason for the failure.
    for (int y = -16; y < 17; y++) {
        Section s = good;
        s.y = y;
        many.sections.push_back(s);
    }
    EXPECT_EQ(Walk(palette_fixture::ChunkNbt(many)).result, PALETTE_CHUNK_UNFIT)
        << "33 sections, more than any world holds";
}

TEST(PaletteChunkWalk, AChunkNamingAnotherSlotIsUnfitWhereTheSlotIsGiven)
{
    for (bool root : {true, false}) {
        Chunk chunk;
        chunk.root = root;
        chunk.dataVersion = root ? 3955 : 2730;
        chunk.x = -3;
        chunk.z = 40;
        const Bytes nbt = palette_fixture::ChunkNbt(chunk);
        // The wrong slots are each off by one on a single axis, so x and z must both be compared.
        const int32_t here[2] = {-3, 40}, west[2] = {-4, 40}, north[2] = {-3, 39};
        EXPECT_EQ(Walk(nbt, here).result, PALETTE_CHUNK_READ) << root;
        EXPECT_EQ(Walk(nbt, west).result, PALETTE_CHUNK_UNFIT) << root;
        EXPECT_EQ(Walk(nbt, north).result, PALETTE_CHUNK_UNFIT) << root;
        EXPECT_EQ(Walk(nbt).result, PALETTE_CHUNK_READ) << root;
    }
}

TEST(PaletteChunkWalk, ASectionGivenTwiceKeepsTheLaterOne)
{
    Chunk chunk;
    Section first;
    first.y = 2;
    first.palette = {{"minecraft:dirt", {}}};
    // The copy has the same Y, and only the palette differs.
    Section second = first;
    second.palette = {{"minecraft:sand", {}}};
    chunk.sections = {first, second};
    const Walked w = Walk(palette_fixture::ChunkNbt(chunk));
    ASSERT_EQ(w.result, PALETTE_CHUNK_READ);
    // The later section takes the place of the earlier one and is not added beside it, so a search
    // by Y has one answer.
    ASSERT_EQ(w.chunk->sectionCount, 1);
    EXPECT_EQ(StateAt(*w.chunk, w.chunk->sections[0], 100), "minecraft:sand");
}

} // namespace
