// Every region chunk compression (gzip, zlib, none, the game's LZ4 block stream) and the
// external c.X.Z.mcc chunk file.
#include "library_state.h"
#include "world/chunk_decompress.h"
#include "world/chunk_payload.h"
#include "world/external_chunk.h"
#include "world/lz4_block_stream.h"
#include "world/world_file.h"

#include "fixture.h"
#include "lz4_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using fixture::Bytes;
using lz4_fixture::BlockHeader;
using lz4_fixture::Lz4Stream;

namespace
{

// Filler bytes rather than real NBT, since the decompressors compare bytes without parsing them.
// Values stay in 0 to 250 and repeat every 251 bytes until i / 300 steps up, which shifts the
// pattern: i = 300 gives 2101 % 251 = 93. A shorter sample is a prefix of a longer one.
Bytes SampleNbt(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; i++)
        out[i] = uint8_t((i * 7 + i / 300) % 251);
    return out;
}

// ok is kept as the int DecompressChunk returned, so a comparison with a bool also pins success to
// exactly 1. nbt is empty on failure.
struct Decompressed {
    int ok;
    Bytes nbt;
};

Decompressed Decompress(int compression, const Bytes &in, size_t capacity = LARGE_CHUNK_NBT_SIZE)
{
    // Static, so its state carries over from one call to the next, and a failed stream is followed
    // by good ones on the same inflater.
    static ChunkInflater inflater = {};
    Bytes out(capacity);
    const uint8_t *nbt = nullptr;
    size_t size = 0;
    const int ok = DecompressChunk(&inflater, compression, in.data(), in.size(), out.data(),
                                   capacity, &nbt, &size);
    // DecompressChunk hands back a pointer and a size, so the bytes are copied here, before out
    // goes away. After a failure nbt may still be null and is not read.
    return {ok, ok ? Bytes(nbt, nbt + size) : Bytes{}};
}

TEST(Xxh32, KnownDigests)
{
    // The length comes from strlen, so the terminating zero is not hashed.
    const auto hash = [](const char *s, uint32_t seed) {
        return Xxh32(reinterpret_cast<const uint8_t *>(s), strlen(s), seed);
    };
    EXPECT_EQ(hash("", 0), 0x02CC5D05u);
    EXPECT_EQ(hash("abc", 0), 0x32D153FFu);
    // 39 bytes take in every stage of the hash: two 16-byte stripes, one 4-byte word and 3 single
    // bytes. The shorter inputs skip the stripes.
    EXPECT_EQ(hash("Nobody inspects the spammish repetition", 0), 0xE2293B2Fu);
}

TEST(ChunkDecompress, EveryCompressionOnEveryInflatePath)
{
    const Bytes nbt = SampleNbt(300000); // several LZ4 blocks
    const struct {
        int compression;
        Bytes data;
    } kCases[] = {
        {CHUNK_COMPRESSION_GZIP, fixture::GzipCompress(nbt)},
        {CHUNK_COMPRESSION_ZLIB, fixture::ZlibCompress(nbt)},
        {CHUNK_COMPRESSION_NONE, nbt},
        {CHUNK_COMPRESSION_LZ4, Lz4Stream(nbt)},
        {CHUNK_COMPRESSION_LZ4, Lz4Stream(nbt, true)},
    };
    // The knob lives in the global Library, so both inflate settings run over the same cases,
    // including those that use no inflate at all.
    for (int zlib : {0, 1}) {
        Library.knobs.inflateWithZlib = zlib;
        for (const auto &c : kCases) {
            const Decompressed d = Decompress(c.compression, c.data);
            EXPECT_TRUE(d.ok) << "compression " << c.compression << ", zlib " << zlib;
            EXPECT_TRUE(d.nbt == nbt) << "compression " << c.compression << ", zlib " << zlib;
            // The same data with one byte of room too few fails rather than cut the chunk.
            EXPECT_FALSE(Decompress(c.compression, c.data, nbt.size() - 1).ok)
                << "compression " << c.compression;
        }
    }
    // Put back for the tests that follow in this process. The checks above are EXPECTs, so a
    // failing one still reaches this line.
    Library.knobs.inflateWithZlib = 0;
    // The data is a valid zlib stream, so the number alone must cause the refusal. 130 is zlib
    // with the external bit, 2 | 128, which DecodeChunkPayload accepts but DecompressChunk does
    // not.
    for (int compression : {0, 5, 127, 130})
        EXPECT_FALSE(Decompress(compression, fixture::ZlibCompress(nbt)).ok) << compression;
}

