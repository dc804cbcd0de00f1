// Walks and loads every chunk of the region files that the game wrote in 1.13.2 to 1.21.1
// and checks both against a decode of its own, written here from the format: a tree of
// the whole NBT, then each index taken from its bit offset.
#include "gelvane.h"
#include "gelvane_ext.h"
#include "library_state.h"
#include "render/block_states.h"
#include "world/chunk_cache.h"
#include "world/palette_chunk.h"
#include "world/palette_ids.h"
#include "world/region.h"
#include "world/region_table.h"

#include "caller_load.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// One tag of an NBT tree.
struct Tag {
    // The NBT tag id. It decides which one of the fields below is filled; the others keep their
    // defaults.
    int type = 0;
    // Types 1 to 6. Floats and doubles are held as their raw bits, not as their value.
    int64_t number = 0;
    std::string text;
    std::vector<int64_t> numbers; // byte, int and long arrays
    std::vector<Tag> list;
    std::map<std::string, Tag> members;

    // Gives null for a missing member. Callers that use the result without a check rely on the
    // format always having that member there.
    const Tag *get(const std::string &name) const
    {
        auto it = members.find(name);
        return it == members.end() ? nullptr : &it->second;
    }
};

// Reads big-endian NBT from the front and builds the tree by recursion. A failure sets bad, which
// stays set, so the caller needs to check it only once, after the whole tree. The reader holds
// only a reference, so the bytes must outlive it.
struct TreeReader {
    const Bytes &data;
    size_t at = 0;
    bool bad = false;

    // Reads up to 8 bytes, so 01 00 gives 256. The check subtracts at from the size, which cannot
    // wrap because at never passes the end. A short read moves to the end, so that the reads after
    // it fail as well.
    uint64_t Unsigned(int n)
    {
        if (data.size() - at < size_t(n)) {
            bad = true;
            at = data.size();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; i++)
            v = v << 8 | data[at++];
        return v;
    }
    // Moves the value's top bit up to bit 63 and shifts back down, which copies the sign. The
    // single byte 0xFC is shifted by 56 both ways and gives -4.
    int64_t Signed(int n)
    {
        const uint64_t v = Unsigned(n);
        const int shift = 64 - 8 * n;
        return int64_t(v << shift) >> shift;
    }
    std::string String()
    {
        const size_t n = size_t(Unsigned(2));
        if (data.size() - at < n) {
            bad = true;
            return {};
        }
        std::string s(data.begin() + long(at), data.begin() + long(at + n));
        at += n;
        return s;
    }
    // Reads the value that follows a tag's type and name. List elements have neither, so a list
    // calls this directly with its one element type.
    Tag Payload(int type)
    {
        Tag t;
        t.type = type;
        static const int kSizes[] = {0, 1, 2, 4, 8, 4, 8};
        if (type >= 1 && type <= 6) {
            t.number = Signed(kSizes[type]);
        } else if (type == 7 || type == 11 || type == 12) {
            const int64_t n = Signed(4);
            const size_t size = type == 7 ? 1 : type == 11 ? 4 : 8;
            // The count is checked against the bytes that are left before anything is allocated,
            // so a broken length sets bad instead of asking for a huge array.
            if (n < 0 || uint64_t(n) * size > data.size() - at) {
                bad = true;
                return t;
            }
            t.numbers.resize(size_t(n));
            // Every element is widened with its sign, byte arrays too: 0xF0 is held as -16, so
            // code that compares bytes has to cast back to uint8_t.
            for (int64_t &v : t.numbers) {
                uint64_t u = 0;
                for (size_t k = 0; k < size; k++)
                    u = u << 8 | data[at++];
                v = int64_t(u << (64 - 8 * size)) >> (64 - 8 * size);
            }
        } else if (type == 8) {
            t.text = String();
        } else if (type == 9) {
            const int element = int(Unsigned(1));
            const int64_t n = Signed(4);
            // An empty list may have element type 0. With a count above 0 that type is unknown to
            // Payload, which sets bad and ends the loop.
            for (int64_t i = 0; i < n && !bad; i++)
                t.list.push_back(Payload(element));
        } else if (type == 10) {
            while (!bad) {
                // At the end of the data this reads 0 and sets bad, so a compound without its end
                // tag also leaves the loop.
                const int member = int(Unsigned(1));
                if (member == 0)
                    break;
                // The name needs a statement of its own: in an assignment the right side is
                // evaluated first, so the payload would be read before the name.
                const std::string name = String();
                t.members[name] = Payload(member);
            }
        } else {
            bad = true;
        }
        return t;
    }
};

