// The mod loader's block registry read from level.dat, and the colours of mod blocks.
#include "world/mod_blocks.h"
#include "world/nbt.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using fixture::Bytes;
using fixture::FmlLayout;
using fixture::Nbt;

// The names read for world, null where an id has none, so that a test compares them whole.
struct ReadNames {
    bool found;
    std::vector<std::pair<int, std::string>> named; // every id with a name, in id order
};

// Asks for each id from FIRST_MOD_BLOCK_ID up to, but not including, MOD_BLOCK_LIMIT and copies
// the names into strings, because the table is freed before the result is returned. The lookups
// run even if nothing was read, so ReadModBlockNames has to leave the table usable when it returns
// false.
ReadNames Read(const std::string &world)
{
    ModBlockNames names;
    ReadNames out{ReadModBlockNames(world.c_str(), &names), {}};
    for (int id = FIRST_MOD_BLOCK_ID; id < MOD_BLOCK_LIMIT; id++)
        if (const char *name = ModBlockName(&names, id))
            out.named.emplace_back(id, name);
    FreeModBlockNames(&names);
    // Id 300 has a name in several of the worlds read here, so a stale entry left by the free
    // would show up.
    EXPECT_EQ(ModBlockName(&names, 300), nullptr) << "freed names are empty";
    return out;
}

// Makes a world of nothing but a level.dat, gzipped as the game stores it. The check is an EXPECT
// because gtest's ASSERT macros can't be used in a function that returns a value.
std::string WorldWithLevel(const Bytes &nbt)
{
    const std::string dir = fixture::TempDir("gelvane-modreg");
    EXPECT_TRUE(fixture::WriteFile(dir + "/level.dat", fixture::GzipCompress(nbt)));
    return dir;
}

using Named = std::vector<std::pair<int, std::string>>;

TEST(ModBlockNames, BothRegistryLayoutsNameBlocksPast255AndLeaveItemsOut)
{
    for (FmlLayout layout : {FmlLayout::Registries, FmlLayout::ItemData}) {
        fixture::World world(fixture::TempDir("gelvane-modreg"));
        world.level.fml = layout;
        // The ids lie on both sides of the limits: 251 is below the mod range, 4095 is the last id
        // that may be named and 4096 is one too many. Names below FIRST_MOD_BLOCK_ID would not
        // show in the result, since Read does not ask for them.
        world.level.registryBlocks = {
            {"minecraft:stone", 1},         {"minecraft:concrete", 251},
            {"fixturemod:copper_ore", 300}, {"fixturemod:tin_ore", 301},
            {"fixturemod:last", 4095},      {"fixturemod:past_limit", 4096}};
        // Item ids share the numbers of block ids: an item must never name a block.
        world.level.registryItems = {{"fixturemod:ingot", 256}, {"fixturemod:gear", 302}};
        ASSERT_TRUE(world.write());
        const ReadNames got = Read(world.path());
        EXPECT_TRUE(got.found) << int(layout);
        EXPECT_EQ(got.named, (Named{{300, "fixturemod:copper_ore"},
                                    {301, "fixturemod:tin_ore"},
                                    {4095, "fixturemod:last"}}))
            << int(layout);
    }
}

TEST(ModBlockNames, NoRegistryOrNoLevelDatReadsNothing)
{
    fixture::World plain(fixture::TempDir("gelvane-modreg"));
    ASSERT_TRUE(plain.write());
    const Bytes fmlWithoutRegistry = Nbt()
                                         .Compound("")
                                         .Compound("Data")
                                         .End()
                                         .Compound("FML")
                                         .List("ModList", 10, 0)
                                         .End()
                                         .End()
                                         .bytes();
    // An ItemData that is not a list is no registry either.
    const Bytes itemDataNotList =
        Nbt().Compound("").Compound("FML").Int("ItemData", 3).End().End().bytes();
    // Four ways to have no registry: a world written with the fixture's defaults, an FML compound
    // with only a mod list, an ItemData of the wrong type, and a directory without a level.dat.
    const std::string cases[] = {plain.path(), WorldWithLevel(fmlWithoutRegistry),
                                 WorldWithLevel(itemDataNotList),
                                 fixture::TempDir("gelvane-modreg")};
    for (const std::string &world : cases) {
        const ReadNames got = Read(world);
        EXPECT_FALSE(got.found) << world;
        EXPECT_TRUE(got.named.empty()) << world;
    }
    // A null path must fail and still set up names, which is uninitialised here, or the lookup
    // below would read garbage.
    ModBlockNames names;
    EXPECT_FALSE(ReadModBlockNames(nullptr, &names));
    EXPECT_EQ(ModBlockName(&names, 300), nullptr);
}

