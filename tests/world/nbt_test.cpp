// The NBT reader over both of its sources: every case runs once on bytes in memory and
// once on the same bytes read back from a gzip file.
#include "world/nbt.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

// Not zero, because the reader gives zeros past the end: reading this value proves that the reader
// stands on a real byte.
constexpr uint8_t SENTINEL = 0xAB;

// An open reader over some bytes, in memory or from a gzip file written for it.
class Source
{
  public:
    // Copies the bytes first, since a memory reader points into data and cursor for its whole
    // life. For gzip the same bytes make a round trip through a file, so both kinds must give the
    // same answers.
    Source(NbtSourceKind kind, const Bytes &bytes) : data(bytes)
    {
        if (kind == NBT_SOURCE_MEMORY) {
            reader = NbtMemoryReader(data.data(), int32_t(data.size()), &cursor);
            return;
        }
        dir = fixture::TempDir("gelvane-nbt");
        const std::string path = dir + "/data.gz";
        EXPECT_TRUE(fixture::WriteFile(path, fixture::GzipCompress(data)));
        file = gzopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        reader = NbtGzipReader(file);
    }
    // Only the gzip kind has a file to close. The reader must not be used after this.
    ~Source()
    {
        if (file)
            gzclose(file);
    }
    // A copy would hold a reader that still points at the first object's data and cursor, and both
    // would close the same gzip file.
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    NbtReader reader{};

  private:
    Bytes data;
    // The memory reader's position. Copies of the reader share it, so reading through one moves
    // the others as well.
    int32_t cursor = 0;
    gzFile file = nullptr;
    std::string dir;
};

class NbtReaderTest : public testing::TestWithParam<NbtSourceKind>
{
};

// gtest allows only letters, digits and underscores in these names.
std::string SourceName(const testing::TestParamInfo<NbtSourceKind> &info)
{
    return info.param == NBT_SOURCE_MEMORY ? "Memory" : "Gzip";
}

INSTANTIATE_TEST_SUITE_P(BothSources, NbtReaderTest,
                         testing::Values(NBT_SOURCE_MEMORY, NBT_SOURCE_GZIP), SourceName);

TEST_P(NbtReaderTest, PrimitivesReadBigEndianValues)
{
    Source s(GetParam(), Nbt()
                             .raw(Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0})
                             .raw(Bytes{0x00, 0x00, 0x01, 0x00})
                             .raw(Bytes{0x80, 0x00, 0x00, 0x00})
                             .raw(Bytes{0xFF, 0xFF})
                             .be64(-5)
                             .f64(-0.7)
                             .u8(0xC8)
                             .bytes());
    NbtReader r = s.reader;
    EXPECT_EQ(NbtReadDouble(r), 1.0);
    EXPECT_EQ(NbtReadInt(r), 256);
    EXPECT_EQ(NbtReadInt(r), INT32_MIN);
    // Shorts and bytes come back without sign: 0xFFFF is 65535 and not -1, and 0xC8 below is 200.
    // Ints and longs keep their sign.
    EXPECT_EQ(NbtReadShort(r), 65535);
    EXPECT_EQ(NbtReadLong(r), -5);
    EXPECT_EQ(NbtReadDouble(r), -0.7);
    EXPECT_EQ(NbtReadByte(r), 0xC8);
}

TEST_P(NbtReaderTest, ReadsPastTheEndYieldZeroBytes)
{
    Source s(GetParam(), Bytes{0x12, 0x34, 0x56});
    NbtReader r = s.reader;
    // Only three of the four bytes exist. They keep their high places and the missing one counts
    // as zero.
    EXPECT_EQ(NbtReadInt(r), 0x12345600);
    EXPECT_TRUE(NbtAtEnd(r));
    uint8_t buffer[8];
    // Filled with another value first, so that a read which leaves the buffer untouched does not
    // pass for one that yields zeros.
    memset(buffer, 0xEE, sizeof buffer);
    NbtReadBytes(r, buffer, sizeof buffer);
    for (uint8_t b : buffer)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(NbtReadLong(r), 0);
    NbtSkip(r, 1000);
    // Type 0 is the end tag's, which is how the search says that it found nothing.
    EXPECT_EQ(NbtFindTag(r, "anything"), 0);
}

// A payload of type, followed by a sentinel byte unless the skip is to run to the end of
// data (then a sentinel written into the payload must not be read).
struct SkipCase {
    const char *what;
    int type;
    Bytes payload;
    int64_t consumed; // -1: the skip ends at the end of data
};