bool Inflate(const uint8_t *in, size_t n, Bytes *out)
{
    // One 16 MiB buffer serves all the calls, so this must not run on two threads at once. A chunk
    // that inflates to more than that makes uncompress fail.
    static Bytes room(16u << 20);
    // Goes in as the room available and comes back as the length written.
    uLongf length = uLongf(room.size());
    if (uncompress(room.data(), &length, in, uLong(n)) != Z_OK)
        return false;
    out->assign(room.begin(), room.begin() + long(length));
    return true;
}

// The block state as the walk names it: the name, then the properties sorted by key.
std::string StateName(const Tag &entry)
{
    std::string name = entry.get("Name")->text;
    if (const Tag *properties = entry.get("Properties")) {
        // The first property opens the bracket and the later ones follow a comma. The map iterates
        // in key order, which gives the sorting. A log with axis y becomes
        // "minecraft:oak_log[axis=y]".
        const char *separator = "[";
        for (const auto &[key, value] : properties->members) {
            name += separator + key + "=" + value.text;
            separator = ",";
        }
        name += "]";
    }
    return name;
}

// Index i of bits width from the longs: the bits from its offset on, with those of the next
// long where it runs on into it.
int IndexAt(const std::vector<int64_t> &longs, int bits, bool spanning, int i)
{
    // With 5 bits a long holds 12 whole indices and 4 spare bits. Index 12 starts at bit 60 when
    // indices span longs and takes its last bit from the next one; otherwise it starts at bit 0 of
    // the second long. bits must not be 0.
    const int perLong = 64 / bits;
    const int64_t pos =
        spanning ? int64_t(i) * bits : int64_t(i / perLong) * 64 + (i % perLong) * bits;
    const size_t word = size_t(pos / 64);
    const int shift = int(pos % 64);
    uint64_t v = uint64_t(longs.at(word)) >> shift;
    // True only in the spanning layout, and only with shift above 0, so the shift by 64 - shift
    // stays below 64.
    if (shift + bits > 64)
        v |= uint64_t(longs.at(word + 1)) << (64 - shift);
    return int(v & ((uint64_t(1) << bits) - 1));
}

// The fewest bits that can number n entries, but at least minimum: 16 entries need 4, 17 need 5. A
// single entry needs 0, which block states raise to 4 and biomes leave at 0.
int Width(size_t n, int minimum)
{
    int bits = 0;
    while ((size_t(1) << bits) < n)
        bits++;
    return bits < minimum ? minimum : bits;
}

std::string Name(const PaletteChunk &chunk, int32_t index)
{
    return std::string(chunk.text + chunk.names[index].offset, size_t(chunk.names[index].length));
}

// Searches by the section's Y, because its place in the walk need not match its height. Null means
// that the walk kept no such section.
const PaletteSection *SectionAt(const PaletteChunk &chunk, int y)
{
    for (int32_t i = 0; i < chunk.sectionCount; i++)
        if (chunk.sections[i].y == y)
            return &chunk.sections[i];
    return nullptr;
}

