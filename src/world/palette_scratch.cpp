#include "world/palette_scratch.h"

#include "world/palette_indices.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GELVANE_TOPS_SSE2 1
#endif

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

// The id of a block the tables gave, one that is not air; 0 for a name without an id.
uint16_t BlockIdOf(const PaletteBlock &block)
{
    return block.id > 0 && block.id < BLOCK_ID_LIMIT ? uint16_t(block.id) : 0;
}

uint8_t BiomeIdOf(const PaletteChunk *chunk, int32_t index, PaletteBiomeLookup biomeId)
{
    int32_t length;
    const char *name = NameText(chunk, index, &length);
    const int id = biomeId(name, length);
    return id >= 0 && id < 256 ? uint8_t(id) : kPlains;
}

// The high byte of the id of block i of stored section s, in any form the scratch holds it.
int HighByteOf(const ChunkScratch *scratch, int s, int i)
{
    if ((scratch->widePlanes >> s & 1) == 0)
        return 0;
    const uint8_t *high = scratch->high[s];
    if ((scratch->packedHighPlanes >> s & 1) == 0)
        return high[i];
    if (scratch->keyedHighPlanes >> s & 1)
        return high[scratch->blocks[s].bytes[i]];
    const uint8_t pair = high[HIGH_TABLE_SIZE + (i >> 1)];
    return high[i % 2 == 0 ? pair & 0x0f : pair >> 4];
}

// Bit k set for each of the 16 columns from first on of row (a layer of a section) whose
// low id byte is not 0.
uint32_t NonZeroColumns(const uint8_t *row, int first)
{
#if defined(GELVANE_TOPS_SSE2)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + first));
    return ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xffff;
#else
    uint32_t bits = 0;
    for (int k = 0; k < 16; k++)
        bits |= uint32_t(row[first + k] != 0) << k;
    return bits;
#endif
}

// The highest y of each column whose block is not air, or the bottom for a column of air,
// found a layer of all columns at a time from the top. Only in the sections of lowZero, which
// hold a block whose id has a low byte of 0 and is not air, is the low byte not enough.
void ColumnTops(const ChunkScratch *scratch, uint32_t lowZero, int (&tops)[CHUNK_COLUMN_COUNT])
{
    uint32_t pending[CHUNK_COLUMN_COUNT / 16]; // bit k of word g: column 16 * g + k not yet found
    for (uint32_t &word : pending)
        word = 0xffff;
    for (int &top : tops)
        top = scratch->bottomY;
    int left = CHUNK_COLUMN_COUNT;
    for (int s = scratch->sectionCount - 1; s >= 0 && left > 0; s--) {
        if (scratch->blocks[s].length == 0)
            continue;
        const bool high = (lowZero >> s & 1) != 0;
        for (int y = 15; y >= 0 && left > 0; y--) {
            const uint8_t *row = scratch->blocks[s].bytes + y * CHUNK_COLUMN_COUNT;
            for (int g = 0; g < CHUNK_COLUMN_COUNT / 16; g++) {
                if (pending[g] == 0)
                    continue;
                uint32_t found = NonZeroColumns(row, 16 * g);
                for (int k = 0; high && k < 16; k++)
                    found |= uint32_t(HighByteOf(scratch, s, y * 256 + 16 * g + k) != 0) << k;
                found &= pending[g];
                pending[g] &= ~found;
                // Counted per column found: without a population count instruction in the
                // baseline, std::popcount is a library call.
                for (; found; found &= found - 1, left--)
                    tops[16 * g + std::countr_zero(found)] = scratch->bottomY + s * 16 + y;
            }
        }
    }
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

// The index in chunk's sections of the section with biomes of each section of the record
// (its Y bottom + k), -1 for none.
using RecordSections = int32_t[CHUNK_SECTION_COUNT];

void MapBiomeSections(const PaletteChunk *chunk, int32_t bottom, int32_t count,
                      RecordSections &sections)
{
    for (int32_t k = 0; k < CHUNK_SECTION_COUNT; k++)
        sections[k] = -1;
    for (int32_t i = chunk->sectionCount - 1; i >= 0; i--) {
        const int32_t k = chunk->sections[i].y - bottom;
        if (k >= 0 && k < count && chunk->sections[i].biomeCount > 0)
            sections[k] = i;
    }
}

// The biome of the column at height y (in the record's range) from the chunk's numeric or
// named biomes.
uint8_t BiomeAt(const PaletteChunk *chunk, int column, int y, int32_t bottom,
                const RecordSections &sections, const SectionBiomeIds &ids)
{
    const int cell = (column >> 4 >> 2) * 4 + ((column & 15) >> 2); // z / 4 * 4 + x / 4
    if (chunk->biomeIdCount == 256)
        return uint8_t(chunk->biomeIds[column]);
    if (chunk->biomeIdCount == 1024)
        return uint8_t(chunk->biomeIds[(y >> 2) * 16 + cell]);
    const int32_t i = sections[(y >> 4) - bottom];
    return i < 0 ? kPlains : ids[i][chunk->sections[i].biomes[(y >> 2 & 3) * 16 + cell]];
}

// The display names of a chunk by where they lie, so that the palettes of its sections find
// each name's index without a search through the names: open addressing over twice the
// names the scratch holds.
struct NameSlots {
    static constexpr int SIZE = 2 * BLOCK_NAME_CAPACITY;
    const char *names[SIZE];
    uint8_t indices[SIZE];
};

// The index of display name name (of a block that is not air) in the scratch's names, added
// on first use; 0 for an unknown block, or a full table.
uint8_t NameIndexOf(const char *name, ChunkScratch *scratch, NameSlots *slots)
{
    if (!name)
        return 0;
    static_assert(NameSlots::SIZE == 512, "a hash of nine bits");
    uint32_t slot =
        uint32_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9e3779b97f4a7c15ULL) >> 55);
    while (slots->names[slot] && slots->names[slot] != name)
        slot = (slot + 1) % NameSlots::SIZE;
    if (slots->names[slot])
        return slots->indices[slot];
    if (scratch->blockNameCount == BLOCK_NAME_CAPACITY)
        return 0;
    scratch->blockNames[scratch->blockNameCount] = name;
    slots->names[slot] = name;
    slots->indices[slot] = uint8_t(scratch->blockNameCount);
    return uint8_t(scratch->blockNameCount++);
}