Bytes ListHeader(uint8_t type, int32_t count)
{
    // Always 5 bytes: one for the element type and four for the count.
    return Nbt().u8(type).be32(count).bytes();
}

// Each level is a list header announcing one more list, and the innermost is an empty list of
// bytes. That makes depth * 5 + 5 bytes, 2005 for a depth of 400.
Bytes NestedLists(int depth)
{
    Nbt n;
    for (int i = 0; i < depth; i++)
        n.u8(TAG_List).be32(1);
    return n.u8(TAG_Byte).be32(0).bytes();
}

// Each inner compound has a header of 4 bytes: type, name length and the letter c. There is one
// end tag more than headers, because the outermost compound is the payload itself and its header
// is not written.
Bytes NestedCompounds(int depth)
{
    Nbt n;
    for (int i = 0; i < depth; i++)
        n.Compound("c");
    for (int i = 0; i <= depth; i++)
        n.End();
    return n.bytes();
}

// The sums follow the parts of the payload. For the compound with nested containers they are 8 for
// the header of inner, 9 for the list's header, 8 for its two ints, 1 for an end tag, 12 for the
// int array and 1 for the last end tag, 39 in all. In the overflow case 0x7FFFFFFF ints of 4 bytes
// would wrap to -4 in 32 bits, so the size needs a wider type. Nesting 400 deep must still be
// skipped exactly, while the far deeper cases must end the data instead of using up the stack.
const SkipCase kSkipCases[] = {
    {"byte", TAG_Byte, Bytes{1}, 1},
    {"long", TAG_Long, Bytes(8, 1), 8},
    {"float", TAG_Float, Bytes(4, 1), 4},
    {"byte array of 3", TAG_Byte_Array, Nbt().be32(3).raw(Bytes{1, 2, 3}).bytes(), 7},
    {"byte array of negative length", TAG_Byte_Array, Nbt().be32(-8).bytes(), 4},
    {"string of 65535 bytes", TAG_String, Nbt().be16(0xFFFF).raw(Bytes(65535, 'a')).bytes(), 65537},
    {"int array of 3", TAG_Int_Array, Nbt().be32(3).raw(Bytes(12, 9)).bytes(), 16},
    {"int array of negative count", TAG_Int_Array, Nbt().be32(-1).bytes(), 4},
    {"list of compounds, count 0", TAG_List, ListHeader(TAG_Compound, 0), 5},
    {"list of ints, count -1", TAG_List, ListHeader(TAG_Int, -1), 5},
    {"list of 2 doubles", TAG_List, Nbt().raw(ListHeader(TAG_Double, 2)).raw(Bytes(16, 0)).bytes(),
     21},
    {"list of strings", TAG_List,
     Nbt().raw(ListHeader(TAG_String, 2)).be16(2).raw("ab").be16(0).bytes(), 5 + 4 + 2},
    {"list of lists", TAG_List,
     Nbt()
         .raw(ListHeader(TAG_List, 2))
         .raw(ListHeader(TAG_Short, 1))
         .be16(7)
         .raw(ListHeader(TAG_End, 9))
         .bytes(),
     5 + 7 + 5},
    {"list of compounds", TAG_List,
     Nbt().raw(ListHeader(TAG_Compound, 2)).Int("a", 1).End().End().bytes(), 5 + 9 + 1},
    {"list of unknown type 13", TAG_List, ListHeader(13, 5), 5},
    {"compound holding nested containers", TAG_Compound,
     Nbt()
         .Compound("inner")
         .List("l", TAG_Int, 2)
         .be32(1)
         .be32(2)
         .End()
         .IntArray("i", {1})
         .End()
         .bytes(),
     8 + 9 + 8 + 1 + 12 + 1},
    {"long array of 2", TAG_Long_Array, Nbt().be32(2).raw(Bytes(16, 9)).bytes(), 20},
    {"list of long arrays", TAG_List,
     Nbt().raw(ListHeader(TAG_Long_Array, 2)).be32(1).be64(5).be32(0).bytes(), 5 + 12 + 4},
    {"unknown type 13 has no payload", 13, Bytes{}, 0},
    {"list of 2147483647 compounds with no data", TAG_List, ListHeader(TAG_Compound, INT32_MAX),
     -1},
    {"byte array longer than the data", TAG_Byte_Array, Nbt().be32(1000).raw(Bytes(10, 0)).bytes(),
     -1},
    {"int array count whose byte size overflows 32 bits", TAG_Int_Array,
     Nbt().be32(0x7FFFFFFF).raw(Bytes(40, 0)).bytes(), -1},
    {"lists nested 400 deep", TAG_List, NestedLists(400), 400 * 5 + 5},
    {"compounds nested 400 deep", TAG_Compound, NestedCompounds(400), 400 * 4 + 401},
    {"lists nested 1000000 deep stop as at the end of data", TAG_List,
     Nbt().raw(NestedLists(1000000)).u8(SENTINEL).bytes(), -1},
    {"compounds nested 100000 deep stop as at the end of data", TAG_Compound,
     Nbt().raw(NestedCompounds(100000)).u8(SENTINEL).bytes(), -1},
};