// Checks one chunk's walk against the tree; the test's assertions tell what differs.
void CheckChunk(const Tag &root, const PaletteChunk &walked)
{
    // The presence of Level tells the two layouts apart. It also decides the member names used
    // below and where the biomes are stored.
    const Tag *level = root.get("Level");
    const Tag &holder = level ? *level : root;
    const int dataVersion = int(root.get("DataVersion")->number);
    // Indices run across longs only in the Level layout before data version 2527. From then on
    // each long holds whole indices and its spare bits stay unused.
    const bool spanning = level && dataVersion < 2527;
    const Tag *sections = holder.get(level ? "Sections" : "sections");
    int kept = 0;
    for (const Tag &s : sections ? sections->list : std::vector<Tag>{}) {
        const int y = int(int8_t(s.get("Y")->number));
        SCOPED_TRACE(testing::Message() << "section " << y);
        const Tag *container = level ? &s : s.get("block_states");
        const Tag *palette = container ? container->get(level ? "Palette" : "palette") : nullptr;
        const Tag *data = container ? container->get(level ? "BlockStates" : "data") : nullptr;
        const Tag *biomes = level ? nullptr : s.get("biomes");
        const PaletteSection *got = SectionAt(walked, y);
        // The walk must leave out a section that has neither blocks, biomes nor light. The others
        // are counted in kept and compared with the walk's total at the end, which catches
        // sections that the walk made up.
        if (!palette && !biomes && !s.get("BlockLight")) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        kept++;
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->blockLight != nullptr, s.get("BlockLight") != nullptr);
        // The comparison above does not end the function, so both pointers are tested again before
        // the bytes are read.
        if (s.get("BlockLight") && got->blockLight) {
            for (int i = 0; i < 2048; i++)
                ASSERT_EQ(got->blockLight[i], uint8_t(s.get("BlockLight")->numbers[size_t(i)]));
        }
        if (!palette) {
            EXPECT_EQ(got->stateCount, 0);
        } else {
            // The walk keeps the palette's order, so its indices must equal the file's.
            const size_t n = palette->list.size();
            ASSERT_EQ(got->stateCount, int32_t(n));
            for (size_t e = 0; e < n; e++)
                ASSERT_EQ(Name(walked, got->stateFirst + int32_t(e)), StateName(palette->list[e]));
            const int bits = Width(n, 4);
            for (int i = 0; i < 4096; i++) {
                // A palette of one entry needs no indices. The root layout then never looks at
                // data, while a Level section does so if data is there.
                const int index =
                    n == 1 && (!level || !data) ? 0 : IndexAt(data->numbers, bits, spanning, i);
                ASSERT_LT(size_t(index), n);
                ASSERT_EQ(PaletteStateIndex(*got, i), index) << "block " << i;
            }
        }
        if (biomes) {
            const std::vector<Tag> &names = biomes->get("palette")->list;
            ASSERT_EQ(got->biomeCount, int32_t(names.size()));
            const int bits = Width(names.size(), 0);
            for (int cell = 0; cell < 64; cell++) {
                const int index =
                    bits ? IndexAt(biomes->get("data")->numbers, bits, false, cell) : 0;
                // Compares names and not indices, so only the biome that each cell ends up with
                // matters here.
                ASSERT_EQ(Name(walked, got->biomeFirst + got->biomes[cell]),
                          names[size_t(index)].text)
                    << "cell " << cell;
            }
        }
    }
    EXPECT_EQ(walked.sectionCount, kept);
    if (level) {
        const Tag *ids = level->get("Biomes");
        ASSERT_NE(ids, nullptr);
        ASSERT_EQ(walked.biomeIdCount, int32_t(ids->numbers.size()));
        for (size_t i = 0; i < ids->numbers.size(); i++)
            ASSERT_EQ(walked.biomeIds[i], ids->numbers[i]) << "biome " << i;
    } else {
        EXPECT_EQ(walked.yPos, root.get("yPos")->number);
    }
}

// rx and rz are the region's coordinates and must agree with the file name, since chunk and world
// positions are worked out from them.
struct RealRegion {
    const char *version;
    const char *file;
    int rx, rz;
    int chunks, finished; // chunks in the file, and of them finished ones
};

// The counts keep the test from passing on chunks it never reached. In the 1.13.2 file 75 of 189
// chunks are finished, so the other 114 must be turned down.
const RealRegion kRegions[] = {
    {"1.13.2", "r.-1.-1.mca", -1, -1, 189, 75}, {"1.14.4", "r.0.-1.mca", 0, -1, 299, 299},
    {"1.16", "r.0.-1.mca", 0, -1, 253, 253},    {"1.17.1", "r.0.0.mca", 0, 0, 144, 144},
    {"1.18.2", "r.0.0.mca", 0, 0, 280, 27},     {"1.19.4", "r.0.0.mca", 0, 0, 529, 144},
    {"1.20.6", "r.0.0.mca", 0, 0, 225, 16},     {"1.21.1", "r.0.0.mca", 0, 0, 225, 16},
};

