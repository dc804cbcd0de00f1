// NBT built to make a reader work without end: lists that claim 2^31 - 1 elements the data
// does not hold, elements that consume nothing, nesting as deep as the data allows, and
// arrays whose byte counts overflow 32 bits. Each must be passed over in work proportional
// to its bytes: a search through it counts every gzread the reader makes, and stops at
// the end of the data.
#include "fixture.h"
#include "world/gzip_file.h"
#include "world/nbt.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

int64_t gzreadCalls = 0;
int64_t gzreadBytes = 0;
// Far beyond any honest walk of the inputs below; reached only by a loop that does not stop.
constexpr int64_t GZREAD_CALLS_MAX = 100000000;

} // namespace

// The library's gzread calls come here (the test is linked with --wrap=gzread).
extern "C" int __real_gzread(gzFile file, voidp buf, unsigned len);
extern "C" int __wrap_gzread(gzFile file, voidp buf, unsigned len)
{
    if (++gzreadCalls > GZREAD_CALLS_MAX) {
        fprintf(stderr, "the reader made %lld gzread calls: it does not stop\n",
                (long long)gzreadCalls);
        abort();
    }
    const int got = __real_gzread(file, buf, len);
    gzreadBytes += got > 0 ? got : 0;
    return got;
}

namespace
{

using fixture::Bytes;
using fixture::Nbt;

constexpr int REPEATS = 20000;

struct HostileCase {
    const char *what;
    Bytes (*build)();
};

// A root compound holding the hostile tag and nothing after it.
Bytes Root(const Nbt &hostile)
{
    Nbt n;
    n.Compound("");
    n.raw(hostile.bytes());
    return n.bytes();
}

Bytes Repeat(Nbt n, const Bytes &unit)
{
    for (int i = 0; i < REPEATS; i++)
        n.raw(unit);
    return Root(n);
}

const HostileCase kCases[] = {
    {"list of 2^31 - 1 TAG_End, then empty lists as tags",
     [] {
         return Repeat(Nbt().List("a", 0, INT32_MAX), {9, 0, 0, 0, 0, 0, 0, 0});
     }},
    {"list of 2^31 - 1 empty lists, the data ending after some",
     [] {
         return Repeat(Nbt().List("a", 9, INT32_MAX), {0, 0, 0, 0, 0});
     }},
    {"list of 2^31 - 1 lists of TAG_End, each claiming 2^31 - 1",
     [] {
         return Repeat(Nbt().List("a", 9, INT32_MAX), {0, 0x7f, 0xff, 0xff, 0xff});
     }},
    {"list of 2^31 - 1 empty compounds",
     [] { return Repeat(Nbt().List("a", 10, INT32_MAX), {0}); }},
    {"list of 2^31 - 1 empty strings",
     [] {
         return Repeat(Nbt().List("a", 8, INT32_MAX), {0, 0});
     }},
    {"list of 2^31 - 1 byte arrays of length -1",
     [] {
         return Repeat(Nbt().List("a", 7, INT32_MAX), {0xff, 0xff, 0xff, 0xff});
     }},
    {"list of 2^31 - 1 unknown elements",
     [] { return Repeat(Nbt().List("a", 200, INT32_MAX), {1}); }},
    {"lists nested as deep as the data allows",
     [] {
         return Repeat(Nbt().List("a", 9, 1), {9, 0, 0, 0, 1});
     }},
    {"compounds nested as deep as the data allows",
     [] {
         return Repeat(Nbt().Compound("a"), {10, 0, 0});
     }},
    {"lists of compounds nested as deep as the data allows",
     [] {
         return Repeat(Nbt().List("a", 10, 1), {9, 0, 0, 9, 10, 0, 0, 0, 1});
     }},
    {"byte array, int array and list of longs of 2^31 - 1",
     [] {
         return Root(Nbt()
                         .tag(7, "b")
                         .be32(INT32_MAX)
                         .tag(11, "i")
                         .be32(INT32_MAX)
                         .List("l", 4, INT32_MAX)
                         .raw(Bytes(REPEATS, 1)));
     }},
};

class HostileNbt : public ::testing::Test
{
  protected:
    void SetUp() override { dir = fixture::TempDir("gelvane-hostile"); }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(HostileNbt, PassedOverInWorkProportionalToItsBytes)
{
    for (const HostileCase &c : kCases) {
        SCOPED_TRACE(c.what);
        const Bytes data = c.build();

        // From memory: the search ends at the end of the data.
        int32_t cursor = 0;
        NbtReader memory = NbtMemoryReader(data.data(), int32_t(data.size()), &cursor);
        NbtSkipRootHeader(memory);
        EXPECT_EQ(NbtFindTag(memory, "absent"), 0);
        EXPECT_EQ(cursor, int32_t(data.size()));

        // From a gzip file: the same search, with every read counted. Each read takes at
        // least one byte of the data, except the few that find its end.
        const std::string path = dir + "/level.dat";
        ASSERT_TRUE(fixture::WriteFile(path, fixture::GzipCompress(data)));
        gzFile file = gzopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        NbtReader gzip = NbtGzipReader(file);
        gzreadCalls = 0;
        NbtSkipRootHeader(gzip);
        EXPECT_EQ(NbtFindTag(gzip, "absent"), 0);
        EXPECT_LE(gzreadCalls, int64_t(data.size()) + 16) << data.size() << " bytes";
        gzclose(file);
    }
}

// A level.dat that holds its Data after a byte array of 2^31 - 1 zeros: read on as a stream,
// every query would inflate 2 GiB, and again for each search that goes back.
TEST_F(HostileNbt, LevelDatOfGibibytesOfZerosIsInflatedOnlyToTheBound)
{
    const Bytes prefix = Nbt().Compound("").tag(TAG_Byte_Array, "pad").be32(INT32_MAX).bytes();
    const Bytes suffix = Nbt()
                             .Compound("Data")
                             .Int("SpawnX", 1)
                             .Int("SpawnY", 2)
                             .Int("SpawnZ", 3)
                             .Long("RandomSeed", 4)
                             .Compound("Player")
                             .DoubleList("Pos", {5, 6, 7})
                             .End()
                             .End()
                             .End()
                             .bytes();

    // The stream is made without holding its zeros; a short one shows it is the real thing.
    const Bytes shortOne = fixture::GzipWithZeros(prefix, 5 << 20, suffix);
    ASSERT_TRUE(fixture::WriteFile(dir + "/short.gz", shortOne));
    gzFile file = gzopen((dir + "/short.gz").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Bytes inflated(prefix.size() + (5 << 20) + suffix.size() + 1);
    EXPECT_EQ(gzread(file, inflated.data(), unsigned(inflated.size())), int(inflated.size() - 1));
    EXPECT_EQ(gzclose(file), Z_OK) << "the CRC-32 and the length check";
    Bytes expected = prefix;
    expected.resize(prefix.size() + (5 << 20), 0);
    expected.insert(expected.end(), suffix.begin(), suffix.end());
    inflated.pop_back();
    EXPECT_TRUE(inflated == expected);

    const Bytes huge = fixture::GzipWithZeros(prefix, INT32_MAX, suffix);
    ASSERT_FALSE(huge.empty());
    ASSERT_LT(huge.size(), 4u << 20);
    ASSERT_TRUE(fixture::WriteFile(dir + "/level.dat", huge));
    const char *world = dir.c_str();
    gzreadBytes = 0;
    int x = 9, y = 9, z = 9;
    GetSpawn(world, &x, &y, &z);
    EXPECT_EQ(x | y | z, 0);
    GetPlayerSpawn(world, &x, &y, &z);
    EXPECT_EQ(x | y | z, 0);
    GetPlayer(world, &x, &y, &z);
    EXPECT_EQ(x | y | z, 0);
    long long seed = 9;
    GetRandomSeed(world, &seed);
    EXPECT_EQ(seed, 0);
    EXPECT_EQ(GvLevelValues(world), 0);
    EXPECT_LE(gzreadBytes, int64_t(GZIP_FILE_MAX) + 1)
        << "the file is inflated once, and no further than the bound";
}

} // namespace