TEST_P(NbtReaderTest, SkipPayloadConsumesExactlyThePayload)
{
    for (const SkipCase &c : kSkipCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.payload;
        if (c.consumed >= 0)
            bytes.push_back(SENTINEL);
        Source s(GetParam(), bytes);
        NbtSkipPayload(s.reader, c.type);
        if (c.consumed >= 0) {
            EXPECT_EQ(NbtTell(s.reader), c.consumed);
            // The position alone could be right by luck of the arithmetic, so the next byte is
            // read as well.
            EXPECT_EQ(NbtReadByte(s.reader), SENTINEL);
        } else {
            // In the deep cases a sentinel is still left in the data, so a zero here means that
            // the skip moved to the end and did not just stop.
            EXPECT_EQ(NbtReadByte(s.reader), 0);
            EXPECT_TRUE(NbtAtEnd(s.reader));
        }
    }
}

TEST_P(NbtReaderTest, FindTagSearchesOnlyForwardAndOnlyDirectMembers)
{
    // root { Data { Nested { Hidden } SpawnX SpawnY } } sentinel
    const Bytes bytes = Nbt()
                            .Compound("")
                            .Compound("Data")
                            .Compound("Nested")
                            .Int("Hidden", 5)
                            .End()
                            .Int("SpawnX", 100)
                            .Int("SpawnY", 64)
                            .End()
                            .End()
                            .u8(SENTINEL)
                            .bytes();
    Source s(GetParam(), bytes);
    NbtReader r = s.reader;
    NbtSkipRootHeader(r);
    ASSERT_EQ(NbtFindTag(r, "Data"), TAG_Compound);
    // The position of Data's first member, from which the later searches start again.
    const int64_t data = NbtTell(r);
    // The failed search passes Nested as a whole and runs on past Data's end tag, which is why the
    // next one has to seek back.
    EXPECT_EQ(NbtFindTag(r, "Hidden"), 0) << "a member of a nested compound is no member";

    NbtSeek(r, data);
    ASSERT_EQ(NbtFindTag(r, "SpawnY"), TAG_Int);
    EXPECT_EQ(NbtReadInt(r), 64);
    EXPECT_EQ(NbtFindTag(r, "SpawnX"), 0) << "SpawnX lies behind the reader";
    // The search for SpawnX has used up Data's own end tag, so this one is the root's.
    EXPECT_EQ(NbtReadByte(r), TAG_End) << "the reader stands after Data's end tag";
    EXPECT_EQ(NbtReadByte(r), SENTINEL);

    NbtSeek(r, data);
    ASSERT_EQ(NbtFindTag(r, "SpawnX"), TAG_Int) << "a search from a saved position sees it again";
    EXPECT_EQ(NbtReadInt(r), 100);
}

TEST_P(NbtReaderTest, NamesCompareWholeAndCaseSensitive)
{
    struct NameCase {
        std::string stored;
        const char *asked;
        int equal;
    };
    const std::string longName(200, 'q');
    // The name with a zero byte is built with its length, since the literal alone would stop at
    // the zero. It differs from Spawn only for code that compares lengths. The last name differs
    // from longName in its 200th letter, so comparing only a first part would not do.
    const NameCase cases[] = {
        {"SpawnX", "SpawnX", 1},
        {"spawnx", "SpawnX", 0},
        {"SpawnX ", "SpawnX", 0},
        {"Spawn", "SpawnX", 0},
        {std::string("Spawn\0", 6), "Spawn", 0},
        {"", "", 1},
        {longName, longName.c_str(), 1},
        {std::string(199, 'q') + "r", longName.c_str(), 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.stored);
        Source s(GetParam(),
                 Nbt().be16(uint16_t(c.stored.size())).raw(c.stored).u8(SENTINEL).bytes());
        EXPECT_EQ(NbtNameIs(s.reader, c.asked), c.equal);
        EXPECT_EQ(NbtReadByte(s.reader), SENTINEL) << "the whole name is consumed";
    }
}