// The id that the loaded chunk must hold for the decoded state: air for the airs and for
// blocks without a row; the blocks that came after 1.12 hold their rows from 4096 on.
int ExpectedId(const std::string &state, int dataVersion)
{
    if (state == "minecraft:air" || state == "minecraft:cave_air" || state == "minecraft:void_air")
        return 0;
    // The name lookup is the library's own. The comparison therefore covers where the ids end up
    // in the record, not which id belongs to a name.
    const int id = PaletteBlockId(state.data(), int32_t(state.size()), dataVersion);
    return id > 0 && id < GV_BLOCK_ROWS ? id : 0;
}

// Checks the loaded chunk's highest block of every column against the tree: the state of
// the file's highest section whose block there is not air. The record starts at y 0 for
// the Level layout and at yPos for the root layout.
void CheckLoaded(const Tag &root, const ChunkData *loaded)
{
    const Tag *level = root.get("Level");
    const int dataVersion = int(root.get("DataVersion")->number);
    const bool spanning = level && dataVersion < 2527;
    const Tag *sections = (level ? *level : root).get(level ? "Sections" : "sections");
    const int bottom = level ? 0 : int(root.get("yPos")->number);
    ASSERT_EQ(loaded->bottomY, bottom * 16);
    const int count = loaded->sectionCount;
    // Per section of the record: the expected id of each palette entry and the indices.
    std::vector<std::vector<int>> ids(static_cast<size_t>(count));
    // Stays empty, like ids, for a section without a palette; idAt tests ids before it uses
    // either.
    std::vector<std::vector<int>> indices(static_cast<size_t>(count));
    for (const Tag &s : sections ? sections->list : std::vector<Tag>{}) {
        // The section's place in the record. With yPos -4 a section at Y 3 has place 7.
        const int y = int(int8_t(s.get("Y")->number)) - bottom;
        const Tag *container = level ? &s : s.get("block_states");
        const Tag *palette = container ? container->get(level ? "Palette" : "palette") : nullptr;
        const Tag *data = container ? container->get(level ? "BlockStates" : "data") : nullptr;
        if (!palette)
            continue;
        // In the root layout every section with a palette must fit the record. In the Level layout
        // those outside it are passed over by the next check.
        ASSERT_TRUE(level || (y >= 0 && y < count)) << "a section of blocks beyond the record";
        if (y < 0 || y >= count)
            continue;
        const size_t n = palette->list.size();
        ids[size_t(y)].clear();
        for (const Tag &entry : palette->list)
            ids[size_t(y)].push_back(ExpectedId(StateName(entry), dataVersion));
        // Zeros already suit a palette of one entry, so the indices are decoded only where there
        // is more to tell apart.
        indices[size_t(y)].assign(4096, 0);
        if (!(n == 1 && (!level || !data)))
            for (int i = 0; i < 4096; i++)
                indices[size_t(y)][size_t(i)] = IndexAt(data->numbers, Width(n, 4), spanning, i);
    }
    const auto idAt = [&](int y, int column) {
        const size_t s = size_t(y >> 4);
        return ids[s].empty() ? 0 : ids[s][size_t(indices[s][size_t((y & 15) * 256 + column)])];
    };
    const int highest = count * 16 - 1;
    for (int column = 0; column < 256; column++) {
        // A column without blocks keeps 0 for both. The scan of the record also stops at y 0, so
        // the two agree on an empty column.
        int expectedTop = 0, expectedId = 0;
        // The assignment in the condition ends the loop at the first id other than 0. Blocks
        // without a row count as air here, so the top may lie below the file's highest block.
        for (int y = highest; y >= 0 && !expectedId; y--)
            if ((expectedId = idAt(y, column)))
                expectedTop = y;
        int top = highest;
        while (top > 0 && ChunkBlock(loaded, top * 256 + column) == 0)
            top--;
        ASSERT_EQ(top, expectedTop) << "column " << column;
        ASSERT_EQ(ChunkBlock(loaded, top * 256 + column), expectedId) << "column " << column;
    }
}

// Reads the file at path whole into bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string &path, Bytes &bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t buffer[65536];
    // Adds to what bytes already holds, so callers pass an empty vector.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return true;
}

