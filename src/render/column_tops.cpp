#include "render/column_tops.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace
{

// Byte i of a word read from memory is column i of its eight.
static_assert(std::endian::native == std::endian::little);

// The top bit of each byte of w that is not 0.
uint64_t NonZeroBytes(uint64_t w)
{
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    return (((w & low7) + low7) | w) & ~low7;
}

constexpr int PREFETCH_LAYERS = 8; // how far ahead of a walk down the layers are asked for

// Layers are read whole, eight columns to a word,
// and sections of air passed over, which costs far less than walking each column through
// the air above the ground; the heights and ids found are merged into words of eight
// without a branch.
template <bool Wide, typename Id>
void FindTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
              Id (&topIds)[CHUNK_COLUMN_COUNT])
{
    constexpr int words = CHUNK_COLUMN_COUNT / 8;
    uint64_t open[words];  // the top bit of byte i of word w: column w * 8 + i is still open
    uint64_t found[words]; // byte i of word w: the top of column w * 8 + i once it is
                           // closed, less 256 when high[w]'s byte i is 1
    uint64_t high[words];
    uint64_t ids[words];     // byte i of word w: the block at that top
    uint64_t highIds[words]; // byte i of word w: the high byte of its id
    for (int w = 0; w < words; w++) {
        open[w] = 0x8080808080808080ull;
        found[w] = 0;
        high[w] = 0;
        ids[w] = 0;
        highIds[w] = 0;
    }
    bool asked = false; // whether the layers just below y have been asked for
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
        const uint64_t height = 0x0101010101010101ull * uint64_t(y & 0xff);
        const uint64_t above = 0x0101010101010101ull * uint64_t(y >> 8);
        uint64_t stillOpen = 0;
        // A layer of a section with ids from 256 up closes its columns on either byte; one
        // of ids below 256 pays nothing for that.
        const auto close = [&](auto wide, const uint8_t *highLayer) {
            for (int w = 0; w < words; w++) {
                uint64_t bytes, highBytes = 0;
                memcpy(&bytes, layer + w * 8, 8);
                if constexpr (decltype(wide)::value)
                    memcpy(&highBytes, highLayer + w * 8, 8);
                const uint64_t nonZero = NonZeroBytes(bytes | highBytes);
                const uint64_t closing = ((open[w] & nonZero) >> 7) * 0xff;
                found[w] |= height & closing;
                high[w] |= above & closing;
                ids[w] |= bytes & closing;
                if constexpr (decltype(wide)::value)
                    highIds[w] |= highBytes & closing;
                open[w] &= ~nonZero;
                stillOpen |= open[w];
            }
        };
        const HighBytes highBytes = Wide ? ChunkHighBytes(chunk, y >> 4) : HighBytes{};
        if (highBytes.plane) {
            uint8_t unpacked[CHUNK_COLUMN_COUNT];
            close(std::true_type{}, HighLayer(highBytes, y & 15, unpacked));
        } else
            close(std::false_type{}, nullptr);
        if (stillOpen == 0)
            break;
    }
    uint8_t openBytes[CHUNK_COLUMN_COUNT], foundBytes[CHUNK_COLUMN_COUNT],
        highBytes[CHUNK_COLUMN_COUNT];
    memcpy(openBytes, open, sizeof openBytes);
    memcpy(foundBytes, found, sizeof foundBytes);
    memcpy(highBytes, high, sizeof highBytes);
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        tops[c] = openBytes[c] != 0 ? int16_t(-1) : int16_t(highBytes[c] << 8 | foundBytes[c]);
    if constexpr (Wide) {
        uint8_t idBytes[CHUNK_COLUMN_COUNT], highIdBytes[CHUNK_COLUMN_COUNT];
        memcpy(idBytes, ids, sizeof idBytes);
        memcpy(highIdBytes, highIds, sizeof highIdBytes);
        for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
            topIds[c] = uint16_t(highIdBytes[c] << 8 | idBytes[c]);
    } else {
        memcpy(topIds, ids, sizeof topIds);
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