// One element of a registry list, {K: name, V: id}.
Bytes Entry(const std::string &name, int32_t id)
{
    // The elements of an NBT list have no type or name of their own, so the entry starts straight
    // with its members and only the end tag closes it.
    return Nbt().String("K", name).Int("V", id).End().bytes();
}

// root { Data {}, FML { Registries { minecraft:blocks { ids: [elements] } } } } when
// marked is false, else root { FML { ItemData: [elements] } }, the list claiming count
// elements of type elementType.
Bytes RegistryLevel(const std::vector<Bytes> &elements, bool marked = false, int count = -1,
                    uint8_t elementType = 10)
{
    Nbt n;
    // Data comes before FML, so the reader has to pass over a whole compound to reach the
    // registry.
    n.Compound("").Compound("Data").Int("SpawnX", 1).End().Compound("FML");
    if (!marked)
        n.Compound("Registries").Compound("minecraft:blocks");
    // A negative count stands for the true number of elements. A larger one makes the list claim
    // more than it holds, as damaged data can.
    n.List(marked ? "ItemData" : "ids", elementType, count >= 0 ? count : int32_t(elements.size()));
    for (const Bytes &e : elements)
        n.raw(e);
    // The unmarked layout opened two more compounds, Registries and minecraft:blocks, which must
    // be closed before FML and the root.
    if (!marked)
        n.End().End();
    return n.End().End().bytes();
}

struct EntryCase {
    const char *what;
    Bytes level;
    Named named;
};

TEST(ModBlockNames, DamagedOrUnfitEntriesAreLeftOutAndTheRestKept)
{
    const std::string longest(MOD_BLOCK_NAME_MAX, 'a');
    // Put last in several cases: it is found only if the reader passed over the unfit entries
    // before it by exactly their length.
    const Bytes good = Entry("m:good", 500);
    // Each entry takes 18 bytes: 9 for K with its three-letter name, 8 for V and 1 for the end
    // tag. Four end tags follow the list, so cutting 12 bytes takes those and the last 8 of the
    // third entry. That leaves its K and only the type byte of its V, so 402 has a name but no id.
    const Bytes full = RegistryLevel({Entry("m:a", 400), Entry("m:b", 401), Entry("m:c", 402)});
    // In C++ a hex escape swallows all hex digits after it, so the text behind a mark such as \x01
    // must start with another letter, here m. The UTF-8 case tries a lead byte with nothing after
    // it, an overlong form, a surrogate and a control character of two bytes, then one name with
    // characters of two, three and four bytes that must be kept. In the marked case id 304 comes
    // first as an item and then as a block: the item must not take the id.
    const EntryCase cases[] = {
        {"ids at and past both ends",
         RegistryLevel({Entry("m:low", 255), Entry("m:first", 256), Entry("m:neg", -1),
                        Entry("m:big", INT32_MAX), Entry("m:high", 4096), good}),
         {{256, "m:first"}, {500, "m:good"}}},
        {"a repeated id keeps the first name",
         RegistryLevel({Entry("m:one", 500), Entry("m:two", 500)}),
         {{500, "m:one"}}},
        {"V a short, K an int, K or V missing",
         RegistryLevel({Nbt().String("K", "m:short").Short("V", 300).End().bytes(),
                        Nbt().Int("K", 7).Int("V", 301).End().bytes(),
                        Nbt().Int("V", 302).End().bytes(),
                        Nbt().String("K", "m:noid").End().bytes(), good}),
         {{500, "m:good"}}},
        {"members in any order, with others (nested ones too) passed over",
         RegistryLevel(
             {Nbt()
                  .Compound("extra")
                  .List("deep", 10, 1)
                  .Int("V", 1)
                  .End()
                  .End()
                  .Int("V", 600)
                  .String("Other", "x")
                  .String("K", "m:late")
                  .End()
                  .bytes(),
              Nbt().String("K", "m:first").String("K", "m:second").Int("V", 601).End().bytes()}),
         {{600, "m:late"}, {601, "m:first"}}},
        {"names of MOD_BLOCK_NAME_MAX bytes kept, longer and empty ones left out",
         RegistryLevel({Entry(longest, 300), Entry(longest + "b", 301), Entry("", 302)}),
         {{300, longest}}},
        {"control characters and bytes that are not UTF-8 left out, UTF-8 kept",
         RegistryLevel({Entry("m:tab\there", 300), Entry("m:\xc3", 301), Entry("m:\xc0\x80", 302),
                        Entry("m:\xed\xa0\x80", 303), Entry("m:\xc2\x85", 304),
                        Entry("m:gr\xc3\xbcn\xe2\x82\xac\xf0\x9f\x8c\xb2", 305)}),
         {{305, "m:gr\xc3\xbcn\xe2\x82\xac\xf0\x9f\x8c\xb2"}}},
        {"1.7.10: marks stripped, items, unmarked and mark-only names left out",
         RegistryLevel({Entry("\x01m:block", 300), Entry("\x02m:item", 301), Entry("m:bare", 302),
                        Entry("\x01", 303), Entry("\x02m:item", 304), Entry("\x01m:after", 304)},
                       true),
         {{300, "m:block"}, {304, "m:after"}}},
        {"a list of strings holds no entry", RegistryLevel({}, false, 3, 8), {}},
        {"a count past the elements stops at the data's end",
         RegistryLevel({Entry("m:only", 300)}, false, 1000000),
         {{300, "m:only"}}},
        // The file cut inside the third element: the two whole ones before it count.
        {"level.dat cut inside the list",
         Bytes(full.begin(), full.end() - 12),
         {{400, "m:a"}, {401, "m:b"}}},
    };
    for (const EntryCase &c : cases) {
        const ReadNames got = Read(WorldWithLevel(c.level));
        // The registry counts as found even where no entry in it is fit, as with the list of
        // strings. Only a missing registry gives false.
        EXPECT_TRUE(got.found) << c.what;
        EXPECT_EQ(got.named, c.named) << c.what;
    }
}