// Takes each chunk through three readers, the tree, the walk and the loader, and compares the
// latter two with the tree. Unfinished chunks must be refused by both.
TEST(RealPaletteChunks, EveryChunkWalksAndLoadsAsItsOwnDecodeReadsIt)
{
    const std::set<std::string> finishedStatus = {"full", "minecraft:full", "fullchunk",
                                                  "postprocessed"};
    // The same object takes every walk in turn, so anything left over from the chunk before would
    // show up in the comparison.
    auto walked = std::make_unique<PaletteChunk>();
    for (const RealRegion &region : kRegions) {
        SCOPED_TRACE(region.version);
        const std::string dir = std::string(GELVANE_REAL_REGIONS_DIR) + "/" + region.version;
        const std::string path = dir + "/region/" + region.file;
        Bytes bytes;
        // The skip returns from the test, so the first missing file also passes over the regions
        // after it.
        if (!ReadWholeFile(path, bytes))
            GTEST_SKIP() << "the real region files were not fetched: " << path;
        // The table of locations: 1,024 entries of 4 bytes, which the loop below indexes without
        // further checks.
        ASSERT_GE(bytes.size(), 4096u);

        int chunks = 0, finished = 0;
        for (int entry = 0; entry < 1024; entry++) {
            // Three bytes of sector number, big-endian. 00 00 02 is sector 2, so the chunk starts
            // at byte 8192. The entry's fourth byte is not needed, and sector 0 means that there
            // is no chunk.
            const size_t sector = size_t(bytes[entry * 4]) << 16 |
                                  size_t(bytes[entry * 4 + 1]) << 8 | bytes[entry * 4 + 2];
            if (sector == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "entry " << entry);
            chunks++;
            const size_t at = sector * 4096;
            ASSERT_LE(at + 5, bytes.size());
            // The length counts the compression byte after it, which is why length - 1 bytes are
            // inflated from offset 5. Compression type 2 is zlib, the form that uncompress reads.
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                                  size_t(bytes[at + 2]) << 8 | bytes[at + 3];
            ASSERT_EQ(bytes[at + 4], 2);
            ASSERT_LE(at + 4 + length, bytes.size());
            Bytes nbt;
            ASSERT_TRUE(Inflate(&bytes[at + 5], length - 1, &nbt));

            TreeReader tree{nbt};
            // Passes over the root's type and name, so that Payload starts at the members of the
            // root compound.
            tree.Unsigned(1);
            tree.String();
            const Tag root = tree.Payload(10);
            ASSERT_FALSE(tree.bad);
            const Tag *level = root.get("Level");
            const Tag *status = (level ? *level : root).get("Status");
            const bool isFinished = status && finishedStatus.count(status->text);
            finished += isFinished;

            int32_t cursor = 0;
            const int result = ReadPaletteChunk(
                NbtMemoryReader(nbt.data(), int32_t(nbt.size()), &cursor), walked.get());
            ASSERT_EQ(result, isFinished ? PALETTE_CHUNK_READ : PALETTE_CHUNK_UNFINISHED);
            // Entries run along x first. In region (-1, -1) entry 33 is chunk (-32 + 1, -32 + 1) =
            // (-31, -31).
            const int32_t x = region.rx * 32 + entry % 32, z = region.rz * 32 + entry / 32;
            ChunkReadResult found;
            ChunkData *loaded = LoadOnCaller(dir.c_str(), x, z, &found);
            ASSERT_EQ(loaded != nullptr, isFinished);
            ASSERT_EQ(found, isFinished ? CHUNK_READ : CHUNK_ABSENT);
            if (isFinished) {
                CheckChunk(root, *walked);
                CheckLoaded(root, loaded);
                DiscardChunk(loaded);
            }
            // A fatal failure within CheckChunk or CheckLoaded ends only that function. Without
            // this the test would go on and repeat the failure for chunk after chunk.
            if (testing::Test::HasFatalFailure())
                return;
        }
        ClearRegions();
        EXPECT_EQ(chunks, region.chunks);
        EXPECT_EQ(finished, region.finished);
    }
}

// What IDBlock must say of a column drawn at the top of every world without options: the
// display name of the highest block that ends the scan (an opaque block the record holds),
// and the biome at that block, both read from the tree.
struct Named {
    std::string block, biome;
    int id; // the block's row, 0 for none
};

