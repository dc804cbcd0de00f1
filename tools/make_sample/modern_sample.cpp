#include "modern_sample.h"

#include "blocks.h"
#include "modern_blocks.h"
#include "noise.h"

#include <cmath>
#include <vector>

namespace sample
{

namespace
{

using fixture::BlockState;
using fixture::ModernChunk;

// Noise streams of the deep layer, apart from those of the terrain above.
enum DeepStream : uint64_t {
    DEEP_BEDROCK = 101,
    DEEP_SLATE,
    DEEP_ORES,
    DEEP_TUFF,
    DEEP_CAVES,
    DEEP_TUNNELS,
    DEEP_BIOMES,
    LEAF_DISTANCE,
};

constexpr int DEEPSLATE_TOP = 8; // stone gives way to deepslate from here down

uint64_t Salt(const Overworld &w, DeepStream s)
{
    return w.seed ^ uint64_t(s) * 0x9e3779b97f4a7c15ULL;
}

// Interns the states of one chunk once each: a state's index by a small code, the numeric
// id for plain blocks and the codes below for the variants.
struct StateCodes {
    enum : int {
        DEEPSLATE_OF = 256, // + the numeric id of stone or an ore: its deepslate form
        LEAVES_AT = 512,    // + distance from the trunk
        SNOWY_GRASS = 520,
        TUFF,
        CAVE_AIR,
        CODE_COUNT
    };
    ModernChunk &chunk;
    std::vector<int> index = std::vector<int>(CODE_COUNT, -1);

    uint16_t Of(int code)
    {
        int &i = index[size_t(code)];
        if (i < 0)
            i = chunk.State(Make(code));
        return uint16_t(i);
    }