TEST(ChunkDecompress, DamagedLz4StreamsFail)
{
    const Bytes nbt = SampleNbt(2000);
    const Bytes good = Lz4Stream(nbt, true);
    ASSERT_TRUE(Decompress(CHUNK_COMPRESSION_LZ4, good).ok);
    // Works on a copy, so a case differs from the good stream in one byte. Offsets follow the
    // block header: 8 bytes of magic, the token at 8, two 4-byte lengths, then the checksum at 8 +
    // 1 + 4 + 4 = 17.
    const auto patched = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // The end mark is a bare header with no data after it, so dropping one header's length leaves
    // the data blocks whole.
    const Bytes withoutEnd(good.begin(), good.end() - long(LZ4_BLOCK_HEADER_SIZE));
    Bytes rawLengthsDiffer;
    BlockHeader(rawLengthsDiffer, LZ4_METHOD_RAW | 6, 4, 5, 0);
    Bytes overBlockSize; // level 0 allows 1024 bytes a block
    // Checksum, data and end mark are all correct here, which leaves the 1025 bytes against the
    // limit of 1024 as the one reason to fail.
    BlockHeader(overBlockSize, LZ4_METHOD_RAW, 1025, 1025, Lz4BlockChecksum(nbt.data(), 1025));
    overBlockSize.insert(overBlockSize.end(), nbt.begin(), nbt.begin() + 1025);
    BlockHeader(overBlockSize, LZ4_METHOD_RAW, 0, 0, 0);
    // A good end mark has zero lengths and a zero checksum, as the one closing overBlockSize does;
    // this one carries 1.
    Bytes endWithChecksum;
    BlockHeader(endWithChecksum, LZ4_METHOD_RAW | 6, 0, 0, 1);
    Bytes followedByJunk = good;
    followedByJunk.insert(followedByJunk.end(), {1, 2, 3});

    const struct {
        const char *what;
        Bytes data;
        bool ok;
    } kCases[] = {
        {"bytes after the end mark are ignored", followedByJunk, true},
        {"magic misspelt", patched(0, 'l'), false},
        {"unknown method", patched(8, 0x30 | 6), false},
        {"checksum of other bytes", patched(17, uint8_t(good[17] ^ 1)), false},
        {"a decoded byte changed",
         patched(LZ4_BLOCK_HEADER_SIZE + 5, uint8_t(~good[LZ4_BLOCK_HEADER_SIZE + 5])), false},
        {"no end mark", withoutEnd, false},
        {"cut inside a block", Bytes(good.begin(), good.begin() + 100), false},
        {"cut inside a header", Bytes(good.begin(), good.begin() + 10), false},
        {"raw block whose lengths differ", rawLengthsDiffer, false},
        {"block longer than its token allows", overBlockSize, false},
        {"end mark with a checksum", endWithChecksum, false},
        {"empty", Bytes{}, false},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(Decompress(CHUNK_COMPRESSION_LZ4, c.data).ok, c.ok) << c.what;
#if defined(GELVANE_HAVE_LZ4)
    // The header stays intact and the flipped byte lies in the block's compressed data, so the
    // failure has to come from decoding or from the checksum of what was decoded.
    Bytes lz4 = Lz4Stream(nbt);
    lz4[LZ4_BLOCK_HEADER_SIZE + 2] ^= 0x55;
    EXPECT_FALSE(Decompress(CHUNK_COMPRESSION_LZ4, lz4).ok) << "damaged LZ4 sequence";
#endif
}

TEST(ExternalChunk, PathAndWholeFileUpToTheBound)
{
    const std::string dir = fixture::TempDir("gelvane-mcc");
    char path[256];
    ASSERT_TRUE(ExternalChunkPath(path, sizeof path, dir.c_str(), -1, -33));
    EXPECT_EQ(std::string(path), dir + PATH_SEPARATOR "region" PATH_SEPARATOR "c.-1.-33.mcc");
    // The room needed past dir is 17 characters for the region folder and c.0.0.mcc, plus the
    // terminator. With 10 the call must fail rather than give a shortened path.
    EXPECT_FALSE(ExternalChunkPath(path, dir.size() + 10, dir.c_str(), 0, 0));

    // Starts empty and is reused by all the reads below, so it has to grow from the small file to
    // the largest.
    ExternalChunkBuffer buffer = {};
    EXPECT_EQ(ReadExternalChunk(path, &buffer), -1) << "no such file";
    const Bytes small = SampleNbt(5000);
    ASSERT_TRUE(fixture::WriteFile(path, small));
    ASSERT_EQ(ReadExternalChunk(path, &buffer), int64_t(small.size()));
    EXPECT_EQ(memcmp(buffer.bytes, small.data(), small.size()), 0);

    // The bound is inclusive: a file of exactly this size is read whole, and one byte more gives
    // -1.
    const Bytes largest = SampleNbt(EXTERNAL_CHUNK_MAX_SIZE);
    ASSERT_TRUE(fixture::WriteFile(path, largest));
    ASSERT_EQ(ReadExternalChunk(path, &buffer), int64_t(largest.size()));
    EXPECT_EQ(memcmp(buffer.bytes, largest.data(), largest.size()), 0);
    Bytes tooLarge = largest;
    tooLarge.push_back(0);
    ASSERT_TRUE(fixture::WriteFile(path, tooLarge));
    EXPECT_EQ(ReadExternalChunk(path, &buffer), -1);
    // One byte past the bound is enough to tell an oversized file from one that just fits, so the
    // buffer need not grow further.
    EXPECT_LE(buffer.capacity, EXTERNAL_CHUNK_MAX_SIZE + 1);
    FreeExternalChunkBuffer(&buffer);
    EXPECT_EQ(buffer.bytes, nullptr);
}

// A chunk's record as its first sector holds it: length, compression byte, data.
Bytes Record(uint8_t compression, const Bytes &data, int32_t length = -1)
{
    // The stored length counts the compression byte too. The default is negative because 0 is
    // itself a length under test.
    if (length < 0)
        length = int32_t(data.size() + 1);
    // The length is big-endian: 70000 bytes of data give 70001, written 00 01 11 71.
    Bytes out;
    for (int k = 3; k >= 0; k--)
        out.push_back(uint8_t(uint32_t(length) >> (8 * k)));
    out.push_back(compression);
    out.insert(out.end(), data.begin(), data.end());
    // Rounds up to whole 4096-byte sectors: 4 + 70001 = 70005 bytes become 18 sectors, or 73728
    // bytes. A claimed length of 80000 therefore runs past the record.
    out.resize((out.size() + 4095) / 4096 * 4096, 0); // the sectors' padding
    return out;
}

TEST(ChunkPayload, RecordsOfEveryKindInTheRegionFileAndBesideIt)
{
    const std::string dir = fixture::TempDir("gelvane-payload");
    const Bytes nbt = SampleNbt(70000);
    const Bytes large = SampleNbt(3u << 20); // past the ordinary 2 MiB buffer
    const Bytes tooLarge = SampleNbt(LARGE_CHUNK_NBT_SIZE + 1);
    // The external files share z = -7 and differ in x, so a case picks its file by x alone. No
    // file is written for x = 8.
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/c.5.-7.mcc", fixture::ZlibCompress(large)));
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/c.6.-7.mcc", Lz4Stream(nbt)));
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/c.7.-7.mcc", fixture::ZlibCompress(tooLarge)));
    const Bytes external = {0, 0, 0, 1}; // the length of the compression byte alone
    // Just five bytes, without sector padding: the length 1 and the compression byte, whose 128
    // bit sends the reader to the .mcc file.
    const auto externalRecord = [&](uint8_t compression) {
        Bytes r = external;
        r.push_back(compression);
        return r;
    };
    const struct {
        const char *what;
        Bytes record;
        int x;
        const Bytes *expected; // null: the record fails
    } kCases[] = {
        {"zlib", Record(2, fixture::ZlibCompress(nbt)), 0, &nbt},
        {"gzip", Record(1, fixture::GzipCompress(nbt)), 0, &nbt},
        {"uncompressed", Record(3, nbt), 0, &nbt},
        {"LZ4", Record(4, Lz4Stream(nbt)), 0, &nbt},
        {"zlib past 2 MiB", Record(2, fixture::ZlibCompress(large)), 0, &large},
        {"uncompressed past 2 MiB", Record(3, large), 0, &large},
        {"zlib past 16 MiB", Record(2, fixture::ZlibCompress(tooLarge)), 0, nullptr},
        {"external zlib past 2 MiB", externalRecord(2 | 128), 5, &large},
        {"external LZ4", externalRecord(4 | 128), 6, &nbt},
        {"external zlib past 16 MiB", externalRecord(2 | 128), 7, nullptr},
        {"external file missing", externalRecord(2 | 128), 8, nullptr},
        {"external file of another compression", externalRecord(1 | 128), 6, nullptr},
        {"compression 5", Record(5, fixture::ZlibCompress(nbt)), 0, nullptr},
        {"compression 0", Record(0, nbt), 0, nullptr},
        {"length 0", Record(2, fixture::ZlibCompress(nbt), 0), 0, nullptr},
        {"length past the sectors read", Record(3, nbt, 80000), 0, nullptr},
    };
    static ChunkInflater inflater = {};
    // Shared by all cases, like the inflater, so a large or failed record is followed by others on
    // the same scratch memory.
    ChunkPayloadScratch scratch = {};
    // The ordinary 2 MiB buffer. The 3 MiB results cannot fit in it, so got must then point
    // elsewhere.
    Bytes buffer(2u << 20);
    for (const auto &c : kCases) {
        const uint8_t *got = nullptr;
        size_t size = 0;
        const int ok =
            DecodeChunkPayload(&inflater, &scratch, c.record.data(), int64_t(c.record.size()),
                               buffer.data(), buffer.size(), dir.c_str(), c.x, -7, &got, &size);
        // Comparing the int with a bool requires exactly 1 for success and 0 for failure.
        ASSERT_EQ(ok, c.expected != nullptr) << c.what;
        if (ok) {
            EXPECT_TRUE(Bytes(got, got + size) == *c.expected) << c.what;
        }
    }
    // Freed after the last comparison, because got may point into the scratch memory.
    FreeChunkPayloadScratch(&scratch);
}

} // namespace
