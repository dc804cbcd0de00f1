/*
 * Decodes a run of framed blocks into one buffer, checking each header before its payload is
 * touched and each block's checksum after its bytes are written. DecodeLz4BlockStream copies raw
 * blocks, hands the others to liblz4, and verifies both kinds through Lz4BlockChecksum, a masked
 * Xxh32. After a failure out may hold earlier blocks, but *produced is not written.
 */
#include "world/lz4_block_stream.h"

#include <cstring>

#if defined(GELVANE_HAVE_LZ4)
#include <lz4.h>
#endif

const uint8_t Lz4BlockMagic[8] = {'L', 'Z', '4', 'B', 'l', 'o', 'c', 'k'};

namespace
{

constexpr uint32_t kPrime1 = 2654435761u;
constexpr uint32_t kPrime2 = 2246822519u;
constexpr uint32_t kPrime3 = 3266489917u;
constexpr uint32_t kPrime4 = 668265263u;
constexpr uint32_t kPrime5 = 374761393u;

uint32_t Rotl(uint32_t v, int r)
{
    return v << r | v >> (32 - r);
}

// Assembled byte by byte, so neither alignment nor the host's byte order matters.
uint32_t Le32(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint32_t Round(uint32_t acc, uint32_t lane)
{
    return Rotl(acc + lane * kPrime2, 13) * kPrime1;
}

} // namespace

uint32_t Xxh32(const uint8_t *data, size_t n, uint32_t seed)
{
    const uint8_t *p = data;
    const uint8_t *end = data + n;
    uint32_t h;
    if (n >= 16) {
        uint32_t v1 = seed + kPrime1 + kPrime2, v2 = seed + kPrime2, v3 = seed, v4 = seed - kPrime1;
        for (; end - p >= 16; p += 16) {
            v1 = Round(v1, Le32(p));
            v2 = Round(v2, Le32(p + 4));
            v3 = Round(v3, Le32(p + 8));
            v4 = Round(v4, Le32(p + 12));
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
    } else {
        h = seed + kPrime5;
    }
    // The tail goes by words, then bytes: 23 bytes make one 16-byte stripe, one word and three
    // single bytes.
    h += uint32_t(n);
    for (; end - p >= 4; p += 4)
        h = Rotl(h + Le32(p) * kPrime3, 17) * kPrime4;
    for (; p < end; p++)
        h = Rotl(h + *p * kPrime5, 11) * kPrime1;
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}

uint32_t Lz4BlockChecksum(const uint8_t *data, size_t n)
{
    return Xxh32(data, n, LZ4_STREAM_SEED) & 0x0FFFFFFFu;
}

int DecodeLz4BlockStream(const uint8_t *in, size_t n, uint8_t *out, size_t capacity,
                         size_t *produced)
{
    size_t at = 0;
    size_t made = 0;
    for (;;) {
        // at never passes n, so the subtraction cannot wrap.
        if (n - at < LZ4_BLOCK_HEADER_SIZE)
            return 0;
        const uint8_t *header = in + at;
        if (memcmp(header, Lz4BlockMagic, sizeof Lz4BlockMagic) != 0)
            return 0;
        // A token of 0x26 gives method 0x20 and sizeLog 16, so a block of at most 65536 bytes.
        const uint8_t method = header[8] & 0xf0;
        const int sizeLog = 10 + (header[8] & 0x0f);
        const uint32_t packed = Le32(header + 9);
        const uint32_t length = Le32(header + 13);
        const uint32_t checksum = Le32(header + 17);
        at += LZ4_BLOCK_HEADER_SIZE;
        // liblz4 takes its sizes as int, hence the bound on packed; length is already held to 32
        // MiB by the largest sizeLog, 25. Zero lengths must come together, since they form the end
        // mark.
        if ((method != LZ4_METHOD_RAW && method != LZ4_METHOD_LZ4) || length > (1u << sizeLog) ||
            packed > INT32_MAX || (length == 0) != (packed == 0) ||
            (method == LZ4_METHOD_RAW && packed != length))
            return 0;
        if (length == 0) {
            if (checksum != 0)
                return 0;
            *produced = made;
            return 1;
        }
        // Comparing with what remains, not adding to at or made, keeps large header values from
        // overflowing.
        if (packed > n - at || length > capacity - made)
            return 0;
        uint8_t *dst = out + made;
        if (method == LZ4_METHOD_RAW) {
            memcpy(dst, in + at, length);
        } else {
#if defined(GELVANE_HAVE_LZ4)
            if (LZ4_decompress_safe(reinterpret_cast<const char *>(in + at),
                                    reinterpret_cast<char *>(dst), int(packed),
                                    int(length)) != int(length))
                return 0;
#else
            return 0; // built without liblz4
#endif
        }
        if (Lz4BlockChecksum(dst, length) != checksum)
            return 0;
        at += packed;
        made += length;
    }
}
