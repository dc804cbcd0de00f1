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

// The indices of a width known when compiling, so that the shifts and the count per long are
// constants and a long's indices unroll, with the highest kept in a register: a section's 4096
// indices then cost less to unpack than to inflate. Returns the highest index.
template <int Bits> uint16_t UnpackNonSpanning(const uint8_t *longs, int32_t count, uint16_t *out)
{
    constexpr int perLong = 64 / Bits;
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    const int32_t whole = count / perLong;
    uint16_t highest = 0;
    for (int32_t l = 0; l < whole; l++, out += perLong) {
        const uint64_t v = LongAt(longs, l);
        for (int k = 0; k < perLong; k++) {
            const uint16_t index = uint16_t(v >> (k * Bits) & mask);
            out[k] = index;
            highest = index > highest ? index : highest;
        }
    }
    uint64_t v = whole * perLong < count ? LongAt(longs, whole) : 0;
    for (int32_t i = whole * perLong; i < count; i++, v >>= Bits, out++) {
        *out = uint16_t(v & mask);
        highest = *out > highest ? *out : highest;
    }
    return highest;
}

// Indices that run on from one long into the next (chunks before NON_SPANNING_DATA_VERSION of
// a width that does not divide 64): a window of the bits not yet used, refilled a long at a
// time. Returns the highest index.
template <int Bits> uint16_t UnpackSpanning(const uint8_t *longs, int32_t count, uint16_t *out)
{
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    uint64_t window = 0;
    int held = 0;
    int32_t next = 0;
    uint16_t highest = 0;
    for (int32_t i = 0; i < count; i++) {
        uint16_t index;
        if (held >= Bits) {
            index = uint16_t(window & mask);
            window >>= Bits;
            held -= Bits;
        } else {
            const uint64_t v = LongAt(longs, next++);
            index = uint16_t((held ? window | v << held : v) & mask);
            const int used = Bits - held; // bits of v taken by this index
            window = v >> used;
            held = 64 - used;
        }
        out[i] = index;
        highest = index > highest ? index : highest;
    }
    return highest;
}

template <int Bits>
uint16_t Unpack(const uint8_t *longs, bool spanning, int32_t count, uint16_t *out)
{
    // A width that divides 64 packs the same either way.
    if (!spanning || 64 % Bits == 0)
        return UnpackNonSpanning<Bits>(longs, count, out);
    return UnpackSpanning<Bits>(longs, count, out);
}

using UnpackFunction = uint16_t (*)(const uint8_t *, bool, int32_t, uint16_t *);

// Indexed by width, 1 to 16.
constexpr UnpackFunction kUnpack[17] = {
    nullptr,    Unpack<1>,  Unpack<2>,  Unpack<3>,  Unpack<4>,  Unpack<5>,
    Unpack<6>,  Unpack<7>,  Unpack<8>,  Unpack<9>,  Unpack<10>, Unpack<11>,
    Unpack<12>, Unpack<13>, Unpack<14>, Unpack<15>, Unpack<16>,
};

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
                  uint16_t *out, uint16_t *highest)
{
    if (bits < 1 || bits > 16 || count < 0 || longCount != PackedLongCount(count, bits, spanning))
        return 0;
    const uint16_t top = kUnpack[bits](longs, spanning, count, out);
    if (highest)
        *highest = top;
    return 1;
}
