#include "render/column_tops.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
constexpr int WORDS = CHUNK_COLUMN_COUNT / 8;

// What the walk down the layers knows, word by word of eight columns.
struct OpenColumns {
    uint64_t open[WORDS];  // the top bit of byte i of word w: column w * 8 + i is still open
    uint64_t found[WORDS]; // byte i of word w: the top of column w * 8 + i once it is
                           // closed, less 256 when high[w]'s byte i is 1
    uint64_t high[WORDS];
    uint64_t ids[WORDS];     // byte i of word w: the block at that top
    uint64_t highIds[WORDS]; // byte i of word w: the high byte of that block's id
};

// Closes the open columns whose block in layer y is not air; Wide reads the layer's high
// id bytes too, so that a section of ids below 256 pays nothing for them. Returns whether
// any column is still open.
template <bool Wide>
bool CloseColumns(OpenColumns &c, const uint8_t *layer, const uint8_t *highLayer, int y)
{
    const uint64_t height = 0x0101010101010101ull * uint64_t(y & 0xff);
    const uint64_t above = 0x0101010101010101ull * uint64_t(y >> 8);
    uint64_t stillOpen = 0;
    for (int w = 0; w < WORDS; w++) {
        uint64_t bytes, highBytes = 0;
        memcpy(&bytes, layer + w * 8, 8);
        if constexpr (Wide)
            memcpy(&highBytes, highLayer + w * 8, 8);
        const uint64_t nonZero = NonZeroBytes(bytes | highBytes);
        const uint64_t closing = ((c.open[w] & nonZero) >> 7) * 0xff;
        c.found[w] |= height & closing;
        c.high[w] |= above & closing;
        c.ids[w] |= bytes & closing;
        if constexpr (Wide)
            c.highIds[w] |= highBytes & closing;
        c.open[w] &= ~nonZero;
        stillOpen |= c.open[w];
    }
    return stillOpen != 0;
}

} // namespace

// Layers are read whole, eight columns to a word,
// and sections of air passed over, which costs far less than walking each column through
// the air above the ground; the heights and ids found are merged into words of eight
// without a branch.
void FindColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                    uint16_t (&topIds)[CHUNK_COLUMN_COUNT])
{
    OpenColumns c;
    for (int w = 0; w < WORDS; w++) {
        c.open[w] = 0x8080808080808080ull;
        c.found[w] = 0;
        c.high[w] = 0;
        c.ids[w] = 0;
        c.highIds[w] = 0;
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
        const uint8_t *high = ChunkHighPlane(chunk, y >> 4);
        const bool open =
            high ? CloseColumns<true>(c, layer, high + (y & 15) * CHUNK_COLUMN_COUNT, y)
                 : CloseColumns<false>(c, layer, nullptr, y);
        if (!open)
            break;
    }
    uint8_t openBytes[CHUNK_COLUMN_COUNT], foundBytes[CHUNK_COLUMN_COUNT],
        highBytes[CHUNK_COLUMN_COUNT], idBytes[CHUNK_COLUMN_COUNT], highIdBytes[CHUNK_COLUMN_COUNT];
    memcpy(openBytes, c.open, sizeof openBytes);
    memcpy(foundBytes, c.found, sizeof foundBytes);
    memcpy(highBytes, c.high, sizeof highBytes);
    memcpy(idBytes, c.ids, sizeof idBytes);
    memcpy(highIdBytes, c.highIds, sizeof highIdBytes);
    for (int i = 0; i < CHUNK_COLUMN_COUNT; i++) {
        tops[i] = openBytes[i] != 0 ? int16_t(-1) : int16_t(highBytes[i] << 8 | foundBytes[i]);
        topIds[i] = uint16_t(highIdBytes[i] << 8 | idBytes[i]);
    }
}
