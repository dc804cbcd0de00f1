#include "world/palette_scratch.h"

#include "world/palette_indices.h"

#include <algorithm>
#include <climits>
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

uint16_t BlockIdOf(const PaletteChunk *chunk, int32_t index, PaletteBlockLookup blockId)
{
    int32_t length;
    const char *name = NameText(chunk, index, &length);
    if (IsAirName(name, length))
        return 0;
    const int id = blockId(name, length, chunk->dataVersion);
    return id > 0 && id < BLOCK_ID_LIMIT ? uint16_t(id) : 0;
}

uint8_t BiomeIdOf(const PaletteChunk *chunk, int32_t index, PaletteBiomeLookup biomeId)
{
    int32_t length;
    const char *name = NameText(chunk, index, &length);
    const int id = biomeId(name, length);
    return id >= 0 && id < 256 ? uint8_t(id) : kPlains;
}

// The highest y of column whose block is not air, or the bottom for a column of air.
int TopOf(const ChunkScratch *scratch, int column)
{
    for (int s = scratch->sectionCount - 1; s >= 0; s--) {
        const SectionArray &blocks = scratch->blocks[s];
        if (blocks.length == 0)
            continue;
        const uint8_t *high = scratch->widePlanes >> s & 1 ? scratch->high[s] : EmptySection;
        for (int y = 15; y >= 0; y--)
            if (blocks.bytes[y * 256 + column] | high[y * 256 + column])
                return scratch->bottomY + s * 16 + y;
    }
    return scratch->bottomY;
}

// The numeric ids of each section's biome palette, looked up once per entry rather than once
// per cell and column.
using SectionBiomeIds = uint8_t[PALETTE_SECTION_CAPACITY][SECTION_CELL_COUNT];

void LookUpSectionBiomes(const PaletteChunk *chunk, PaletteBiomeLookup biomeId,
                         SectionBiomeIds &ids)
{
    for (int32_t i = 0; i < chunk->sectionCount; i++)
        for (int32_t e = 0; e < chunk->sections[i].biomeCount; e++)
            ids[i][e] = BiomeIdOf(chunk, chunk->sections[i].biomeFirst + e, biomeId);
}

