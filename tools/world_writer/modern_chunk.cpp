/*
 * Turns a chunk held as flat arrays into uncompressed NBT bytes, and world settings into a
 * matching level.dat body. A caller builds a ModernChunk, gets indices from State and Biome before
 * storing them with Set and SetCell, then passes it to ModernChunkNbt. That writes the root and,
 * section by section, reduces the chunk-wide indices to a small local palette and packs them into
 * longs. The writers append to one shared Nbt, which keeps only bytes and tracks no nesting, so
 * call order is file order and each Compound needs its own End.
 */
#include "modern_chunk.h"

#include <algorithm>

namespace fixture
{

namespace
{

constexpr int kSectionBlocks = 4096;
constexpr int kSectionCells = 64;
constexpr int kHeightMapBits = 9; // heights 0 to 384 above the bottom

// The smallest width whose range covers n values: 16 gives 4, 17 gives 5, and 0 or 1 gives 0, a
// width Pack cannot divide by.
int CeilLog2(size_t n)
{
    int bits = 0;
    while ((size_t(1) << bits) < n)
        bits++;
    return bits;
}

// count indices of bits each, index i at bit (i % k) * bits of long i / k with k = 64 / bits.
std::vector<int64_t> Pack(const uint16_t *indices, size_t count, int bits)
{
    // No index straddles two longs; leftover high bits stay zero. At 5 bits a long holds 12
    // indices, so 4096 blocks take 342 longs. Each index must fit in bits, or the OR below would
    // spill into its neighbour.
    const size_t perLong = size_t(64 / bits);
    std::vector<uint64_t> longs((count + perLong - 1) / perLong, 0);
    for (size_t i = 0; i < count; i++)
        longs[i / perLong] |= uint64_t(indices[i]) << (i % perLong * size_t(bits));
    return std::vector<int64_t>(longs.begin(), longs.end());
}

void LongArray(Nbt &n, const char *name, const std::vector<int64_t> &longs)
{
    n.tag(12, name).be32(int32_t(longs.size()));
    for (int64_t v : longs)
        n.be64(v);
}

// A section's own palette, in the order its blocks first use them, and each block's index
// into it; every value of blocks is below limit.
void SectionPalette(const uint16_t *blocks, size_t count, size_t limit,
                    std::vector<uint16_t> *palette, std::vector<uint16_t> *indices)
{
    std::vector<int> local(limit, -1);
    palette->clear();
    indices->resize(count);
    for (size_t i = 0; i < count; i++) {
        // A reference, so that giving a state its slot also records it for later blocks. Values 5,
        // 5, 0 give palette {5, 0} and indices 0, 0, 1.
        int &slot = local[blocks[i]];
        if (slot < 0) {
            slot = int(palette->size());
            palette->push_back(blocks[i]);
        }
        (*indices)[i] = uint16_t(slot);
    }
}

// Writes the payload of one list element, which has no type byte or name of its own; hence a
// closing End without a Compound here.
void WriteState(Nbt &n, const BlockState &state)
{
    n.String("Name", state.name);
    if (!state.properties.empty()) {
        n.Compound("Properties");
        for (const auto &[key, value] : state.properties)
            n.String(key, value);
        n.End();
    }
    n.End();
}

void WriteBlockStates(Nbt &n, const ModernChunk &c, int s)
{
    std::vector<uint16_t> palette, indices;
    SectionPalette(c.blocks.data() + size_t(s) * kSectionBlocks, kSectionBlocks, c.states.size(),
                   &palette, &indices);
    n.Compound("block_states");
    n.List("palette", 10, int32_t(palette.size()));
    for (uint16_t state : palette)
        WriteState(n, c.states[state]);
    // Indices are at least 4 bits wide, so 2 to 16 states share one width and 17 states move to 5.
    if (palette.size() > 1)
        LongArray(n, "data",
                  Pack(indices.data(), indices.size(), std::max(4, CeilLog2(palette.size()))));
    n.End();
}

void WriteBiomes(Nbt &n, const ModernChunk &c, int s)
{
    // Widens the 8-bit cells to the 16-bit values SectionPalette takes.
    std::vector<uint16_t> cells(c.cells.begin() + s * kSectionCells,
                                c.cells.begin() + (s + 1) * kSectionCells);
    std::vector<uint16_t> palette, indices;
    SectionPalette(cells.data(), cells.size(), c.biomes.size(), &palette, &indices);
    n.Compound("biomes");
    n.List("palette", 8, int32_t(palette.size()));
    // A string inside a list is only its 2-byte length and its bytes, so String, which adds a type
    // and name, does not fit here.
    for (uint16_t biome : palette)
        n.be16(uint16_t(c.biomes[biome].size())).raw(c.biomes[biome]);
    // Biomes have no minimum width: 3 names take 2 bits, so 64 cells fill 2 longs. The size check
    // also keeps a width of 0 away from Pack.
    if (palette.size() > 1)
        LongArray(n, "data", Pack(indices.data(), indices.size(), CeilLog2(palette.size())));
    n.End();
}

// The sky light of section s, or empty where no block of it sees the sky.
Bytes SkyLight(const ModernChunk &c, int s)
{
    Bytes out(2048, 0);
    bool any = false;
    for (int i = 0; i < kSectionBlocks; i++)
        if (c.BottomY() + s * 16 + i / 256 >= c.lightTops[size_t(i % 256)]) {
            // Full light is 15, a whole nibble: the high one for odd i, the low one for even i.
            out[size_t(i) / 2] |= uint8_t(i % 2 ? 0xF0 : 0x0F);
            any = true;
        }
    return any ? out : Bytes();
}

void WriteSection(Nbt &n, const ModernChunk &c, int s)
{
    WriteBlockStates(n, c, s);
    WriteBiomes(n, c, s);
    // Y is signed and counts from the world's zero: with bottomSection -4, section 0 is written as
    // -4.
    n.Byte("Y", int8_t(c.bottomSection + s));
    const Bytes light(c.blockLight.begin() + s * 2048, c.blockLight.begin() + (s + 1) * 2048);
    if (std::any_of(light.begin(), light.end(), [](uint8_t b) { return b != 0; }))
        n.ByteArray("BlockLight", light);
    const Bytes sky = SkyLight(c, s);
    if (!sky.empty())
        n.ByteArray("SkyLight", sky);
    n.End();
}

void WriteHeightMaps(Nbt &n, const ModernChunk &c)
{
    std::vector<uint16_t> heights(256);
    // Heights count from the chunk's bottom: a light top of 64 over a bottom of -64 is stored as
    // 128. The clamp keeps each value within 9 bits for Pack.
    for (size_t i = 0; i < 256; i++)
        heights[i] = uint16_t(std::clamp(c.lightTops[i] - c.BottomY(), 0, 511));
    const std::vector<int64_t> packed = Pack(heights.data(), heights.size(), kHeightMapBits);
    n.Compound("Heightmaps");
    for (const char *name :
         {"MOTION_BLOCKING", "MOTION_BLOCKING_NO_LEAVES", "OCEAN_FLOOR", "WORLD_SURFACE"})
        LongArray(n, name, packed);
    n.End();
}

} // namespace

// The zeroed blocks and cells point at the first state and biome, so those two must stay in place.
// Light tops start at the bottom, giving full sky light throughout; Set does not raise them, so
// the caller must.
ModernChunk::ModernChunk(int bottom, int count)
    : bottomSection(bottom), sectionCount(count), states{{"minecraft:air", {}}},
      blocks(size_t(count) * kSectionBlocks, 0), biomes{"minecraft:plains"},
      cells(size_t(count) * kSectionCells, 0), blockLight(size_t(count) * 2048, 0),
      lightTops(256, bottom * 16)
{
}

// Properties are compared in order, so the same pairs listed differently make a second state. New
// states go at the end, which keeps earlier indices valid.
uint16_t ModernChunk::State(const BlockState &state)
{
    for (size_t i = 0; i < states.size(); i++)
        if (states[i].name == state.name && states[i].properties == state.properties)
            return uint16_t(i);
    states.push_back(state);
    return uint16_t(states.size() - 1);
}

// The index is 8 bits, which leaves room for 256 names.
uint8_t ModernChunk::Biome(const std::string &name)
{
    for (size_t i = 0; i < biomes.size(); i++)
        if (biomes[i] == name)
            return uint8_t(i);
    biomes.push_back(name);
    return uint8_t(biomes.size() - 1);
}

// Sets the whole 4 x 4 x 4 cell around the block. With the bottom at -64, (5, 70, 9) is 134 above
// it: 8 * 64 + 1 * 16 + 2 * 4 + 1 = cell 537.
void ModernChunk::SetCell(int x, int y, int z, uint8_t biome)
{
    const int above = y - BottomY(); // from 0, so that the divisions round down
    cells[size_t(above / 16 * kSectionCells + (above / 4 & 3) * 16 + z / 4 * 4 + x / 4)] = biome;
}

// Replaces one nibble and keeps the other block's half of the byte. level must be 0 to 15; nothing
// spreads to neighbouring blocks.
void ModernChunk::Light(int x, int y, int z, int level)
{
    const size_t i = Index(x, y, z);
    uint8_t &b = blockLight[i / 2];
    b = uint8_t(i % 2 ? (b & 0x0F) | level << 4 : (b & 0xF0) | level);
}

Bytes ModernChunkNbt(int cx, int cz, const ModernChunk &c, const std::string &status)
{
    Nbt n;
    n.Compound("");
    n.String("Status", status);
    n.Int("zPos", cz);
    n.List("block_entities", 0, 0);
    n.Int("yPos", c.bottomSection);
    // Derived from the position, so the same chunk gives the same bytes on each run; the masks
    // keep it positive for negative coordinates.
    n.Long("LastUpdate", 2000 + (cx & 255) * 7 + (cz & 255));
    n.Compound("structures").Compound("References").End().Compound("starts").End().End();
    n.Long("InhabitedTime", 0);
    n.Int("xPos", cx);
    WriteHeightMaps(n, c);
    n.List("sections", 10, c.sectionCount);
    for (int s = 0; s < c.sectionCount; s++)
        WriteSection(n, c, s);
    n.Byte("isLightOn", 1);
    n.List("block_ticks", 0, 0);
    n.List("PostProcessing", 9, c.sectionCount);
    // Each element is itself an empty list: element type 0 and a count of 0, with no name.
    for (int s = 0; s < c.sectionCount; s++)
        n.u8(0).be32(0);
    n.Int("DataVersion", MODERN_DATA_VERSION);
    n.List("fluid_ticks", 0, 0);
    n.End();
    return n.bytes();
}

// Uses only the level name, spawn, seed and player values of info; its registry lists, fml and
// spawnYZX have no effect here.
Bytes ModernLevelDatNbt(const LevelInfo &info)
{
    Nbt n;
    n.Compound("").Compound("Data");
    n.Int("DataVersion", MODERN_DATA_VERSION);
    n.Int("version", 19133);
    n.Compound("Version").Int("Id", MODERN_DATA_VERSION).String("Name", "1.18.2");
    n.String("Series", "main").Byte("Snapshot", 0).End();
    n.String("LevelName", info.levelName);
    n.Int("SpawnX", info.spawnX).Int("SpawnY", info.spawnY).Int("SpawnZ", info.spawnZ);
    n.Long("Time", 24000);
    n.Compound("WorldGenSettings");
    n.Byte("bonus_chest", 0).Long("seed", info.seed).Byte("generate_features", 1);
    n.Compound("dimensions").End();
    n.End();
    // Without a player the whole compound is left out, and with it the position and the player's
    // own spawn.
    if (info.hasPlayer) {
        n.Compound("Player");
        n.DoubleList("Motion", {0.0, 0.0, 0.0});
        n.Float("Health", 20.0f);
        n.Int("SpawnX", info.playerSpawnX)
            .Int("SpawnY", info.playerSpawnY)
            .Int("SpawnZ", info.playerSpawnZ);
        n.String("SpawnDimension", "minecraft:overworld");
        n.DoubleList("Pos", {info.posX, info.posY, info.posZ});
        n.String("Dimension", "minecraft:overworld");
        n.List("Inventory", 10, 0);
        n.End();
    }
    // Closes Data, then the unnamed root.
    n.End().End();
    return n.bytes();
}

} // namespace fixture
