// The chunk loader on region files written for each case: where a chunk is looked for,
// what it loads for each way the game lays out a chunk, and every way a load fails.
#include "caller_load.h"
#include "library_state.h"
#include "world/region.h"

#include "gelvane.h"
#include "world/chunk_cache.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using fixture::Bytes;
using fixture::ChunkContent;
using fixture::ChunkLayout;
using fixture::Nbt;
using fixture::Region;

// Writes region bytes as dir/region/r.rx.rz.mca, in a fresh dir unless one is given.
std::string WriteRegion(const Bytes &region, int rx = 0, int rz = 0, std::string dir = "")
{
    if (dir.empty())
        dir = fixture::TempDir("gelvane-region");
    const std::string path =
        dir + "/region/r." + std::to_string(rx) + "." + std::to_string(rz) + ".mca";
    // ASSERT_TRUE cannot stand here, because it returns without a value and this function returns
    // a string. A failed write is reported and the caller goes on.
    EXPECT_TRUE(fixture::WriteFile(path, region));
    return dir;
}

// A chunk with blocks, light and biomes in the lowest, a middle and the highest section.
ChunkContent SampleContent()
{
    // The values are chosen to show misplaced data. The two blocks of the top section are its
    // first and its last, indexes 61440 and 65535. Lights 14 and 13 at x 9 and 8 share one byte,
    // so swapped halves are noticed. Biomes step by 7 along x and by 3 along z, so swapped axes
    // are noticed too: (1, 0) holds 7 and (0, 1) holds 3.
    ChunkContent c;
    c.layer(0, 0, 7);
    c.layer(1, 60, 1);
    c.column(3, 5, 61, 63, 2);
    c.set(15, 255, 15, 89);
    c.set(0, 240, 0, 20);
    c.set(9, 130, 4, 50);
    c.light(9, 130, 4, 14);
    c.light(8, 130, 4, 13);
    c.light(15, 255, 15, 15);
    for (int z = 0; z < 16; z++)
        for (int x = 0; x < 16; x++)
            c.biome(x, z, uint8_t((x * 7 + z * 3) % 40));
    return c;
}

// Light byte i of the record, in the layout of the region file's arrays.
uint8_t LightByte(const ChunkData *chunk, int i)
{
    // A section has 2048 light bytes, one for two blocks. Byte 16676, which belongs to the blocks
    // at (8, 130, 4) and (9, 130, 4), is byte 292 of section 8.
    return chunk->lightSections[i / SECTION_LIGHT][i % SECTION_LIGHT];
}

// Compares the whole record, air and darkness included, so anything left over from an earlier
// chunk counts as a difference. The ASSERT on null leaves only this helper, and the calling test
// continues after it.
void ExpectContent(const ChunkData *chunk, const ChunkContent &c)
{
    ASSERT_NE(chunk, nullptr);
    for (int i = 0; i < CHUNK_BLOCK_COUNT; i++)
        if (ChunkBlock(chunk, i) != c.blocks[size_t(i)]) {
            // One report is enough: a misplaced section would otherwise print thousands of lines.
            ADD_FAILURE() << "block " << i << " is " << int(ChunkBlock(chunk, i)) << ", not "
                          << int(c.blocks[size_t(i)]);
            break;
        }
    for (int i = 0; i < CHUNK_BLOCK_COUNT / 2; i++)
        if (LightByte(chunk, i) != c.blockLight[size_t(i)]) {
            ADD_FAILURE() << "light byte " << i << " is " << int(LightByte(chunk, i));
            break;
        }
    EXPECT_EQ(memcmp(chunk->biomes, c.biomes.data(), sizeof chunk->biomes), 0);
    // A record that comes from the loader has renderDepth -1, also when it was used for another
    // chunk before.
    EXPECT_EQ(chunk->renderDepth, -1);
}

