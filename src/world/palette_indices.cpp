#include "world/palette_indices.h"

#include <cstring>

namespace
{

// ceil(log2 n) for n >= 1.
int CeilLog2(int32_t n)
{
    int bits = 0;
    while ((int64_t(1) << bits) < n)
        bits++;
    return bits;
}

uint64_t LongAt(const uint8_t *longs, int32_t i)
{
    uint64_t v;
    memcpy(&v, longs + int64_t(i) * 8, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    const uint8_t *b = longs + int64_t(i) * 8;
    v = 0;
    for (int k = 0; k < 8; k++)
        v = v << 8 | b[k];
    return v;
#endif
}

// The indices of a width known when compiling, so that the shifts and the count per long
// are constants: a section's 4096 indices cost about as much to unpack as to inflate.
template <int Bits> void UnpackNonSpanning(const uint8_t *longs, int32_t count, uint16_t *out)
{
    constexpr int perLong = 64 / Bits;
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    const int32_t whole = count / perLong;
    for (int32_t l = 0; l < whole; l++) {
        uint64_t v = LongAt(longs, l);
        for (int k = 0; k < perLong; k++, v >>= Bits)
            out[l * perLong + k] = uint16_t(v & mask);
    }
    uint64_t v = whole * perLong < count ? LongAt(longs, whole) : 0;
    for (int32_t i = whole * perLong; i < count; i++, v >>= Bits)
        out[i] = uint16_t(v & mask);
}

void UnpackNonSpanningAny(const uint8_t *longs, int32_t count, int bits, uint16_t *out)
{
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    const int perLong = 64 / bits;
    int32_t i = 0;
    for (int32_t l = 0; i < count; l++) {
        uint64_t v = LongAt(longs, l);
        for (int k = 0; k < perLong && i < count; k++, i++, v >>= bits)
            out[i] = uint16_t(v & mask);
    }
}

} // namespace

int BlockStateBits(int32_t n)
{
    if (n < 1 || n > 8192)
        return 0;
    const int bits = CeilLog2(n);
    return bits < 4 ? 4 : bits;
}

int BiomeBits(int32_t n)
{
    return n < 1 || n > 64 ? -1 : CeilLog2(n);
}

int32_t PackedLongCount(int32_t count, int bits, bool spanning)
{
    if (bits < 1 || bits > 32 || count < 0)
        return 0;
    if (spanning)
        return int32_t((int64_t(count) * bits + 63) / 64);
    const int32_t perLong = 64 / bits;
    return (count + perLong - 1) / perLong;
}

int UnpackIndices(const uint8_t *longs, int32_t longCount, int bits, bool spanning, int32_t count,
                  uint16_t *out)
{
    if (bits < 1 || bits > 16 || count < 0 || longCount != PackedLongCount(count, bits, spanning))
        return 0;
    // A width that divides 64 packs the same either way.
    if (!spanning || 64 % bits == 0) {
        switch (bits) {
        case 4:
            UnpackNonSpanning<4>(longs, count, out);
            break;
        case 5:
            UnpackNonSpanning<5>(longs, count, out);
            break;
        case 6:
            UnpackNonSpanning<6>(longs, count, out);
            break;
        case 7:
            UnpackNonSpanning<7>(longs, count, out);
            break;
        case 8:
            UnpackNonSpanning<8>(longs, count, out);
            break;
        default:
            UnpackNonSpanningAny(longs, count, bits, out);
        }
        return 1;
    }
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    // A window of the bits not yet used, refilled a long at a time.
    uint64_t window = 0;
    int held = 0;
    int32_t next = 0;
    for (int32_t i = 0; i < count; i++) {
        if (held >= bits) {
            out[i] = uint16_t(window & mask);
            window >>= bits;
            held -= bits;
            continue;
        }
        const uint64_t v = LongAt(longs, next++);
        const uint64_t joined = held ? window | v << held : v;
        out[i] = uint16_t(joined & mask);
        const int used = bits - held; // bits of v taken by this index
        window = v >> used;
        held = 64 - used;
    }
    return 1;
}