// The biome of the column at height y from the chunk's numeric or named biomes.
uint8_t BiomeAt(const PaletteChunk *chunk, int column, int y, const SectionBiomeIds &ids)
{
    const int cell = (column >> 4 >> 2) * 4 + ((column & 15) >> 2); // z / 4 * 4 + x / 4
    if (chunk->biomeIdCount == 256)
        return uint8_t(chunk->biomeIds[column]);
    if (chunk->biomeIdCount == 1024)
        return uint8_t(chunk->biomeIds[(y >> 2) * 16 + cell]);
    for (int32_t i = 0; i < chunk->sectionCount; i++) {
        const PaletteSection &s = chunk->sections[i];
        if (s.y == y >> 4 && s.biomeCount > 0)
            return ids[i][s.biomes[(y >> 2 & 3) * 16 + cell]];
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
bool CellBiomes(const PaletteChunk *chunk, int s, const SectionBiomeIds &ids,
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
                cells[c] = ids[i][section.biomes[c]];
    }
    return true;
}

// The sections a chunk's record spans, from the Y of its lowest: those of y 0 to 255 for
// the Level layout; from yPos (or the lowest section with blocks) to the highest section
// with blocks for the root layout, at least 16 and at most CHUNK_SECTION_COUNT.
void SectionRange(const PaletteChunk *chunk, int32_t *bottom, int32_t *count)
{
    *bottom = 0;
    *count = NUMERIC_SECTION_COUNT;
    if (chunk->format != PALETTE_FORMAT_ROOT)
        return;
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int32_t i = 0; i < chunk->sectionCount; i++)
        if (chunk->sections[i].stateCount > 0) {
            low = std::min(low, chunk->sections[i].y);
            high = std::max(high, chunk->sections[i].y);
        }
    *bottom = chunk->hasYPos ? chunk->yPos : low == INT32_MAX ? 0 : low;
    // Far outside every world, a yPos is damage: the chunk keeps the numeric era's range.
    *bottom = std::clamp(*bottom, int32_t(-64), int32_t(64));
    if (high != INT32_MIN)
        *count = std::clamp(high - *bottom + 1, int32_t(NUMERIC_SECTION_COUNT),
                            int32_t(CHUNK_SECTION_COUNT));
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
    scratch->namePlanes = 0;
    scratch->widePlanes = 0;
    int32_t bottom;
    SectionRange(chunk, &bottom, &scratch->sectionCount);
    scratch->bottomY = bottom * 16;
    for (int32_t i = 0; i < chunk->sectionCount; i++) {
        const PaletteSection &s = chunk->sections[i];
        const int32_t at = s.y - bottom; // the section's index in the record
        if (at < 0 || at >= scratch->sectionCount)
            continue;
        if (s.blockLight)
            scratch->blockLight[at] = SectionArray{s.blockLight, SECTION_LIGHT};
        if (s.stateCount == 0)
            continue;
        uint16_t ids[8192];
        int any = 0; // every id of the palette or'ed together
        for (int32_t e = 0; e < s.stateCount; e++)
            any |= ids[e] = BlockIdOf(chunk, s.stateFirst + e, blockId);
        if (!any)
            continue; // a section of air is not stored
        const bool wide = any >= NARROW_ID_LIMIT;
        uint8_t *blocks = scratch->composed + ComposedBlocks(at);
        uint8_t *names = scratch->names[at];
        uint8_t nameOf[8192]; // written for every entry wherever perId can turn false
        // A name byte per id serves unless two states of one id have different names (stone
        // and granite); air is never named.
        bool perId = true;
        memset(names, 0, NAME_TABLE_SIZE);
        for (int32_t e = 0; displayName && e < s.stateCount; e++) {
            nameOf[e] = NameIndexOf(chunk, s.stateFirst + e, displayName, scratch);
            if (ids[e] == 0 || ids[e] >= NARROW_ID_LIMIT)
                continue; // a higher id is named by its row
            perId = perId && (names[ids[e]] == 0 || names[ids[e]] == nameOf[e]);
            names[ids[e]] = nameOf[e];
        }
        uint8_t plane[8192]; // one byte of each entry's id, the low and then the high
        if (s.stateCount == 1) {
            memset(blocks, ids[0] & 0xff, SECTION_BLOCKS);
        } else {
            for (int32_t e = 0; e < s.stateCount; e++)
                plane[e] = uint8_t(ids[e]);
            MapIndices(s.states, SECTION_BLOCKS, plane, s.stateCount, blocks);
        }
        if (wide) {
            uint8_t *high = scratch->high[at];
            scratch->widePlanes |= 1u << at;
            if (s.stateCount == 1) {
                memset(high, ids[0] >> 8, SECTION_BLOCKS);
            } else {
                for (int32_t e = 0; e < s.stateCount; e++)
                    plane[e] = uint8_t(ids[e] >> 8);
                MapIndices(s.states, SECTION_BLOCKS, plane, s.stateCount, high);
            }
        }
        if (!perId) {
            scratch->namePlanes |= 1u << at;
            MapIndices(s.states, SECTION_BLOCKS, nameOf, s.stateCount, names);
        }
        scratch->blocks[at] = SectionArray{blocks, SECTION_BLOCKS};
    }
    SectionBiomeIds biomeIds;
    LookUpSectionBiomes(chunk, biomeId, biomeIds);
    for (int column = 0; column < CHUNK_COLUMN_COUNT; column++)
        scratch->biomes[column] = BiomeAt(chunk, column, TopOf(scratch, column), biomeIds);
    bool cells = true;
    for (int s = 0; s < scratch->sectionCount && cells; s++)
        cells = CellBiomes(chunk, bottom + s, biomeIds, scratch->cellBiomes[s]);
    scratch->biomeCells = uint8_t(cells);
}