// The expected id of each palette entry, by section Y.
using SectionIds = std::map<int, std::vector<int>>;

// Scans down from the layout's top for the first opaque block with an id. cache holds ids by
// section Y alone, so it may be shared between the columns of one chunk but not between chunks.
Named ExpectedNames(const Tag &root, int column, SectionIds *cache)
{
    const Tag *level = root.get("Level");
    const int dataVersion = int(root.get("DataVersion")->number);
    const bool spanning = level && dataVersion < 2527;
    const Tag *sections = (level ? *level : root).get(level ? "Sections" : "sections");
    // The cell's place within one layer of 4 by 4 cells. Column 102 is x 6, z 6 and lies in cell 1
    // * 4 + 1 = 5.
    const int x = column % 16, z = column / 16, cell = z / 4 * 4 + x / 4;
    const int bottom = level ? 0 : int(root.get("yPos")->number) * 16;
    for (int y = level ? 255 : 319; sections && y >= bottom; y--) {
        for (const Tag &s : sections->list) {
            // The shift rounds down and the mask below stays positive, so y -1 is layer 15 of
            // section -1.
            if (int(int8_t(s.get("Y")->number)) != y >> 4)
                continue;
            const Tag *container = level ? &s : s.get("block_states");
            const Tag *palette =
                container ? container->get(level ? "Palette" : "palette") : nullptr;
            const Tag *data = container ? container->get(level ? "BlockStates" : "data") : nullptr;
            if (!palette)
                continue;
            const size_t n = palette->list.size();
            const int i = (y & 15) * 256 + column;
            const int index =
                n == 1 && (!level || !data) ? 0 : IndexAt(data->numbers, Width(n, 4), spanning, i);
            const Tag &entry = palette->list[size_t(index)];
            std::vector<int> &ids = (*cache)[y >> 4];
            if (ids.empty())
                for (const Tag &e : palette->list)
                    ids.push_back(ExpectedId(StateName(e), dataVersion));
            const int id = ids[size_t(index)];
            // Air and blocks that are not fully opaque do not end the scan, so the name may belong
            // to a block well below the column's top.
            if (id == 0 || Library.palette.blockTable[id].alpha != 1.0)
                continue;
            Named named{BlockDisplayName(entry.get("Name")->text.c_str()), "", id};
            // Used when a root section has no biomes of its own, as PaletteChunkToScratch does for
            // such a block.
            int biome = 1;
            if (level) {
                // 256 ids hold one per column whatever the height. Otherwise there are 16 to each
                // 4 layers, so y 79 starts at 19 * 16 = 304.
                const std::vector<int64_t> &ids = level->get("Biomes")->numbers;
                biome = int(ids.size() == 256 ? ids[size_t(column)]
                                              : ids[size_t((y >> 2) * 16 + cell)]);
            } else if (const Tag *biomes = s.get("biomes")) {
                const std::vector<Tag> &names = biomes->get("palette")->list;
                const int bits = Width(names.size(), 0);
                // The cell's number counts from the section's own bottom, so only the lower four
                // bits of y are used.
                const int at = (y & 15) / 4 * 16 + cell;
                const int b = bits ? IndexAt(biomes->get("data")->numbers, bits, false, at) : 0;
                biome = ModernBiomeId(names[size_t(b)].text.c_str());
            }
            named.biome = ModernBiomeName(biome);
            return named;
        }
    }
    return {"Empty", "", 0};
}