// The biomes of the cells of record section k (y 16 * (bottom + k) to 16 * (bottom + k) +
// 15), where the chunk's biomes vary with height; false where they do not.
bool CellBiomes(const PaletteChunk *chunk, int k, int32_t bottom, const RecordSections &sections,
                const SectionBiomeIds &ids, uint8_t (&cells)[SECTION_CELL_COUNT])
{
    if (chunk->biomeIdCount == 1024) {
        for (int c = 0; c < SECTION_CELL_COUNT; c++)
            cells[c] = uint8_t(chunk->biomeIds[(bottom + k) * SECTION_CELL_COUNT + c]);
        return true;
    }
    if (chunk->format != PALETTE_FORMAT_ROOT)
        return false;
    const int32_t i = sections[k];
    if (i < 0) {
        memset(cells, kPlains, sizeof cells);
        return true;
    }
    if (chunk->sections[i].biomeCount == 1) { // most sections: every cell's index is 0
        memset(cells, ids[i][0], sizeof cells);
        return true;
    }
    for (int c = 0; c < SECTION_CELL_COUNT; c++)
        cells[c] = ids[i][chunk->sections[i].biomes[c]];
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

// Lays table[index] of each block's palette index of section s into out, one byte per block;
// table holds an entry for each state of the palette.
void MapSection(const PaletteSection &s, const uint8_t *table, uint8_t *out)
{
    if (s.stateCount == 1) {
        memset(out, table[0], SECTION_BLOCKS);
    } else if (s.nibbleIndices) {
        uint8_t small[16] = {};
        memcpy(small, table, size_t(s.stateCount));
        MapNibbleIndices(s.nibbleIndices, small, out);
    } else {
        MapIndices(s.states, SECTION_BLOCKS, table, s.stateCount, out);
    }
}

// Lays values[entry] of each block's palette entry of section s into out as a record keeps
// such bytes: a table of their distinct values and a nibble per block that indexes it, where
// a table of 16 suffices (then true), else a byte per block (then false).
bool LayNibblePlane(const PaletteSection &s, const uint8_t *values, uint8_t *out)
{
    static_assert(HIGH_TABLE_SIZE == 16 && NAME_NIBBLE_TABLE_SIZE == 16, "one table size");
    uint8_t table[16] = {};
    uint8_t indexOf[8192]; // of each entry's value in table
    int count = 0;
    for (int32_t e = 0; e < s.stateCount; e++) {
        int k = 0;
        while (k < count && table[k] != values[e])
            k++;
        if (k == count && count == 16) {
            MapSection(s, values, out);
            return false;
        }
        if (k == count)
            table[count++] = values[e];
        indexOf[e] = uint8_t(k);
    }
    memcpy(out, table, sizeof table);
    uint8_t *nibbles = out + sizeof table;
    if (s.stateCount == 1) {
        memset(nibbles, 0, SECTION_NIBBLES); // the one entry is the table's first
    } else if (s.nibbleIndices) {
        uint8_t small[16] = {};
        memcpy(small, indexOf, size_t(s.stateCount));
        MapNibbleIndicesToNibbles(s.nibbleIndices, small, nibbles);
    } else {
        uint8_t plane[SECTION_BLOCKS];
        MapIndices(s.states, SECTION_BLOCKS, indexOf, s.stateCount, plane);
        PackNibbles(plane, nibbles);
    }
    return true;
}

// Writes the high byte of each low byte of section s's ids (low and high of each palette
// entry) to out, HIGH_BY_LOW_SIZE bytes, where each low byte has one high byte; false where
// two entries share a low byte and not the high one.
bool KeyHighBytes(const PaletteSection &s, const uint8_t *low, const uint8_t *high, uint8_t *out)
{
    bool seen[HIGH_BY_LOW_SIZE] = {};
    memset(out, 0, HIGH_BY_LOW_SIZE);
    for (int32_t e = 0; e < s.stateCount; e++) {
        if (seen[low[e]] && out[low[e]] != high[e])
            return false;
        seen[low[e]] = true;
        out[low[e]] = high[e];
    }
    return true;
}

} // namespace