    static BlockState Make(int code)
    {
        if (code == SNOWY_GRASS)
            return {"minecraft:grass_block", {{"snowy", "true"}}};
        if (code == TUFF)
            return {"minecraft:tuff", {}};
        if (code == CAVE_AIR)
            return {"minecraft:cave_air", {}};
        if (code >= LEAVES_AT)
            return {"minecraft:oak_leaves",
                    {{"distance", std::to_string(code - LEAVES_AT)}, {"persistent", "false"}}};
        if (code >= DEEPSLATE_OF) {
            BlockState s = ModernBlock(uint8_t(code - DEEPSLATE_OF));
            if (code - DEEPSLATE_OF == BLOCK_STONE || code - DEEPSLATE_OF == BLOCK_BEDROCK)
                return {"minecraft:deepslate", {{"axis", "y"}}};
            s.name.insert(10, "deepslate_"); // after "minecraft:"
            return s;
        }
        return ModernBlock(uint8_t(code));
    }
};

bool HasDeepslateForm(uint8_t id)
{
    return id == BLOCK_STONE || id == BLOCK_COAL_ORE || id == BLOCK_IRON_ORE ||
           id == BLOCK_GOLD_ORE || id == BLOCK_LAPIS_ORE || id == BLOCK_REDSTONE_ORE ||
           id == BLOCK_DIAMOND_ORE;
}

// The deep layer's rock at (x, y, z), y below 0: deepslate with ores in small clumps.
int DeepRock(const Overworld &w, int x, int y, int z)
{
    if (Noise3(x, y, z, 18, 9, Salt(w, DEEP_TUFF)) > 0.74)
        return StateCodes::TUFF;
    const double u = Unit3(x >> 1, y >> 1, z >> 1, Salt(w, DEEP_ORES));
    if (Unit3(x, y, z, Salt(w, DEEP_ORES) + 1) > 0.55)
        return StateCodes::DEEPSLATE_OF + int(BLOCK_STONE);
    const uint8_t ore = u < 0.006   ? BLOCK_IRON_ORE
                        : u < 0.009 ? BLOCK_GOLD_ORE
                        : u < 0.011 ? BLOCK_LAPIS_ORE
                        : u < 0.017 ? BLOCK_REDSTONE_ORE
                        : u < 0.021 ? BLOCK_DIAMOND_ORE
                                    : BLOCK_STONE;
    return StateCodes::DEEPSLATE_OF + ore;
}

// The state code of the deep layer at (x, y, z), y -64 to -1: a bedrock floor, noise
// caves of air and one level of tunnels, carved as the game's carvers leave cave air.
int DeepBlock(const Overworld &w, int x, int y, int z, double tunnel, bool ridge)
{
    if (y == -64 || (y < -60 && Unit3(x, y, z, Salt(w, DEEP_BEDROCK)) < (-60 - y) / 4.0))
        return BLOCK_BEDROCK;
    if (y > -58 && Noise3(x, y, z, 26, 13, Salt(w, DEEP_CAVES)) > 0.76)
        return BLOCK_AIR;
    if (ridge && std::fabs(y - tunnel) < 2.2)
        return StateCodes::CAVE_AIR;
    return DeepRock(w, x, y, z);
}

// The state code of the numeric block id at (x, y, z) of content, y 0 to 255.
int UpperBlock(const Overworld &w, const fixture::ChunkContent &content, int lx, int y, int lz,
               int x, int z)
{
    const uint8_t id = content.at(lx, y, lz);
    if (y < DEEPSLATE_TOP && (id == BLOCK_BEDROCK || HasDeepslateForm(id)) &&
        Unit3(x, y, z, Salt(w, DEEP_SLATE)) < double(DEEPSLATE_TOP - y) / DEEPSLATE_TOP)
        return StateCodes::DEEPSLATE_OF + id;
    if (id == BLOCK_BEDROCK) // the floor lies at y -64 now
        return BLOCK_STONE;
    if (id == BLOCK_LEAVES)
        return StateCodes::LEAVES_AT + 1 + int(Hash3(x, y, z, Salt(w, LEAF_DISTANCE)) % 3);
    if (id == BLOCK_GRASS && y < 255 && content.at(lx, y + 1, lz) == BLOCK_SNOW)
        return StateCodes::SNOWY_GRASS;
    return id;
}

// The y above the highest block of each column that stops light, from y 0 to 255.
void LightTops(const fixture::ChunkContent &content, ModernChunk &chunk)
{
    for (int i = 0; i < 256; i++) {
        chunk.lightTops[size_t(i)] = 0;
        for (int y = 255; y >= 0; y--)
            if (!PassesLight(content.blocks[size_t(y * 256 + i)])) {
                chunk.lightTops[size_t(i)] = y + 1;
                break;
            }
    }
}

// The state codes of y 0 to 255, one per block of content, into the sections of chunk from
// y 0 up, with content's block light.
void CopyUpper(const fixture::ChunkContent &content, ModernChunk &chunk,
               const std::vector<uint16_t> &codes, StateCodes &states)
{
    const size_t at = size_t(-chunk.BottomY()) * 256;
    for (size_t i = 0; i < 65536; i++)
        chunk.blocks[at + i] = codes[i] == 0 ? 0 : states.Of(codes[i]);
    std::copy(content.blockLight.begin(), content.blockLight.end(),
              chunk.blockLight.begin() + std::ptrdiff_t(at / 2));
}

} // namespace

ModernChunk ModernOverworldChunk(const Overworld &w, int cx, int cz,
                                 const fixture::ChunkContent &content)
{
    ModernChunk chunk(-4, 24);
    StateCodes states{chunk};
    std::vector<uint16_t> codes(65536);
    for (int lz = 0; lz < 16; lz++)
        for (int lx = 0; lx < 16; lx++) {
            const int x = cx * 16 + lx, z = cz * 16 + lz;
            const uint64_t s = Salt(w, DEEP_TUNNELS);
            const bool ridge = std::fabs(Fbm2(x, z, 80, 2, s) - 0.5) < 0.02;
            const double tunnel = -30 + (Noise2(x, z, 40, s + 100) - 0.5) * 16.0;
            for (int y = -64; y < 0; y++) {
                const int code = DeepBlock(w, x, y, z, tunnel, ridge);
                chunk.Set(lx, y, lz, code == BLOCK_AIR ? 0 : states.Of(code));
            }
            for (int y = 0; y < 256; y++)
                codes[size_t(y * 256 + lz * 16 + lx)] =
                    uint16_t(UpperBlock(w, content, lx, y, lz, x, z));
        }
    CopyUpper(content, chunk, codes, states);
    LightTops(content, chunk);

    for (int cellZ = 0; cellZ < 4; cellZ++)
        for (int cellX = 0; cellX < 4; cellX++) {
            const int lx = cellX * 4 + 2, lz = cellZ * 4 + 2;
            const uint8_t surface = chunk.Biome(ModernBiome(content.biomes[size_t(lz * 16 + lx)]));
            const double deep = Noise2(cx * 16 + lx, cz * 16 + lz, 96, Salt(w, DEEP_BIOMES));
            const uint8_t below = deep > 0.66   ? chunk.Biome("minecraft:dripstone_caves")
                                  : deep < 0.30 ? chunk.Biome("minecraft:lush_caves")
                                                : surface;
            for (int y = -64; y < 320; y += 4)
                chunk.SetCell(lx, y, lz, y < 0 ? below : surface);
        }
    return chunk;
}

ModernChunk ModernFlatChunk(const fixture::ChunkContent &content)
{
    ModernChunk chunk(0, 16);
    StateCodes states{chunk};
    std::vector<uint16_t> codes(content.blocks.begin(), content.blocks.end());
    CopyUpper(content, chunk, codes, states);
    LightTops(content, chunk);
    for (int cellZ = 0; cellZ < 4; cellZ++)
        for (int cellX = 0; cellX < 4; cellX++) {
            const uint8_t biome =
                chunk.Biome(ModernBiome(content.biomes[size_t(cellZ * 4 * 16 + cellX * 4)]));
            for (int y = 0; y < 256; y += 4)
                chunk.SetCell(cellX * 4, y, cellZ * 4, biome);
        }
    return chunk;
}

} // namespace sample