// What one section of a chunk written by the fixture holds: its Y, whether it has an Add
// array and that array's bytes, and the low bytes of its ids.
struct WrittenSection {
    int y;
    bool hasAdd;
    Bytes add, blocks;
};

// Reads the sections back with the NBT reader, in the order they were written. A chunk without
// Level, or without a list of compounds named Sections, gives an empty result.
std::vector<WrittenSection> SectionsOf(const Bytes &chunk)
{
    std::vector<WrittenSection> out;
    // The reader keeps its position in this variable, so it must live as long as r.
    int32_t cursor = 0;
    NbtReader r = NbtMemoryReader(chunk.data(), int32_t(chunk.size()), &cursor);
    NbtSkipRootHeader(r);
    if (NbtFindTag(r, "Level") != TAG_Compound || NbtFindTag(r, "Sections") != TAG_List ||
        NbtReadByte(r) != TAG_Compound)
        return out;
    // Goes back to the section's start before each search, because NbtFindTag only looks forward
    // and the order of the members is not fixed. If the member is missing, bytes stays empty.
    const auto array = [&](int64_t start, const char *name, Bytes *bytes) {
        NbtSeek(r, start);
        if (NbtFindTag(r, name) != TAG_Byte_Array)
            return false;
        bytes->resize(size_t(NbtReadInt(r)));
        NbtReadBytes(r, bytes->data(), int32_t(bytes->size()));
        return true;
    };
    // The element type was read above, so the next int is the count. The check for the end of the
    // data stops a count that is too high from adding empty sections.
    for (int32_t i = 0, count = NbtReadInt(r); i < count && !NbtAtEnd(r); i++) {
        const int64_t start = NbtTell(r);
        WrittenSection s{};
        // NbtReadByte gives 0 to 255, so -1 can't be mistaken for a stored Y.
        s.y = NbtFindTag(r, "Y") == TAG_Byte ? NbtReadByte(r) : -1;
        s.hasAdd = array(start, "Add", &s.add);
        array(start, "Blocks", &s.blocks);
        NbtSeek(r, start);
        // A search that fails stops behind the compound's end tag, which is where the next section
        // starts.
        NbtFindTag(r, "no such member"); // to the section's end
        out.push_back(s);
    }
    return out;
}

