#include "world/palette_scratch.h"

#include <cstring>

namespace
{

constexpr uint8_t kPlains = 1;

bool IsAirName(const char *name, int32_t length)
{
    static const char *const kAir[] = {"minecraft:air", "minecraft:cave_air", "minecraft:void_air"};
    for (const char *air : kAir)
        if (length == int32_t(strlen(air)) && memcmp(name, air, size_t(length)) == 0)
            return true;
    return false;
}

const char *NameText(const PaletteChunk *chunk, int32_t index, int32_t *length)
{
    *length = chunk->names[index].length;
    return chunk->text + chunk->names[index].offset;
}

uint8_t BlockIdOf(const PaletteChunk *chunk, int32_t index, PaletteBlockLookup blockId)
{
    int32_t length;
    const char *name = NameText(chunk, index, &length);
    if (IsAirName(name, length))
        return 0;
    const int id = blockId(name, length, chunk->dataVersion);
    return id > 0 && id < 256 ? uint8_t(id) : 0;
}

uint8_t BiomeIdOf(const PaletteChunk *chunk, int32_t index, PaletteBiomeLookup biomeId)
{
    int32_t length;
    const char *name = NameText(chunk, index, &length);
    const int id = biomeId(name, length);
    return id >= 0 && id < 256 ? uint8_t(id) : kPlains;
}

// The highest y of column whose block is not air, or 0 for a column of air.
int TopOf(const ChunkScratch *scratch, int column)
{
    for (int s = CHUNK_SECTION_COUNT - 1; s >= 0; s--) {
        const SectionArray &blocks = scratch->blocks[s];
        if (blocks.length == 0)
            continue;
        for (int y = 15; y >= 0; y--)
            if (blocks.bytes[y * 256 + column])
                return s * 16 + y;
    }
    return 0;
}

// The biome of the column at height y from the chunk's numeric or named biomes.
uint8_t BiomeAt(const PaletteChunk *chunk, int column, int y, PaletteBiomeLookup biomeId)
{
    const int cell = (column >> 4 >> 2) * 4 + ((column & 15) >> 2); // z / 4 * 4 + x / 4
    if (chunk->biomeIdCount == 256)
        return uint8_t(chunk->biomeIds[column]);
    if (chunk->biomeIdCount == 1024)
        return uint8_t(chunk->biomeIds[(y >> 2) * 16 + cell]);
    for (int32_t i = 0; i < chunk->sectionCount; i++) {
        const PaletteSection &s = chunk->sections[i];
        if (s.y == y >> 4 && s.biomeCount > 0)
            return BiomeIdOf(chunk, s.biomeFirst + s.biomes[(y >> 2 & 3) * 16 + cell], biomeId);
    }
    return kPlains;
}

// The index of the display name of palette entry index in the scratch's names, added on
// first use; 0 for air, an unknown block, or a full table.
uint8_t NameIndexOf(const PaletteChunk *chunk, int32_t index, PaletteNameLookup displayName,
                    ChunkScratch *scratch)
{
    int32_t length;
    const char *state = NameText(chunk, index, &length);
    const char *name = IsAirName(state, length) ? nullptr : displayName(state, length);
    if (!name)
        return 0;
    for (int32_t i = 1; i < scratch->blockNameCount; i++)
        if (scratch->blockNames[i] == name)
            return uint8_t(i);
    if (scratch->blockNameCount == BLOCK_NAME_CAPACITY)
        return 0;
    scratch->blockNames[scratch->blockNameCount] = name;
    return uint8_t(scratch->blockNameCount++);
}

// The biomes of the cells of section s (y 16 * s to 16 * s + 15), where the chunk's
// biomes vary with height; false where they do not.
bool CellBiomes(const PaletteChunk *chunk, int s, PaletteBiomeLookup biomeId,
                uint8_t (&cells)[SECTION_CELL_COUNT])
{
    if (chunk->biomeIdCount == 1024) {
        for (int c = 0; c < SECTION_CELL_COUNT; c++)
            cells[c] = uint8_t(chunk->biomeIds[s * SECTION_CELL_COUNT + c]);
        return true;
    }
    if (chunk->format != PALETTE_FORMAT_ROOT)
        return false;
    memset(cells, kPlains, sizeof cells);
    for (int32_t i = 0; i < chunk->sectionCount; i++) {
        const PaletteSection &section = chunk->sections[i];
        if (section.y == s && section.biomeCount > 0)
            for (int c = 0; c < SECTION_CELL_COUNT; c++)
                cells[c] = BiomeIdOf(chunk, section.biomeFirst + section.biomes[c], biomeId);
    }
    return true;
}

} // namespace

void PaletteChunkToScratch(const PaletteChunk *chunk, ChunkScratch *scratch,
                           PaletteBlockLookup blockId, PaletteBiomeLookup biomeId,
                           PaletteNameLookup displayName)
{
    memset(scratch->blocks, 0, sizeof scratch->blocks);
    memset(scratch->blockLight, 0, sizeof scratch->blockLight);
    scratch->namedBlocks = 1;
    scratch->blockNameCount = 1;
    scratch->blockNames[0] = nullptr;
    scratch->biomeCells = 0;
    for (int32_t i = 0; i < chunk->sectionCount; i++) {
        const PaletteSection &s = chunk->sections[i];
        if (s.y < 0 || s.y >= CHUNK_SECTION_COUNT)
            continue;
        if (s.blockLight)
            scratch->blockLight[s.y] = SectionArray{s.blockLight, SECTION_LIGHT};
        if (s.stateCount == 0)
            continue;
        uint8_t ids[8192];
        bool any = false;
        for (int32_t e = 0; e < s.stateCount; e++)
            any |= (ids[e] = BlockIdOf(chunk, s.stateFirst + e, blockId)) != 0;
        if (!any)
            continue; // a section of air is not stored
        uint8_t *blocks = scratch->composed + s.y * SECTION_BLOCKS;
        uint8_t *names = scratch->names[s.y];
        uint8_t nameOf[8192] = {};
        for (int32_t e = 0; displayName && e < s.stateCount; e++)
            nameOf[e] = NameIndexOf(chunk, s.stateFirst + e, displayName, scratch);
        if (s.stateCount == 1) {
            memset(blocks, ids[0], SECTION_BLOCKS);
            memset(names, nameOf[0], SECTION_BLOCKS);
        } else {
            for (int b = 0; b < SECTION_BLOCKS; b++) {
                blocks[b] = ids[s.states[b]];
                names[b] = nameOf[s.states[b]];
            }
        }
        scratch->blocks[s.y] = SectionArray{blocks, SECTION_BLOCKS};
    }
    for (int column = 0; column < CHUNK_COLUMN_COUNT; column++)
        scratch->biomes[column] = BiomeAt(chunk, column, TopOf(scratch, column), biomeId);
    bool cells = true;
    for (int s = 0; s < CHUNK_SECTION_COUNT && cells; s++)
        cells = CellBiomes(chunk, s, biomeId, scratch->cellBiomes[s]);
    scratch->biomeCells = uint8_t(cells);
}
