#include "world/palette_indices.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GELVANE_UNPACK_SSE2 1
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define GELVANE_MAP_SSSE3 1
#endif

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

// The highest of count indices: eight lanes at a time, so that the comparisons do not wait on
// one another.
uint16_t Highest(const uint16_t *indices, int32_t count)
{
    int32_t i = 0;
    uint16_t highest = 0;
#if defined(GELVANE_UNPACK_SSE2)
    // SSE2 compares 16-bit lanes as signed: flipping the top bit orders unsigned ones alike.
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    __m128i top = flip;
    for (; i + 8 <= count; i += 8)
        top = _mm_max_epi16(
            top,
            _mm_xor_si128(flip, _mm_loadu_si128(reinterpret_cast<const __m128i *>(indices + i))));
    uint16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), _mm_xor_si128(top, flip));
    for (uint16_t lane : lanes)
        highest = lane > highest ? lane : highest;
#endif
    for (; i < count; i++)
        highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}

// The indices of a width known when compiling, so that the shifts and the count per long are
// constants and a long's indices unroll. Returns the highest index.
template <int Bits> uint16_t UnpackNonSpanning(const uint8_t *longs, int32_t count, uint16_t *out)
{
    constexpr int perLong = 64 / Bits;
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    const int32_t whole = count / perLong;
    uint16_t *o = out;
    for (int32_t l = 0; l < whole; l++, o += perLong) {
        const uint64_t v = LongAt(longs, l);
        for (int k = 0; k < perLong; k++)
            o[k] = uint16_t(v >> (k * Bits) & mask);
    }
    uint64_t v = whole * perLong < count ? LongAt(longs, whole) : 0;
    for (int32_t i = whole * perLong; i < count; i++, v >>= Bits)
        out[i] = uint16_t(v & mask);
    return Highest(out, count);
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

#if defined(GELVANE_UNPACK_SSE2)
// Four bits, the width of most sections (16 states or fewer), two longs at a time: each
// byte's low nibble is the earlier index, so splitting the bytes into nibbles and
// interleaving them gives 32 indices in order.
template <> uint16_t UnpackNonSpanning<4>(const uint8_t *longs, int32_t count, uint16_t *out)
{
    const int32_t pairs = count / 32;
    const __m128i nibble = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128();
    __m128i top = zero;
    for (int32_t p = 0; p < pairs; p++, out += 32) {
        const __m128i v =
            _mm_set_epi64x(int64_t(LongAt(longs, 2 * p + 1)), int64_t(LongAt(longs, 2 * p)));
        const __m128i low = _mm_and_si128(v, nibble);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
        const __m128i first = _mm_unpacklo_epi8(low, high), second = _mm_unpackhi_epi8(low, high);
        top = _mm_max_epu8(top, _mm_max_epu8(first, second));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_unpacklo_epi8(second, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24), _mm_unpackhi_epi8(second, zero));
    }
    uint8_t lanes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), top);
    uint16_t highest = 0;
    for (uint8_t lane : lanes)
        highest = lane > highest ? lane : highest;
    // The rest, fewer than 32 indices, one at a time.
    for (int32_t i = pairs * 32; i < count; i++, out++) {
        *out = uint16_t(LongAt(longs, i / 16) >> (i % 16 * 4) & 15);
        highest = *out > highest ? *out : highest;
    }
    return highest;
}
#endif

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

#if defined(GELVANE_MAP_SSSE3)
// Sixteen indices at a time through one byte shuffle, where the processor has it: a palette
// of sixteen or fewer states, most sections', fits one register.
__attribute__((target("ssse3"))) int32_t MapSmallPalette(const uint16_t *indices, int32_t count,
                                                         const uint8_t *table, int32_t tableSize,
                                                         uint8_t *out)
{
    uint8_t padded[16] = {};
    memcpy(padded, table, size_t(tableSize));
    const __m128i lookup = _mm_loadu_si128(reinterpret_cast<const __m128i *>(padded));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(indices + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(indices + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_shuffle_epi8(lookup, _mm_packus_epi16(low, high)));
    }
    return i;
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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

void MapIndices(const uint16_t *indices, int32_t count, const uint8_t *table, int32_t tableSize,
                uint8_t *out)
{
    int32_t i = 0;
#if defined(GELVANE_MAP_SSSE3)
    if (tableSize <= 16 && HasSsse3())
        i = MapSmallPalette(indices, count, table, tableSize, out);
#endif
    // Eight ids gathered into one word and stored at once.
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        for (int k = 0; k < 8; k++)
            word |= uint64_t(table[indices[i + k]]) << (8 * k);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        memcpy(out + i, &word, 8);
    }
    for (; i < count; i++)
        out[i] = table[indices[i]];
}