void PaletteChunkToScratch(const PaletteChunk *chunk, ChunkScratch *scratch,
                           PaletteBlockLookup lookUpBlock, PaletteBiomeLookup biomeId, bool names)
{
    memset(scratch->blocks, 0, sizeof scratch->blocks);
    memset(scratch->blockLight, 0, sizeof scratch->blockLight);
    scratch->namedBlocks = 1;
    scratch->blockNameCount = 1;
    scratch->blockNames[0] = nullptr;
    scratch->biomeCells = 0;
    scratch->namePlanes = 0;
    scratch->widePlanes = 0;
    scratch->packedHighPlanes = 0;
    scratch->packedNamePlanes = 0;
    scratch->keyedHighPlanes = 0;
    uint32_t lowZero = 0; // sections with an id other than air whose low byte is 0
    NameSlots slots;
    memset(slots.names, 0, sizeof slots.names);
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
        uint8_t low[8192]; // the low byte of each entry's id
        int any = 0;       // every id of the palette or'ed together
        bool lowZeroId = false;
        bool air[8192];
        const char *displayNames[8192]; // of the entries that are not air
        for (int32_t e = 0; e < s.stateCount; e++) {
            int32_t length;
            const char *name = NameText(chunk, s.stateFirst + e, &length);
            air[e] = IsAirName(name, length);
            PaletteBlock block{0, nullptr};
            if (!air[e])
                block = lookUpBlock(name, length, chunk->dataVersion);
            any |= ids[e] = BlockIdOf(block);
            displayNames[e] = block.displayName;
            low[e] = uint8_t(ids[e]);
            lowZeroId = lowZeroId || (ids[e] != 0 && low[e] == 0);
        }
        if (!any)
            continue; // a section of air is not stored, nor are its indices unpacked
        uint8_t *blocks = scratch->composed + ComposedBlocks(at);
        uint8_t *nameBytes = scratch->names[at];
        uint8_t nameOf[8192]; // written for every entry wherever perId can turn false
        // A name byte per id serves unless two states of one id have different names (stone
        // and granite); air is never named.
        bool perId = true;
        memset(nameBytes, 0, NAME_TABLE_SIZE);
        for (int32_t e = 0; names && e < s.stateCount; e++) {
            nameOf[e] = air[e] ? 0 : NameIndexOf(displayNames[e], scratch, &slots);
            if (ids[e] == 0 || ids[e] >= NARROW_ID_LIMIT)
                continue; // a higher id is named by its row
            perId = perId && (nameBytes[ids[e]] == 0 || nameBytes[ids[e]] == nameOf[e]);
            nameBytes[ids[e]] = nameOf[e];
        }
        MapSection(s, low, blocks);
        if (any >= NARROW_ID_LIMIT) {
            uint8_t high[8192]; // the high byte of each entry's id
            for (int32_t e = 0; e < s.stateCount; e++)
                high[e] = uint8_t(ids[e] >> 8);
            scratch->widePlanes |= 1u << at;
            const bool keyed = KeyHighBytes(s, low, high, scratch->high[at]);
            scratch->keyedHighPlanes |= uint32_t(keyed) << at;
            scratch->packedHighPlanes |=
                uint32_t(keyed || LayNibblePlane(s, high, scratch->high[at])) << at;
            lowZero |= uint32_t(lowZeroId) << at;
        }
        if (!perId) {
            scratch->namePlanes |= 1u << at;
            scratch->packedNamePlanes |= uint32_t(LayNibblePlane(s, nameOf, nameBytes)) << at;
        }
        scratch->blocks[at] = SectionArray{blocks, SECTION_BLOCKS};
    }
    SectionBiomeIds biomeIds;
    LookUpSectionBiomes(chunk, biomeId, biomeIds);
    RecordSections sections;
    MapBiomeSections(chunk, bottom, scratch->sectionCount, sections);
    int tops[CHUNK_COLUMN_COUNT];
    ColumnTops(scratch, lowZero, tops);
    for (int column = 0; column < CHUNK_COLUMN_COUNT; column++)
        scratch->biomes[column] = BiomeAt(chunk, column, tops[column], bottom, sections, biomeIds);
    bool cells = true;
    for (int k = 0; k < scratch->sectionCount && cells; k++)
        cells = CellBiomes(chunk, k, bottom, sections, biomeIds, scratch->cellBiomes[k]);
    scratch->biomeCells = uint8_t(cells);
}
