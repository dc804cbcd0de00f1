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
    struct ZerosCase {
        int32_t zeros;
        int expected; // the sum of every value read: the spawn, Pos and the seed
    };
    // The stream is made without holding its zeros; a short one, read whole, shows it is
    // the real thing.
    const ZerosCase cases[] = {{5 << 20, 1 + 2 + 3 + 5 + 6 + 7 + 4}, {INT32_MAX, 0}};
    for (const ZerosCase &c : cases) {
        SCOPED_TRACE(c.zeros);
        const Bytes file = fixture::LevelDatAfterZeros(c.zeros);
        ASSERT_FALSE(file.empty());
        ASSERT_LT(file.size(), 4u << 20);
        const std::string world = dir + "/" + std::to_string(c.zeros);
        ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", file));
        gzreadBytes = 0;
        int sum = 0, x = 9, y = 9, z = 9;
        GetSpawn(world.c_str(), &x, &y, &z);
        sum += x + y + z;
        GetPlayerSpawn(world.c_str(), &x, &y, &z);
        sum += x + y + z;
        GetPlayer(world.c_str(), &x, &y, &z);
        sum += x + y + z;
        long long seed = 9;
        GetRandomSeed(world.c_str(), &seed);
        EXPECT_EQ(sum + seed, c.expected);
        EXPECT_EQ(GvLevelValues(world.c_str()) != 0, c.expected != 0);
        EXPECT_LE(gzreadBytes, int64_t(GZIP_FILE_MAX) + 1)
            << "the file is inflated once, and no further than the bound";
        if (c.zeros < GZIP_FILE_MAX) {
            // Read to its end, the stream's CRC-32 and length hold.
            gzFile whole = gzopen((world + "/level.dat").c_str(), "rb");
            ASSERT_NE(whole, nullptr);
            Bytes piece(1 << 16);
            int got;
            while ((got = gzread(whole, piece.data(), unsigned(piece.size()))) > 0) {
            }
            EXPECT_EQ(got, 0) << gzerror(whole, &got);
            gzclose(whole);
        }
    }
}

} // namespace
