#include "render/column_tops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GELVANE_TOPS_SSE2 1
#endif

namespace
{

// Byte i of a vector read from memory is column i of its sixteen.
static_assert(std::endian::native == std::endian::little);

// Sixteen bytes of a layer and the masks made from them, each byte 0 or 0xff: SSE2 where
// the processor has it, two words of eight bytes elsewhere.
#if defined(GELVANE_TOPS_SSE2)
using Bytes16 = __m128i;

Bytes16 Load16(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
Bytes16 Splat16(uint8_t b)
{
    return _mm_set1_epi8(char(b));
}
Bytes16 ZeroMask16(Bytes16 v)
{
    return _mm_cmpeq_epi8(v, _mm_setzero_si128());
}
Bytes16 And16(Bytes16 a, Bytes16 b)
{
    return _mm_and_si128(a, b);
}
Bytes16 AndNot16(Bytes16 notThis, Bytes16 b) // b & ~notThis
{
    return _mm_andnot_si128(notThis, b);
}
Bytes16 Or16(Bytes16 a, Bytes16 b)
{
    return _mm_or_si128(a, b);
}
bool AllZero16(Bytes16 v)
{
    return _mm_movemask_epi8(ZeroMask16(v)) == 0xffff;
}
#else
struct Bytes16 {
    uint64_t lo, hi;
};

Bytes16 Load16(const uint8_t *p)
{
    Bytes16 v;
    memcpy(&v.lo, p, 8);
    memcpy(&v.hi, p + 8, 8);
    return v;
}
Bytes16 Splat16(uint8_t b)
{
    const uint64_t w = 0x0101010101010101ull * b;
    return {w, w};
}
// 0xff for each byte of w that is 0, without a carry from one byte into the next.
uint64_t ZeroMask8(uint64_t w)
{
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    const uint64_t nonZero = (((w & low7) + low7) | w) & ~low7;
    return ~((nonZero >> 7) * 0xff);
}
Bytes16 ZeroMask16(Bytes16 v)
{
    return {ZeroMask8(v.lo), ZeroMask8(v.hi)};
}
Bytes16 And16(Bytes16 a, Bytes16 b)
{
    return {a.lo & b.lo, a.hi & b.hi};
}
Bytes16 AndNot16(Bytes16 notThis, Bytes16 b)
{
    return {~notThis.lo & b.lo, ~notThis.hi & b.hi};
}
Bytes16 Or16(Bytes16 a, Bytes16 b)
{
    return {a.lo | b.lo, a.hi | b.hi};
}
bool AllZero16(Bytes16 v)
{
    return (v.lo | v.hi) == 0;
}
#endif

constexpr int VECTORS = CHUNK_COLUMN_COUNT / 16; // of a layer
constexpr int PREFETCH_LAYERS = 8; // how far ahead of a walk down the layers are asked for

// What the walk knows of every column, sixteen to a vector: byte i of vector v is column
// v * 16 + i.
struct TopsFound {
    Bytes16 open[VECTORS];    // 0xff while the column has met only air
    Bytes16 height[VECTORS];  // the low byte of the column's top once it is closed
    Bytes16 above[VECTORS];   // its high byte: 1 for a top from 256 up
    Bytes16 ids[VECTORS];     // the low byte of the block at the top
    Bytes16 highIds[VECTORS]; // the high byte of its id
};

// Whether a layer holds only air: the layers of a section above the ground pay one pass
// of loads instead of the closing of every column.
bool LayerIsAir(const uint8_t *layer)
{
    Bytes16 any = Load16(layer);
    for (int v = 1; v < VECTORS; v++)
        any = Or16(any, Load16(layer + v * 16));
    return AllZero16(any);
}

// Closes the open columns whose block in layer y is not air: its low bytes in layer, its
// high bytes in highLayer for a section of ids from 256 up (Wide). Returns whether a
// column is left open.
template <bool Wide, bool Above>
bool CloseLayer(TopsFound &t, const uint8_t *layer, const uint8_t *highLayer, int y)
{
    const Bytes16 height = Splat16(uint8_t(y & 0xff)), above = Splat16(uint8_t(y >> 8));
    Bytes16 stillOpen = Splat16(0);
    for (int v = 0; v < VECTORS; v++) {
        const Bytes16 bytes = Load16(layer + v * 16);
        const Bytes16 highBytes = Wide ? Load16(highLayer + v * 16) : Splat16(0);
        const Bytes16 air = ZeroMask16(Wide ? Or16(bytes, highBytes) : bytes);
        const Bytes16 closing = AndNot16(air, t.open[v]);
        t.height[v] = Or16(t.height[v], And16(closing, height));
        if constexpr (Above)
            t.above[v] = Or16(t.above[v], And16(closing, above));
        t.ids[v] = Or16(t.ids[v], And16(closing, bytes));
        if constexpr (Wide)
            t.highIds[v] = Or16(t.highIds[v], And16(closing, highBytes));
        t.open[v] = And16(t.open[v], air);
        stillOpen = Or16(stillOpen, t.open[v]);
    }
    return !AllZero16(stillOpen);
}

// Layers are read whole, sixteen columns at a time, sections of air passed over, and
// layers of air in the others found with a pass of loads, which costs far less than
// walking each column through the air above the ground; the heights and ids found are
// merged without a branch.
template <bool Wide, typename Id>
void FindTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
              Id (&topIds)[CHUNK_COLUMN_COUNT])
{
    TopsFound t;
    for (int v = 0; v < VECTORS; v++) {
        t.open[v] = Splat16(0xff);
        t.height[v] = t.above[v] = t.ids[v] = t.highIds[v] = Splat16(0);
    }
    bool asked = false;  // whether the layers just below y have been asked for
    bool closed = false; // whether a column has been closed: below it, air layers are rare
    for (int y = depth; y >= 0; y--) {
        const uint8_t *section = chunk->blockSections[y >> 4];
        if (section == EmptySection) {
            asked = false;
            y &= ~15;
            continue;
        }
        const uint8_t *layer = section + (y & 15) * CHUNK_COLUMN_COUNT;
        // Layers further down are asked for early: read one by one, each would be a miss.
        const int last = std::max(0, y - PREFETCH_LAYERS);
        for (int below = asked ? last : y - 1; below >= last; below--)
            PrefetchLayer(chunk, below);
        asked = true;
        const HighBytes highBytes = Wide ? ChunkHighBytes(chunk, y >> 4) : HighBytes{};
        if (!highBytes.plane && !closed && LayerIsAir(layer))
            continue;
        closed = true;
        bool open;
        if (highBytes.plane) {
            uint8_t unpacked[CHUNK_COLUMN_COUNT];
            const uint8_t *highLayer = HighLayer(highBytes, y & 15, unpacked);
            open = y >= 256 ? CloseLayer<true, true>(t, layer, highLayer, y)
                            : CloseLayer<true, false>(t, layer, highLayer, y);
        } else {
            open = y >= 256 ? CloseLayer<false, true>(t, layer, nullptr, y)
                            : CloseLayer<false, false>(t, layer, nullptr, y);
        }
        if (!open)
            break;
    }
    uint8_t openBytes[CHUNK_COLUMN_COUNT], heightBytes[CHUNK_COLUMN_COUNT],
        aboveBytes[CHUNK_COLUMN_COUNT];
    memcpy(openBytes, t.open, sizeof openBytes);
    memcpy(heightBytes, t.height, sizeof heightBytes);
    memcpy(aboveBytes, t.above, sizeof aboveBytes);
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        tops[c] = openBytes[c] != 0 ? int16_t(-1) : int16_t(aboveBytes[c] << 8 | heightBytes[c]);
    if constexpr (Wide) {
        uint8_t idBytes[CHUNK_COLUMN_COUNT], highIdBytes[CHUNK_COLUMN_COUNT];
        memcpy(idBytes, t.ids, sizeof idBytes);
        memcpy(highIdBytes, t.highIds, sizeof highIdBytes);
        for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
            topIds[c] = uint16_t(highIdBytes[c] << 8 | idBytes[c]);
    } else {
        memcpy(topIds, t.ids, sizeof topIds);
    }
}

} // namespace

void FindColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                    uint8_t (&topIds)[CHUNK_COLUMN_COUNT])
{
    FindTops<false>(chunk, depth, tops, topIds);
}

void FindWideColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                        uint16_t (&topIds)[CHUNK_COLUMN_COUNT])
{
    FindTops<true>(chunk, depth, tops, topIds);
}