TEST(ModdedChunkFixture, AddArraysCarryTheHighBitsWhereIdsPass255)
{
    fixture::ChunkContent chunk;
    chunk.setId(0, 0, 0, 1);    // section 0: ids below 256 only
    chunk.setId(1, 16, 0, 577); // section 1: even index, low nibble
    chunk.setId(2, 16, 0, 3);
    chunk.setId(3, 16, 0, 4095); // odd index, high nibble
    chunk.setId(0, 32, 0, 256);  // section 2: its only block has low byte 0
    EXPECT_EQ(chunk.idAt(1, 16, 0), 577);
    EXPECT_EQ(chunk.idAt(3, 16, 0), 4095);
    EXPECT_EQ(chunk.idAt(2, 16, 0), 3);

    const std::vector<WrittenSection> sections = SectionsOf(fixture::ChunkNbt(0, 0, chunk));
    // Section 2 has only zero low bytes, so a writer that looked at those alone would take it for
    // air and drop it.
    ASSERT_EQ(sections.size(), 3u) << "a section whose only block is id 256 is written";
    EXPECT_FALSE(sections[0].hasAdd);
    ASSERT_TRUE(sections[1].hasAdd);
    // One nibble for each of 4096 blocks makes 2048 bytes.
    ASSERT_EQ(sections[1].add.size(), 2048u);
    EXPECT_EQ(sections[1].blocks[1], 577 & 255);
    // Id 577 is 0x241: 0x41 goes into Blocks and the 2 into Add. Block 1 has the upper half of
    // byte 0, hence 0x20.
    EXPECT_EQ(sections[1].add[0], 0x20);
    // Blocks 2 and 3 share byte 1. Id 3 has no high bits and 4095 is 0xfff, so only the upper half
    // is set.
    EXPECT_EQ(sections[1].add[1], 0xf0);
    ASSERT_TRUE(sections[2].hasAdd);
    EXPECT_EQ(sections[2].add[0], 0x01);

    // Makes the fixture write an Add array of 100 bytes into each section, even section 0, which
    // had none above.
    fixture::ChunkLayout damaged;
    damaged.addEverywhere = true;
    damaged.addLength = 100;
    for (const WrittenSection &s : SectionsOf(fixture::ChunkNbt(0, 0, chunk, damaged))) {
        EXPECT_TRUE(s.hasAdd) << s.y;
        EXPECT_EQ(s.add.size(), 100u) << s.y;
    }
}

// Channels of a colour 0xRRGGBB.
struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t c)
{
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

TEST(ModBlockColor, StablePerNameOpaqueColoursAwayFromBlackWhiteAndGrey)
{
    EXPECT_EQ(ModBlockColor("fixturemod:copper_ore", 300),
              ModBlockColor("fixturemod:copper_ore", 3000))
        << "the colour follows the name, whatever id a world gave it";
    // Without a name the colour comes from the id: neighbouring ids differ and the same id gives
    // the same colour again.
    EXPECT_NE(ModBlockColor(nullptr, 300), ModBlockColor(nullptr, 301));
    EXPECT_EQ(ModBlockColor(nullptr, 300), ModBlockColor(nullptr, 300));

    // Names a letter or a digit apart, as a mod's blocks are, and unnamed ids side by side.
    std::vector<uint32_t> colours;
    // The id stays 256 here, so the differences can come only from the names. The next loop does
    // the reverse, with null names and changing ids.
    for (int i = 0; i < 400; i++)
        colours.push_back(ModBlockColor(("fixturemod:block_" + std::to_string(i)).c_str(), 256));
    for (int id = 256; id < 656; id++)
        colours.push_back(ModBlockColor(nullptr, id));
    int close = 0;
    for (size_t i = 0; i < colours.size(); i++) {
        const Rgb c = Channels(colours[i]);
        // The top byte is unused: a colour is 0xRRGGBB without alpha.
        EXPECT_EQ(colours[i] >> 24, 0u);
        const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
        EXPECT_GE(high, 100) << std::hex << colours[i] << ": near black";
        EXPECT_LE(low, 160) << std::hex << colours[i] << ": near white";
        EXPECT_GE(high - low, 60) << std::hex << colours[i] << ": grey";
        // Pair 399 and 400 would join the last name to the first unnamed id, which are no
        // neighbours. Without it 798 pairs remain of 799.
        if (i + 1 < colours.size() && i + 1 != 400) {
            const Rgb d = Channels(colours[i + 1]);
            const int dr = c.r - d.r, dg = c.g - d.g, db = c.b - d.b;
            // Compares squared distances, which needs no root. Differences of 20, 20 and 20 give
            // 1200, below 1600, and count as close; 30, 30 and 0 give 1800 and do not.
            close += dr * dr + dg * dg + db * db < 40 * 40;
        }
    }
    // A hash whose low bits follow the last letter puts most neighbours side by side; a
    // good one leaves a few per cent close by chance.
    EXPECT_LE(close, 40) << "neighbours that look alike, of 798";
    // Of 800 colours a few may coincide by chance, so up to five repeats are allowed.
    EXPECT_GE(std::set<uint32_t>(colours.begin(), colours.end()).size(), 795u);
}

} // namespace
