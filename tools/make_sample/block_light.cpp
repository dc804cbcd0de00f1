/*
 * Floods block light through a 16 by 16 by 256 chunk, starting from its emitting blocks. A table
 * indexed by block id says which blocks let light in and which give it off; the two lookups expose
 * it and the spread reads it directly. Levels are held one byte per block while they spread, then
 * packed into nibbles.
 */
#include "block_light.h"

#include "blocks.h"

#include <algorithm>
#include <vector>

namespace sample
{

namespace
{

struct LightTable {
    bool passes[256];
    uint8_t emitted[256];
};

LightTable MakeLightTable()
{
    LightTable t{};
    const uint8_t passing[] = {0,   6,   8,   9,   10,  11,  18,  20,  27,  28,  30,  31,  32,  37,
                               38,  39,  40,  50,  51,  55,  59,  63,  64,  65,  66,  68,  69,  70,
                               71,  72,  75,  76,  77,  78,  79,  83,  85,  90,  96,  101, 102, 104,
                               105, 106, 107, 111, 113, 115, 131, 132, 140, 141, 142, 143, 144};
    for (uint8_t id : passing)
        t.passes[id] = true;
    const std::pair<uint8_t, uint8_t> sources[] = {{10, 15}, {11, 15}, {50, 14}, {51, 15},
                                                   {74, 9},  {76, 7},  {89, 15}, {90, 11},
                                                   {91, 15}, {124, 15}};
    for (auto [id, level] : sources)
        t.emitted[id] = level;
    return t;
}

const LightTable kLight = MakeLightTable();

} // namespace

bool PassesLight(uint8_t id)
{
    return kLight.passes[id];
}

int LightEmitted(uint8_t id)
{
    return kLight.emitted[id];
}

void SpreadBlockLight(fixture::ChunkContent &chunk)
{
    std::vector<uint8_t> level(65536, 0);
    // One queue per light level; handling the brightest first means each block is set
    // once, to its final level.
    std::vector<uint32_t> queue[16];
    const uint8_t *blocks = chunk.blocks.data();
    for (uint32_t i = 0; i < 65536; i++) {
        // A source is queued even if it stops light: id 89 holds 15 and gives its neighbours 14,
        // though no light enters it.
        int l = kLight.emitted[blocks[i]];
        if (l > 0) {
            level[i] = uint8_t(l);
            queue[l].push_back(i);
        }
    }
    // Level 1 is not spread, as its neighbours would get 0.
    for (int l = 15; l >= 2; l--) {
        for (size_t k = 0; k < queue[l].size(); k++) {
            uint32_t i = queue[l][k];
            // A weak source raised by a brighter neighbour was queued again at the higher level,
            // so its old entry is stale.
            if (level[i] != l)
                continue;
            int x = int(i & 15), z = int(i >> 4 & 15), y = int(i >> 8);
            // Without these edge checks a step of -1 from x 0 would land on x 15 of the row
            // before.
            const int next[6][2] = {{x > 0, -1},  {x < 15, 1},   {z > 0, -16},
                                    {z < 15, 16}, {y > 0, -256}, {y < 255, 256}};
            for (const auto &n : next) {
                if (!n[0])
                    continue;
                uint32_t j = uint32_t(int(i) + n[1]);
                if (kLight.passes[blocks[j]] && level[j] < l - 1) {
                    level[j] = uint8_t(l - 1);
                    queue[l - 1].push_back(j);
                }
            }
        }
    }
    std::fill(chunk.blockLight.begin(), chunk.blockLight.end(), 0);
    // The even index takes the low nibble: levels 14 and 13 pack to 0xDE.
    for (uint32_t i = 0; i < 65536; i += 2)
        chunk.blockLight[i / 2] = uint8_t(level[i] | level[i + 1] << 4);
}

} // namespace sample