TEST_P(NbtReaderTest, SearchInDataCutShortEndsThere)
{
    const Nbt whole =
        Nbt().Compound("").Compound("Data").Int("SpawnX", 1).Int("SpawnY", 2).End().End();
    // Cut inside SpawnY's name.
    Source s(GetParam(), whole.cut(whole.size() - 8));
    NbtReader r = s.reader;
    NbtSkipRootHeader(r);
    ASSERT_EQ(NbtFindTag(r, "Data"), TAG_Compound);
    EXPECT_EQ(NbtFindTag(r, "SpawnY"), 0);
    // A second search must fail in the same way: the first one left the reader at the end, not at
    // an earlier place.
    EXPECT_EQ(NbtFindTag(r, "SpawnY"), 0);
    EXPECT_EQ(NbtReadInt(r), 0);
}

TEST_P(NbtReaderTest, UnknownTypesPassOverNothing)
{
    // A tag of type 13 whose "payload" is read as the following tags.
    const Bytes bytes = Nbt().tag(13, "odd").Int("After", 7).End().bytes();
    Source s(GetParam(), bytes);
    // Since the size of an unknown payload can't be known, the reader takes it as empty, and the
    // next tag starts right behind the name odd.
    EXPECT_EQ(NbtFindTag(s.reader, "After"), TAG_Int);
    EXPECT_EQ(NbtReadInt(s.reader), 7);
}

TEST(NbtReaderGzip, NullHandleFindsNothing)
{
    NbtReader r = NbtGzipReader(nullptr);
    NbtSkipRootHeader(r);
    EXPECT_EQ(NbtFindTag(r, "Data"), 0);
    EXPECT_EQ(NbtReadInt(r), 0);
    EXPECT_EQ(NbtReadDouble(r), 0.0);
    EXPECT_TRUE(NbtAtEnd(r));
    NbtSkipPayload(r, TAG_Compound);
    // Going back to the start must not bring a null handle to life.
    NbtSeek(r, 0);
    EXPECT_EQ(NbtReadByte(r), 0);
}

TEST(NbtReaderMemory, CursorOutsideTheDataReadsAsEnd)
{
    const Bytes bytes = Nbt().Int("a", 1).End().bytes();
    // One before the data, one past its end, and the two extremes, where adding a length to the
    // cursor could overflow.
    for (int32_t start : {-1, int32_t(bytes.size()) + 1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(start);
        int32_t cursor = start;
        NbtReader r = NbtMemoryReader(bytes.data(), int32_t(bytes.size()), &cursor);
        EXPECT_EQ(NbtReadInt(r), 0);
        EXPECT_EQ(NbtFindTag(r, "a"), 0);
        NbtSkip(r, 3);
        EXPECT_EQ(cursor, start) << "nothing was read, so the cursor did not move";
    }
    int32_t cursor = 0;
    NbtReader r = NbtMemoryReader(bytes.data(), int32_t(bytes.size()), &cursor);
    // Unlike a cursor that starts outside the data, which stays where it is, a seek changes it,
    // and to a position that is in range.
    NbtSeek(r, -4);
    EXPECT_EQ(cursor, int32_t(bytes.size())) << "a seek outside the data goes to its end";
}

TEST(NbtReaderGzip, CorruptStreamReadsAsEnd)
{
    Bytes gz = fixture::GzipCompress(
        Nbt().Compound("").Compound("Data").Int("SpawnX", 1).End().End().bytes());
    // Keeps the subtraction in the loop below from wrapping and makes sure that there are bytes to
    // damage.
    ASSERT_GT(gz.size(), 20u);
    // Spares the 10 bytes of gzip header and the 8 of trailer. With a broken header zlib would
    // take the file for plain data and pass it through; this way the error appears only while
    // decompressing.
    for (size_t i = 10; i < gz.size() - 8; i++)
        gz[i] ^= 0x5A;
    const std::string dir = fixture::TempDir("gelvane-nbt");
    ASSERT_TRUE(fixture::WriteFile(dir + "/bad.gz", gz));
    gzFile file = gzopen((dir + "/bad.gz").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    NbtReader r = NbtGzipReader(file);
    NbtSkipRootHeader(r);
    EXPECT_EQ(NbtFindTag(r, "Data"), 0);
    EXPECT_TRUE(NbtAtEnd(r));
    gzclose(file);
}

} // namespace
