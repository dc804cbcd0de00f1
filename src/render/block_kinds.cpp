#include "render/block_kinds.h"

#include "gelvane.h"
#include "render/biome_tint.h"
#include "render/block_ids.h"
#include "render/block_variants.h"

#include <algorithm>

namespace
{

constexpr int BLOCK_FLOWING_WATER = 8;
constexpr int BLOCK_VINE = 106;
constexpr int BLOCK_LEAVES_2 = 161;
constexpr int BLOCK_DOUBLE_PLANT = 175;
constexpr int PLAINS = 1; // the biome whose grass and foliage the built-in colours show
constexpr uint32_t DEFAULT_WATER = 0x3F76E4;

// Which biome colour a block takes.
enum TintKind { TINT_NONE, TINT_GRASS, TINT_FOLIAGE, TINT_WATER };

TintKind TintOf(int id, int data)
{
    switch (id) {
    case BLOCK_GRASS:
        return TINT_GRASS;
    case BLOCK_TALL_GRASS: // shrub, grass, fern
        return data == 1 || data == 2 ? TINT_GRASS : TINT_NONE;
    case BLOCK_DOUBLE_PLANT: // double tallgrass and large fern
        return data == 2 || data == 3 ? TINT_GRASS : TINT_NONE;
    case BLOCK_LEAVES: // oak and jungle; spruce and birch keep fixed colours
        return (data & 3) == 0 || (data & 3) == 3 ? TINT_FOLIAGE : TINT_NONE;
    case BLOCK_LEAVES_2: // acacia and dark oak
        return TINT_FOLIAGE;
    case BLOCK_VINE:
        return TINT_FOLIAGE;
    case BLOCK_FLOWING_WATER:
    case BLOCK_WATER:
        return TINT_WATER;
    default:
        return TINT_NONE;
    }
}

// The data value that selects the block's kind: a double plant's upper half has the kind
// of the half below it.
int KindData(const ChunkData *chunk, int index, int id)
{
    const int data = ChunkDataValue(chunk, index);
    if (id != BLOCK_DOUBLE_PLANT || data < 8)
        return data;
    return index >= CHUNK_COLUMN_COUNT &&
                   ChunkBlock(chunk, index - CHUNK_COLUMN_COUNT) == BLOCK_DOUBLE_PLANT
               ? ChunkDataValue(chunk, index - CHUNK_COLUMN_COUNT)
               : 0;
}

uint32_t TintColor(TintKind kind, int biome)
{
    switch (kind) {
    case TINT_GRASS:
        return BiomeGrassColor(biome);
    case TINT_FOLIAGE:
        return BiomeFoliageColor(biome);
    case TINT_WATER:
        return BiomeClimateOf(biome).water;
    case TINT_NONE:
        break;
    }
    return 0;
}

uint32_t ReferenceTint(TintKind kind)
{
    return kind == TINT_WATER ? DEFAULT_WATER : TintColor(kind, PLAINS);
}

// Each channel of color scaled by the ratio of the channel of tint to that of reference.
uint32_t ScaleByTint(uint32_t color, uint32_t tint, uint32_t reference)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t c = (color >> shift) & 0xff;
        const uint32_t t = (tint >> shift) & 0xff;
        const uint32_t r = std::max<uint32_t>((reference >> shift) & 0xff, 1);
        out |= std::min<uint32_t>(c * t / r, 255) << shift;
    }
    return out;
}

} // namespace

uint8_t BlockKindBits(int id)
{
    if (id < 0 || id >= 256)
        return 0;
    uint8_t bits = 0;
    for (int data = 0; data < 16; data++) {
        if (BlockVariantWord(id, data) != 0)
            bits |= KIND_VARIANTS;
        if (TintOf(id, data) != TINT_NONE)
            bits |= KIND_TINT;
    }
    return bits;
}

uint8_t KindMaskOf(uint32_t flags)
{
    return uint8_t(((flags & RF_BLOCK_VARIANTS) ? KIND_VARIANTS : 0) |
                   ((flags & RF_BIOME_TINT) ? KIND_TINT : 0));
}

uint32_t KindColor(const ChunkData *chunk, int index, int id, const BlockInfo &row, uint8_t mask,
                   double *alpha)
{
    const int data = KindData(chunk, index, id);
    uint32_t color = row.color;
    *alpha = row.alpha;
    const uint32_t word = (mask & KIND_VARIANTS) ? BlockVariantWord(id, data) : 0;
    if (word != 0) {
        const double a = double(word & 0xff) / 255.0;
        color = uint32_t(double(word >> 24) * a) << 16 |
                uint32_t(double((word >> 16) & 0xff) * a) << 8 |
                uint32_t(double((word >> 8) & 0xff) * a);
        *alpha = a;
    }
    const int biome = chunk->biomes[index & (CHUNK_COLUMN_COUNT - 1)];
    const TintKind tint = TintOf(id, data);
    if ((mask & KIND_TINT) && tint != TINT_NONE && biome != NO_BIOME)
        color = ScaleByTint(color, TintColor(tint, biome), ReferenceTint(tint));
    return color;
}