// Loads chunk (x, z) of dir and hands the record back to the cache's spare slot.
struct Loaded {
    // Null after a failed load, so tests check it or pass it to ExpectContent, which does.
    ChunkData *chunk;
    explicit Loaded(const std::string &dir, int32_t x = 0, int32_t z = 0)
        : chunk(LoadOnCaller(dir.c_str(), x, z))
    {
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early. It is called
    // with null too when the load failed.
    ~Loaded() { DiscardChunk(chunk); }
    // A copy would hand the same record back twice.
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;
};

TEST(LoadChunk, FindsEachChunkInItsRegionFileAndEntry)
{
    // The file and the entry are written out by hand rather than computed, so the test does not
    // repeat the loader's own arithmetic.
    struct Where {
        int32_t x, z;
        int rx, rz;
        int entry;
    };
    // A region coordinate is the chunk coordinate divided by 32 and rounded down, and the entry is
    // (z & 31) * 32 + (x & 31). For (32, -33) that is region (1, -2), as -33 is -2 * 32 + 31, and
    // entry 31 * 32 + 0 = 992. The last row holds the ends of the int32_t range, where a step
    // through a wider or narrower type would show.
    const Where cases[] = {
        {0, 0, 0, 0, 0},
        {31, 0, 0, 0, 31},
        {0, 31, 0, 0, 992},
        {-1, -1, -1, -1, 1023},
        {32, -33, 1, -2, 992},
        {-33, 64, -2, 2, 31},
        {INT32_MIN, INT32_MAX, -67108864, 67108863, 992},
    };
    for (const Where &w : cases) {
        SCOPED_TRACE(testing::Message() << "chunk " << w.x << ", " << w.z);
        ChunkContent c = SampleContent();
        // Puts a block into the sample that depends on the entry: 992 gives 193 and 1023 gives 24.
        // The remainder keeps the id between 1 and 200, so it is never air and fits a byte.
        c.set(1, 100, 1, uint8_t(w.entry % 200 + 1));
        Region region;
        // The region gets the place within the file, 0 to 31 on both axes, while the NBT names the
        // chunk by its world coordinates.
        region.put(w.entry % 32, w.entry / 32, fixture::ChunkNbt(w.x, w.z, c));
        const std::string dir = WriteRegion(region.build(), w.rx, w.rz);
        {
            // The inner scope hands this record back before the neighbour is asked for.
            Loaded loaded(dir, w.x, w.z);
            ExpectContent(loaded.chunk, c);
        }
        // The neighbours in the same file have empty entries.
        Loaded east(dir, w.x == INT32_MAX ? w.x - 1 : w.x ^ 1, w.z);
        // Flipping the lowest bit of x gives a neighbour that cannot leave the region: 31 pairs
        // with 30, -1 with -2 and 32 with 33. It may lie to the west as well.
        EXPECT_EQ(east.chunk, nullptr);
    }
}

// A record whose Level names another chunk is read as the chunk of the slot it sits in,
// as the game reads it, unless the chunk it names has a place of its own in the same file:
// then the entry is a stale one of a rewrite and leads to that chunk's record.
TEST(LoadChunk, RecordNamingAnotherChunkLoadsWhereItIsStored)
{
    // namedHasEntry decides whether the chunk that the record names gets a record of its own in
    // the same file.
    struct Case {
        const char *what;
        int32_t namedX, namedZ;
        bool namedHasEntry;
        bool loads;
    };
    // Chunk (32, 0) belongs to region (1, 0), so this file cannot hold it. Chunk (5, 3) belongs
    // here, at entry 3 * 32 + 5 = 101, and only the last case fills that entry.
    const Case cases[] = {
        {"a chunk of another region file", 32, 0, false, true},
        {"a chunk of this file without an entry", 5, 3, false, true},
        {"a chunk of this file with an entry of its own", 5, 3, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChunkContent content = SampleContent();
        Region region;
        // Stored in the slot of (0, 0) under another chunk's name.
        region.put(0, 0, fixture::ChunkNbt(c.namedX, c.namedZ, content));
        if (c.namedHasEntry)
            region.put(c.namedX, c.namedZ, fixture::ChunkNbt(c.namedX, c.namedZ, SampleContent()));
        const std::string dir = WriteRegion(region.build());
        Loaded loaded(dir, 0, 0);
        if (c.loads)
            ExpectContent(loaded.chunk, content);
        else
            EXPECT_EQ(loaded.chunk, nullptr);
    }
}

// NBT gives the members of a compound no fixed order, so the loader may not count on Y coming
// before the arrays it places, or on Biomes coming before Sections.
TEST(LoadChunk, LoadsTheSameContentWhateverTheLayout)
{
    struct LayoutCase {
        const char *what;
        ChunkLayout layout;
    };
    std::vector<LayoutCase> cases = {
        {"Biomes before Sections, Y first", {}},
        {"Sections before Biomes", {.sectionsBeforeBiomes = true}},
        {"Y last in each section", {.yLast = true}},
        {"all 16 sections", {.allSections = true}},
        {"no extra tags", {.extraTags = false}},
        {"Sections before Biomes, Y last, all sections",
         {.sectionsBeforeBiomes = true, .yLast = true, .allSections = true}},
    };
    // Twelve shuffles reach orders that the named cases leave out. The number is the seed, so a
    // failing order can be built again.
    for (uint32_t seed = 1; seed <= 12; seed++)
        cases.push_back({"members shuffled", {.orderSeed = seed}});
    const ChunkContent c = SampleContent();
    for (const LayoutCase &lc : cases) {
        // The seed is part of the trace because the shuffled cases all share one name.
        SCOPED_TRACE(testing::Message() << lc.what << " " << lc.layout.orderSeed);
        const std::string dir =
            WriteRegion(Region().put(3, 4, fixture::ChunkNbt(3, 4, c, lc.layout)).build());
        Loaded loaded(dir, 3, 4);
        ExpectContent(loaded.chunk, c);
    }
}

TEST(LoadChunk, EmptySectionsListIsAnEmptyChunkOverWhateverTheRecordHeld)
{
    // No blocks and no light, and biomes that follow another pattern than the sample's, so biomes
    // left from the full chunk would be seen.
    ChunkContent empty;
    for (int i = 0; i < 256; i++)
        empty.biomes[size_t(i)] = uint8_t(i % 23);
    // An empty list can carry either element type in NBT, and both have to be taken as no
    // sections.
    for (bool ofEnd : {false, true}) {
        SCOPED_TRACE(ofEnd ? "list of TAG_End" : "list of TAG_Compound");
        // The spare still holds a full chunk when the empty one is loaded into it.
        const std::string full =
            WriteRegion(Region().put(0, 0, fixture::ChunkNbt(0, 0, SampleContent())).build());
        // Loaded without the Loaded guard, because the pointer is needed after the record has gone
        // back to the spare slot.
        ChunkData *first = LoadOnCaller(full.c_str(), 0, 0);
        ASSERT_NE(first, nullptr);
        DiscardChunk(first);

        ChunkLayout layout;
        layout.emptyListOfEnd = ofEnd;
        const std::string dir =
            WriteRegion(Region().put(0, 0, fixture::ChunkNbt(0, 0, empty, layout)).build());
        Loaded loaded(dir);
        // The same pointer shows that the record was used again. Only then does the comparison
        // below prove that the load cleared the old blocks and light.
        EXPECT_EQ(loaded.chunk, first);
        ExpectContent(loaded.chunk, empty);
    }
}

TEST(LoadChunk, BiomesOfAnyLengthFillTheColumns)
{
    // 300 is longer than the 256 columns and its tail is dropped. 100 and 1 fill only the first
    // columns, and -5 counts as an array with no bytes.
    for (int length : {256, 300, 100, 1, 0, -5}) {
        SCOPED_TRACE(length);
        // Built anew for each length, since the loop below clears part of its biomes.
        ChunkContent c = SampleContent();
        ChunkLayout layout;
        layout.biomeLength = length;
        const std::string dir =
            WriteRegion(Region().put(0, 0, fixture::ChunkNbt(0, 0, c, layout)).build());
        // Columns past a shorter array's end hold biome 0.
        for (int i = length < 0 ? 0 : length; i < 256; i++)
            c.biomes[size_t(i)] = 0;
        Loaded loaded(dir);
        ExpectContent(loaded.chunk, c);
    }
}

// root { Level { Biomes[256] of 4, Sections: list of count compounds, then sections } }
Bytes ChunkWithSections(int32_t count, const Nbt &sections, uint8_t elementType = TAG_Compound)
{
    // Elements of an NBT list have neither type nor name, so each section is just its members and
    // an End, which the caller supplies. The count is written as given and not checked against the
    // sections, which lets a test state a wrong one.
    return Nbt()
        .Compound("")
        .Compound("Level")
        .ByteArray("Biomes", Bytes(256, 4))
        .List("Sections", elementType, count)
        .raw(sections.bytes())
        .End()
        .End()
        .bytes();
}

// Arrays shorter than a section must change only the bytes they have, and a section without an
// array must leave air or darkness there.
TEST(LoadChunk, SectionArraysFillOnlyTheirOwnSlice)
{
    const Nbt sections = Nbt()
                             // Section 2 twice: the later copy overwrites the first.
                             .Byte("Y", 2)
                             .ByteArray("Blocks", Bytes(4096, 9))
                             .End()
                             .ByteArray("Blocks", Bytes(10, 3))
                             .ByteArray("BlockLight", Bytes(5, 0xFF))
                             .Byte("Y", 2)
                             .End()
                             // Arrays of another type under the names are passed over.
                             .Byte("Y", 4)
                             .IntArray("Blocks", std::vector<int32_t>(1024, 0x01010101))
                             .List("BlockLight", TAG_Byte, 3)
                             .raw(Bytes{1, 2, 3})
                             // An Add array counts without Blocks: even blocks are id 256.
                             .ByteArray("Add", Bytes(2048, 1))
                             .End();
    const std::string dir = WriteRegion(Region().put(0, 0, ChunkWithSections(3, sections)).build());
    Loaded loaded(dir);
    ASSERT_NE(loaded.chunk, nullptr);
    // Section 2 covers blocks 8192 to 12287: the later copy gives the first ten block 3, and the
    // rest keep block 9 of the earlier copy. Section 4 starts at 16384. Each Add byte of 1 holds a
    // 1 for its even block and a 0 for its odd one, and the 1 stands above the eight bits of
    // Blocks, so even blocks are 1 * 256 + 0 = 256.
    for (int i = 0; i < CHUNK_BLOCK_COUNT; i++) {
        const int inSection2 = i - 2 * 4096;
        const int inSection4 = i - 4 * 4096;
        const int expected = inSection2 >= 0 && inSection2 < 10                   ? 3
                             : inSection2 >= 10 && inSection2 < 4096              ? 9
                             : inSection4 >= 0 && inSection4 < 4096 && i % 2 == 0 ? 256
                                                                                  : 0;
        ASSERT_EQ(ChunkBlock(loaded.chunk, i), expected) << i;
    }
    // Section 2 starts at light byte 4096 and has five bytes set. The list named BlockLight in
    // section 4 must leave no trace.
    for (int i = 0; i < CHUNK_BLOCK_COUNT / 2; i++) {
        const int inSection2 = i - 2 * 2048;
        ASSERT_EQ(LightByte(loaded.chunk, i), inSection2 >= 0 && inSection2 < 5 ? 0xFF : 0) << i;
    }
}

TEST(LoadChunk, ChunkThatFillsItsSectorsExactlyLoads)
{
    // A record whose length reaches the last byte of its one sector; bytes after the zlib
    // stream are padding.
    Bytes payload = fixture::ZlibCompress(fixture::ChunkNbt(0, 0, ChunkContent{}));
    // A sector of 4096 bytes less four for the length and one for the compression leaves 4091. A
    // longer stream would be cut by the resize below.
    ASSERT_LT(payload.size(), 4091u);
    payload.resize(4091, 0);
    // The length 4092 is the 4091 bytes and the compression byte. With its own four bytes the
    // record ends at 4096, the last place that one sector allows.
    const std::string dir = WriteRegion(Region().putRaw(0, 0, 4092, 2, payload, 0, 1).build());
    Loaded loaded(dir);
    ExpectContent(loaded.chunk, ChunkContent{});
}

// root { Level { Pad[padding], Biomes, Sections [] } } of exactly size bytes.
Bytes ChunkOfSize(size_t size)
{
    // Pad is a tag the loader has no use for, so its size can vary without changing the chunk.
    auto build = [](int32_t padding) {
        return Nbt()
            .Compound("")
            .Compound("Level")
            .ByteArray("Pad", Bytes(size_t(padding), 0))
            .ByteArray("Biomes", Bytes(256, 1))
            .List("Sections", TAG_Compound, 0)
            .End()
            .End()
            .bytes();
    };
    // The length field of a byte array takes four bytes whatever its value, so each byte of
    // padding adds exactly one to the total. The size asked for must be at least this overhead, or
    // the subtraction wraps around.
    const size_t overhead = build(0).size();
    return build(int32_t(size - overhead));
}

// The default place is (0, 0), which is also where OneChunk stores its chunk.
struct FailCase {
    const char *what;
    Bytes region; // empty: no region file at all
    int32_t x = 0, z = 0;
    bool absent = false; // the file lists no chunk at (x, z); else it lists an unfit one
};

// Copies the first n bytes; n may not exceed the size, or the copy runs past the end.
Bytes Cut(const Bytes &bytes, size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + long(n));
}

// The fault under test lies in the NBT here, so the region around it is well formed.
Bytes OneChunk(const Bytes &nbt)
{
    return Region().put(0, 0, nbt).build();
}

// The members must bring their own closing End, as in ChunkWithSections.
Bytes Section(const Nbt &members)
{
    return ChunkWithSections(1, members);
}

std::vector<FailCase> FailCases()
{
    const Bytes good = fixture::ChunkNbt(0, 0, SampleContent());
    const Bytes zlib = fixture::ZlibCompress(good);
    // The first ten bytes stay intact, so the zlib header is still accepted and the failure comes
    // from the data after it. The xor changes each byte it meets.
    Bytes corrupt = zlib;
    for (size_t i = 10; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x55;
    // With Biomes behind Sections, a cut near the end of the NBT falls into Biomes and not into a
    // section.
    ChunkLayout biomesLast;
    biomesLast.sectionsBeforeBiomes = true;
    const Bytes goodBiomesLast = fixture::ChunkNbt(0, 0, SampleContent(), biomesLast);
    ChunkLayout longBiomesLast = biomesLast;
    // Of 400 biome bytes only 256 are used, so taking 50 bytes off the end spares those that
    // matter. The load still has to fail.
    longBiomesLast.biomeLength = 400;
    const Bytes goodLongBiomesLast = fixture::ChunkNbt(0, 0, SampleContent(), longBiomesLast);
    const Bytes twoSectors = Region().put(0, 0, good).build();

    // Cutting the file to 4095 bytes keeps the first entry whole but takes the last byte of entry
    // 1023, bytes 4092 to 4095. So the first chunk is listed and unreadable, while the last one
    // counts as absent. The length 4093 needs 4 + 4093 = 4097 bytes, one more than its sector. The
    // file that ends inside the chunk keeps 8192 bytes of header and 100 bytes of the record.
    std::vector<FailCase> cases = {
        {"no region file", {}, 0, 0, true},
        {"region file shorter than its header, first entry", Cut(twoSectors, 4095)},
        {"region file shorter than its header, last entry",
         Cut(Region().put(31, 31, good).build(), 4095), 31, 31, true},
        {"location entry of four zero bytes", Region().put(1, 0, good).build(), 0, 0, true},
        {"first sector past the end of the file",
         Region().put(0, 0, good).entry(0, 0, 900u << 8 | 4).build()},
        {"sector count 0", Region().put(0, 0, good).entry(0, 0, 2u << 8).build()},
        {"length 0", Region().putRaw(0, 0, 0, 2, zlib).build()},
        {"length -1", Region().putRaw(0, 0, -1, 2, zlib).build()},
        {"length beyond the sectors the entry counts",
         Region().putRaw(0, 0, 5000, 2, Bytes(6000, 0x78), 0, 1).build()},
        {"length one byte past its only sector",
         Region().putRaw(0, 0, 4093, 2, Bytes(4091, 0), 0, 1).build()},
        {"file ends inside the chunk",
         Bytes(twoSectors.begin(), twoSectors.end() - long(twoSectors.size() - 8192 - 100))},
        {"compression byte 1 over a gzip stream cut short",
         Region().putRaw(0, 0, int32_t(zlib.size() + 1), 1, fixture::GzipCompress(good)).build()},
        {"compression byte 3 over zlib data",
         Region().putRaw(0, 0, int32_t(zlib.size() + 1), 3, zlib).build()},
        {"compression byte 5", Region().putRaw(0, 0, int32_t(zlib.size() + 1), 5, zlib).build()},
        {"compression byte 0", Region().putRaw(0, 0, int32_t(zlib.size() + 1), 0, zlib).build()},
        {"zlib data corrupt",
         Region().putRaw(0, 0, int32_t(corrupt.size() + 1), 2, corrupt).build()},
        {"zlib stream cut short",
         Region().putRaw(0, 0, int32_t(zlib.size() / 2 + 1), 2, zlib).build()},
        {"NBT of 2 MiB and one byte", OneChunk(ChunkOfSize(INFLATE_BUFFER_SIZE + 1))},
        {"no Level", OneChunk(Nbt()
                                  .Compound("")
                                  .Compound("Other")
                                  .ByteArray("Biomes", Bytes(256, 1))
                                  .List("Sections", 10, 0)
                                  .End()
                                  .End()
                                  .bytes())},
        {"Level a list", OneChunk(Nbt().Compound("").List("Level", TAG_Compound, 0).End().bytes())},
        {"no Biomes",
         OneChunk(
             Nbt().Compound("").Compound("Level").List("Sections", 10, 0).End().End().bytes())},
        {"Biomes an int array", OneChunk(Nbt()
                                             .Compound("")
                                             .Compound("Level")
                                             .IntArray("Biomes", std::vector<int32_t>(256, 1))
                                             .List("Sections", 10, 0)
                                             .End()
                                             .End()
                                             .bytes())},
        {"no Sections", OneChunk(Nbt()
                                     .Compound("")
                                     .Compound("Level")
                                     .ByteArray("Biomes", Bytes(256, 1))
                                     .End()
                                     .End()
                                     .bytes())},
        {"Sections a compound", OneChunk(Nbt()
                                             .Compound("")
                                             .Compound("Level")
                                             .ByteArray("Biomes", Bytes(256, 1))
                                             .Compound("Sections")
                                             .End()
                                             .End()
                                             .End()
                                             .bytes())},
        {"Sections a list of byte arrays",
         OneChunk(ChunkWithSections(1, Nbt().be32(1).u8(1), TAG_Byte_Array))},
        {"section count -1", OneChunk(ChunkWithSections(-1, Nbt()))},
        {"section count larger than the sections",
         OneChunk(ChunkWithSections(3, Nbt().Byte("Y", 0).End()))},
        {"section count 2147483647",
         OneChunk(ChunkWithSections(INT32_MAX, Nbt().Byte("Y", 0).End()))},
        {"section without Y", OneChunk(Section(Nbt().ByteArray("Blocks", Bytes(4096, 1)).End()))},
        {"Y a short", OneChunk(Section(Nbt().Short("Y", 1).End()))},
        {"Y inside a nested compound",
         OneChunk(Section(Nbt().Compound("c").Byte("Y", 1).End().End()))},
        {"Y 16", OneChunk(Section(Nbt().Byte("Y", 16).End()))},
        {"Y -1", OneChunk(Section(Nbt().Byte("Y", -1).End()))},
        {"Blocks of 4097 bytes",
         OneChunk(Section(Nbt().Byte("Y", 15).ByteArray("Blocks", Bytes(4097, 1)).End()))},
        {"BlockLight of 2049 bytes",
         OneChunk(Section(Nbt().Byte("Y", 15).ByteArray("BlockLight", Bytes(2049, 1)).End()))},
        {"Blocks of negative length",
         OneChunk(Section(Nbt().Byte("Y", 0).tag(TAG_Byte_Array, "Blocks").be32(-1).End()))},
        {"data cut inside the last section", OneChunk(Cut(good, good.size() - 3000))},
        {"data cut before the closing end tags", OneChunk(Cut(good, good.size() - 2))},
        {"data cut past the first 256 bytes of a longer Biomes stored last",
         OneChunk(Cut(goodLongBiomesLast, goodLongBiomesLast.size() - 50))},
        {"data cut inside Biomes stored last",
         OneChunk(Cut(goodBiomesLast, goodBiomesLast.size() - 100))},
    };
    // The cases at the end cut the NBT before it is compressed. The stream inflates without an
    // error, and the parser itself has to notice that bytes are missing.
    return cases;
}

TEST(LoadChunk, FailsForEveryUnfitRegionOrChunk)
{
    // A failed load tells whether the file lists the chunk at all and takes no record:
    // the spare stays for the good load after it.
    const std::string good =
        WriteRegion(Region().put(0, 0, fixture::ChunkNbt(0, 0, SampleContent())).build());
    // The good chunk has a folder of its own, so it can be loaded again after every failure.
    for (const FailCase &c : FailCases()) {
        SCOPED_TRACE(c.what);
        // The shift turns the chunk into its region, so chunk (31, 31) is still in r.0.0.mca.
        const std::string dir = c.region.empty() ? fixture::TempDir("gelvane-region")
                                                 : WriteRegion(c.region, c.x >> 5, c.z >> 5);
        ChunkData *spare = Library.cache.spare;
        // Starts as the one value that neither outcome expects, so a load that returns null
        // without setting it fails the test.
        ChunkReadResult result = CHUNK_READ;
        EXPECT_EQ(LoadOnCaller(dir.c_str(), c.x, c.z, &result), nullptr);
        EXPECT_EQ(result, c.absent ? CHUNK_ABSENT : CHUNK_UNREADABLE);
        // A changed pointer would mean that the failed load took the spare record and did not put
        // it back.
        EXPECT_EQ(Library.cache.spare, spare);
        // Leaving the loop body returns this record to the spare slot, so from the second case on
        // the failing load finds a spare it could lose.
        Loaded next(good);
        ExpectContent(next.chunk, SampleContent());
    }
}

// The largest size that fits. FailCases holds the same chunk with one byte more.
TEST(LoadChunk, NbtOfExactly2MiBLoads)
{
    const std::string dir = WriteRegion(OneChunk(ChunkOfSize(INFLATE_BUFFER_SIZE)));
    Loaded loaded(dir);
    ASSERT_NE(loaded.chunk, nullptr);
    // Biomes lies behind the padding, so its last byte shows that the data was read almost to the
    // end.
    EXPECT_EQ(loaded.chunk->biomes[255], 1);
}

TEST(LoadChunk, DirectoryTooLongForThePathIsNotCutShort)
{
    // dir + "/region/r.0.0.mca" is 257 characters; cut to 255 it would name the region
    // file "r.0.0.m", which holds the chunk.
    const std::string base = fixture::TempDir("gelvane-region");
    // Keeps the folder name below at 40 characters or more and its length from wrapping around.
    ASSERT_LT(base.size(), 200u);
    // Fills up to 240 characters: a base of 50 takes the slash and 189 letters.
    const std::string dir = base + "/" + std::string(240 - base.size() - 1, 'd');
    ASSERT_EQ(dir.size(), 240u);
    const Bytes region = Region().put(0, 0, fixture::ChunkNbt(0, 0, SampleContent())).build();
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.m", region));
    // The chunk exists under the shortened name, so a loader that cut the path would return it
    // here rather than null.
    EXPECT_EQ(LoadOnCaller(dir.c_str(), 0, 0), nullptr);
    // No directory at all is a failed load as well.
    EXPECT_EQ(LoadOnCaller(nullptr, 0, 0), nullptr);
}

} // namespace
