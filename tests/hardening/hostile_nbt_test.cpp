// NBT built to make a reader work without end: lists that claim 2^31 - 1 elements the data
// does not hold, elements that consume nothing, nesting as deep as the data allows, and
// arrays whose byte counts overflow 32 bits. Each must be passed over in work proportional
// to its bytes: a search through it counts every gzread the reader makes, and stops at
// the end of the data.
#include "fixture.h"
#include "world/nbt.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

int64_t gzreadCalls = 0;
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
    return __real_gzread(file, buf, len);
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

} // namespace