namespace
{

// Byte j of a section's four-bit indices in native order (indices 2j and 2j + 1, the
// earlier in the low nibble) is byte j ^ 7 of the big-endian longs.
uint8_t NibblePair(const uint8_t *longs, int32_t j)
{
    return longs[j ^ 7];
}

#if defined(GELVANE_MAP_SSSE3)
// The two longs at longs as 16 bytes of index pairs in order.
__attribute__((target("ssse3"))) __m128i NibblePairs(const uint8_t *longs)
{
    const __m128i reverse = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(longs)), reverse);
}

__attribute__((target("ssse3"))) void MapNibblesSsse3(const uint8_t *longs,
                                                      const uint8_t (&table)[16], uint8_t *out)
{
    const __m128i lookup = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int32_t at = 0; at < NIBBLE_INDEX_LONGS * 8; at += 16, out += 32) {
        const __m128i v = NibblePairs(longs + at);
        const __m128i low = _mm_and_si128(v, nibble);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                         _mm_shuffle_epi8(lookup, _mm_unpacklo_epi8(low, high)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16),
                         _mm_shuffle_epi8(lookup, _mm_unpackhi_epi8(low, high)));
    }
}

__attribute__((target("ssse3"))) void
MapNibblesToNibblesSsse3(const uint8_t *longs, const uint8_t (&table)[16], uint8_t *out)
{
    const __m128i lookup = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int32_t at = 0; at < NIBBLE_INDEX_LONGS * 8; at += 16, out += 16) {
        const __m128i v = NibblePairs(longs + at);
        const __m128i low = _mm_shuffle_epi8(lookup, _mm_and_si128(v, nibble));
        const __m128i high = _mm_shuffle_epi8(lookup, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                         _mm_or_si128(low, _mm_slli_epi16(high, 4)));
    }
}
#endif

} // namespace

int HighestNibbleIndex(const uint8_t *longs)
{
    int32_t at = 0;
    uint8_t highest = 0;
#if defined(GELVANE_UNPACK_SSE2)
    // The order of the bytes does not matter for the highest.
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i top = _mm_setzero_si128();
    for (; at + 16 <= NIBBLE_INDEX_LONGS * 8; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(longs + at));
        top = _mm_max_epu8(top, _mm_max_epu8(_mm_and_si128(v, nibble),
                                             _mm_and_si128(_mm_srli_epi16(v, 4), nibble)));
    }
    uint8_t lanes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), top);
    for (uint8_t lane : lanes)
        highest = lane > highest ? lane : highest;
#endif
    for (; at < NIBBLE_INDEX_LONGS * 8; at++) {
        const uint8_t pair = longs[at];
        highest = uint8_t(pair & 15) > highest ? uint8_t(pair & 15) : highest;
        highest = uint8_t(pair >> 4) > highest ? uint8_t(pair >> 4) : highest;
    }
    return highest;
}

int NibbleIndexAt(const uint8_t *longs, int32_t i)
{
    const uint8_t pair = NibblePair(longs, i >> 1);
    return i % 2 == 0 ? pair & 15 : pair >> 4;
}

void MapNibbleIndices(const uint8_t *longs, const uint8_t (&table)[16], uint8_t *out)
{
#if defined(GELVANE_MAP_SSSE3)
    if (HasSsse3()) {
        MapNibblesSsse3(longs, table, out);
        return;
    }
#endif
    for (int32_t j = 0; j < NIBBLE_INDEX_LONGS * 8; j++) {
        const uint8_t pair = NibblePair(longs, j);
        out[2 * j] = table[pair & 15];
        out[2 * j + 1] = table[pair >> 4];
    }
}

void MapNibbleIndicesToNibbles(const uint8_t *longs, const uint8_t (&table)[16], uint8_t *out)
{
#if defined(GELVANE_MAP_SSSE3)
    if (HasSsse3()) {
        MapNibblesToNibblesSsse3(longs, table, out);
        return;
    }
#endif
    for (int32_t j = 0; j < NIBBLE_INDEX_LONGS * 8; j++) {
        const uint8_t pair = NibblePair(longs, j);
        out[j] = uint8_t(table[pair & 15] | table[pair >> 4] << 4);
    }
}

void PackNibbles(const uint8_t *bytes, uint8_t *out)
{
    int32_t i = 0;
#if defined(GELVANE_UNPACK_SSE2)
    // In each 16-bit lane the even block is the low byte: its nibble stays, the odd one's
    // moves down four bits to join it.
    const __m128i even = _mm_set1_epi16(0x00ff), odd = _mm_set1_epi16(0x0ff0);
    for (; i + 32 <= 4096; i += 32, out += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i + 16));
        const __m128i pa =
            _mm_or_si128(_mm_and_si128(a, even), _mm_and_si128(_mm_srli_epi16(a, 4), odd));
        const __m128i pb =
            _mm_or_si128(_mm_and_si128(b, even), _mm_and_si128(_mm_srli_epi16(b, 4), odd));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(pa, pb));
    }
#endif
    for (; i < 4096; i += 2)
        *out++ = uint8_t(bytes[i] | bytes[i + 1] << 4);
}
