// Region chunk inflation through zlib and through libdeflate: both accept exactly the
// whole zlib streams with a good checksum whose output fits, and nothing else.
#include "caller_load.h"
#include "library_state.h"
#include "world/chunk_inflate.h"

#include "fixture.h"
#include "world/chunk_cache.h"
#include "world/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using fixture::Bytes;

struct InflateCase {
    const char *what;
    Bytes input;
    size_t capacity;
    bool inflates;
};

Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = uint8_t((i * 31) ^ (i >> 7));
    return b;
}

std::vector<InflateCase> Cases()
{
    const Bytes data = Pattern(5000);
    const Bytes good = fixture::ZlibCompress(data);
    Bytes badSum = good;
    badSum.back() ^= 1;
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    Bytes dictionary = good;
    dictionary[0] = 0x78;
    dictionary[1] = 0x20; // FDICT set, and 0x7820 is a multiple of 31 as the header check asks
    Bytes raw(good.begin() + 2, good.end() - 4);
    return {
        {"whole stream into a larger buffer", good, 6000, true},
        {"output exactly fills the buffer", good, 5000, true},
        {"bytes after the stream are ignored", trailing, 5000, true},
        {"output one byte too many", good, 4999, false},
        {"wrong checksum", badSum, 5000, false},
        {"stream cut short", Bytes(good.begin(), good.end() - 5), 5000, false},
        {"preset dictionary asked for", dictionary, 5000, false},
        {"deflate data without the zlib header", raw, 5000, false},
        {"no data", Bytes(), 5000, false},
    };
}

// The paths this build has: zlib always, libdeflate when built in.
std::vector<int> Paths()
{
    return HaveLibdeflate() ? std::vector<int>{1, 0} : std::vector<int>{1};
}

class InflatePathsTest : public testing::Test
{
  protected:
    void TearDown() override { Library.knobs.inflateWithZlib = 0; }
};

TEST_F(InflatePathsTest, BothPathsAcceptTheSameStreams)
{
    const Bytes data = Pattern(5000);
    ChunkInflater *inflater =
        &Library.callerLoader.inflater; // kept for the process, as the loader's
    for (int zlib : Paths()) {
        Library.knobs.inflateWithZlib = zlib;
        for (const InflateCase &c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + (zlib ? " (zlib)" : " (libdeflate)"));
            Bytes out(c.capacity + 16, 0xEE);
            size_t produced = 0;
            const int ok = InflateChunk(inflater, c.input.data(), c.input.size(), out.data(),
                                        c.capacity, &produced);
            ASSERT_EQ(ok, c.inflates ? 1 : 0);
            if (c.inflates) {
                ASSERT_EQ(produced, data.size());
                EXPECT_TRUE(Bytes(out.begin(), out.begin() + long(produced)) == data);
            }
            for (size_t i = c.capacity; i < out.size(); i++)
                ASSERT_EQ(out[i], 0xEE) << "written past the buffer at " << i;
        }
    }
}

// A chunk of exactly 2 MiB of NBT loads through either path, one byte more through none.
TEST_F(InflatePathsTest, LoaderTakesUpTo2MiBThroughEitherPath)
{
    for (int zlib : Paths()) {
        Library.knobs.inflateWithZlib = zlib;
        SCOPED_TRACE(zlib ? "zlib" : "libdeflate");
        for (size_t extra : {size_t(0), size_t(1)}) {
            fixture::ChunkContent content;
            content.layer(0, 3, 7);
            fixture::Bytes nbt = fixture::ChunkNbt(0, 0, content);
            // Padding after the root compound is inflated too and counts towards the limit.
            nbt.resize(INFLATE_BUFFER_SIZE + extra, 0);
            const std::string dir = fixture::TempDir("gelvane-inflate");
            ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca",
                                           fixture::Region().put(0, 0, nbt).build()));
            ChunkData *chunk = LoadOnCaller(dir.c_str(), 0, 0);
            EXPECT_EQ(chunk != nullptr, extra == 0) << extra;
            if (chunk) {
                EXPECT_EQ(ChunkBlock(chunk, 3 * 256 + 5), 7);
                EXPECT_EQ(ChunkBlock(chunk, 4 * 256 + 5), 0);
                DiscardChunk(chunk);
            }
        }
    }
}

} // namespace