// Every finished chunk of every real file is drawn whole and named under every pixel by
// the game's display names of its blocks and biomes.
TEST(RealPaletteChunks, IDBlockNamesTheDrawnBlockAndItsBiomeAsTheGameDoes)
{
    int laterNamed = 0; // pixels whose block came after 1.12
    for (const RealRegion &region : kRegions) {
        SCOPED_TRACE(region.version);
        const std::string dir = std::string(GELVANE_REAL_REGIONS_DIR) + "/" + region.version;
        const std::string path = dir + "/region/" + region.file;
        Bytes bytes;
        if (!ReadWholeFile(path, bytes))
            GTEST_SKIP() << "the real region files were not fetched: " << path;
        CloseAll();
        std::vector<uint8_t> bits(512 * 512 * 4);
        // The middle of the region. With 512 pixels at scale 1.0, pixel 0 is then the region's
        // first block: rx -1 has its centre at -256 and covers x -512 to -1.
        const double centreX = region.rx * 512 + 256, centreZ = region.rz * 512 + 256;
        DrawMap(dir.c_str(), centreX, centreZ, 319, 512, 512, 1.0, bits.data(), 0, nullptr);
        int named = 0;
        for (int entry = 0; entry < 1024; entry++) {
            const size_t sector = size_t(bytes[entry * 4]) << 16 |
                                  size_t(bytes[entry * 4 + 1]) << 8 | bytes[entry * 4 + 2];
            if (sector == 0)
                continue;
            const size_t at = sector * 4096;
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                                  size_t(bytes[at + 2]) << 8 | bytes[at + 3];
            Bytes nbt;
            ASSERT_TRUE(Inflate(&bytes[at + 5], length - 1, &nbt));
            TreeReader tree{nbt};
            tree.Unsigned(1);
            tree.String();
            const Tag root = tree.Payload(10);
            const Tag *level = root.get("Level");
            const Tag *status = (level ? *level : root).get("Status");
            if (!status || (status->text != "full" && status->text != "minecraft:full" &&
                            status->text != "fullchunk" && status->text != "postprocessed"))
                continue;
            SCOPED_TRACE(testing::Message() << "entry " << entry);
            // New for each chunk, since another chunk has other palettes under the same section Y.
            SectionIds cache;
            // Steps of 17 go down the chunk's diagonal from (0, 0) to (15, 15). These 16 columns
            // touch every x and every z once, and they are the 16 in the count below.
            for (int column = 0; column < 256; column += 17) {
                // Entry 33 and column 17 give pixel (17, 17): chunk (1, 1) starts at 16 and the
                // column adds 1 each way.
                const int px = entry % 32 * 16 + column % 16, py = entry / 32 * 16 + column / 16;
                int wx = 0, wz = 0;
                const char *biome = nullptr;
                const std::string name =
                    IDBlock(px, py, centreX, centreZ, 512, 512, 1.0, &wx, &wz, &biome);
                ASSERT_EQ(wx, region.rx * 512 + px);
                ASSERT_EQ(wz, region.rz * 512 + py);
                const Named expected = ExpectedNames(root, column, &cache);
                ASSERT_EQ(name, expected.block) << "column " << column;
                // A column without a block to name has no biome to compare, so only its name is
                // checked.
                if (name != "Empty") {
                    ASSERT_STREQ(biome, expected.biome.c_str()) << "column " << column;
                }
                named++;
                laterNamed += expected.id >= FIRST_MODERN_BLOCK_ID;
            }
        }
        // Fails if finished chunks were passed over, which the comparisons within the loop could
        // not tell.
        EXPECT_EQ(named, region.finished * 16);
    }
    EXPECT_GT(laterNamed, 0) << "the real files' later blocks are drawn and named";
    CloseAll();
}

// The game's own files of each version give the heights the game gave its worlds then.
TEST(RealPaletteChunks, WorldFormatGivesEachVersionsHeights)
{
    struct Case {
        const char *version;
        int minY, maxY;
    };
    // The heights change between 1.17.1 and 1.18.2, so the list has versions on both sides of that
    // step.
    const Case cases[] = {{"1.8.9", 0, 255},   {"1.12.2", 0, 255},   {"1.13.2", 0, 255},
                          {"1.17.1", 0, 255},  {"1.18.2", -64, 319}, {"1.19.4", -64, 319},
                          {"1.21.1", -64, 319}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const std::string dir = std::string(GELVANE_REAL_REGIONS_DIR) + "/" + c.version;
        if (!std::filesystem::is_directory(dir + "/region"))
            GTEST_SKIP() << "the real region files were not fetched: " << dir;
        // -5 is none of the expected values, so a field that the call left unwritten fails the
        // comparison.
        GvWorldFormat format = {-5, -5, -5};
        EXPECT_EQ(GvGetWorldFormat(dir.c_str(), 0, &format), GV_FORMAT_ANVIL);
        EXPECT_EQ(format.minY, c.minY);
        EXPECT_EQ(format.maxY, c.maxY);
    }
    CloseAll();
}

} // namespace
