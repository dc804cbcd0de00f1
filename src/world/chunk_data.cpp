#include "world/chunk_data.h"

#include "render/block_kinds.h"
#include "world/chunk_records.h"
#include "world/pool_slabs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

uint8_t EmptySection[SECTION_BLOCKS] = {};

namespace
{

bool HoldsAnything(SectionArray array)
{
    return array.length > 0 && memcmp(array.bytes, EmptySection, size_t(array.length)) != 0;
}

// Copies an array to dst, zero-filling it to its full size; returns the byte after it.
uint8_t *CopyArray(uint8_t *dst, SectionArray array, int32_t full)
{
    if (array.length > 0) // a section of Add nibbles alone has no block array
        memcpy(dst, array.bytes, size_t(array.length));
    memset(dst + array.length, 0, size_t(full - array.length));
    return dst + full;
}

// Whether section s of scratch holds an id of 256 or more.
bool HoldsWideIds(const ChunkScratch *scratch, int s)
{
    return scratch->namedBlocks ? (scratch->widePlanes >> s & 1) != 0
                                : HoldsAnything(scratch->add[s]);
}

// The Add nibbles of section s of a numeric chunk that holds ids of 256 or more, else none.
SectionArray AddOf(const ChunkScratch *scratch, int s)
{
    return !scratch->namedBlocks && HoldsWideIds(scratch, s) ? scratch->add[s] : SectionArray{};
}

// The distinct high id bytes of a wide section in the order its nibbles index them, in
// table; 0 when there are more than the table holds.
int HighTable(const ChunkScratch *scratch, int s, uint8_t (&table)[HIGH_TABLE_SIZE])
{
    memset(table, 0, sizeof table);
    if (!scratch->namedBlocks) { // Add nibbles are the high bytes themselves
        for (int i = 0; i < HIGH_TABLE_SIZE; i++)
            table[i] = uint8_t(i);
        return HIGH_TABLE_SIZE;
    }
    bool seen[256] = {};
    int count = 0;
    for (const uint8_t high : scratch->high[s]) {
        if (seen[high])
            continue;
        if (count == HIGH_TABLE_SIZE)
            return 0;
        seen[high] = true;
        table[count++] = high;
    }
    return count;
}

// Whether the high id bytes of section s of a chunk of named blocks are laid out as the record
// keeps them.
bool HighBytesPacked(const ChunkScratch *scratch, int s)
{
    return scratch->namedBlocks && (scratch->packedHighPlanes >> s & 1) != 0;
}

// Bytes the block names of section s take in a record: none for a chunk of numeric ids, a
// name per block id, or a name per block in the form the scratch holds.
uint32_t NamesSize(const ChunkScratch *scratch, int s)
{
    if (!scratch->namedBlocks)
        return 0;
    if ((scratch->namePlanes >> s & 1) == 0)
        return NAME_TABLE_SIZE;
    return scratch->packedNamePlanes >> s & 1 ? NAME_NIBBLE_TABLE_SIZE + SECTION_NIBBLES
                                              : SECTION_BLOCKS;
}

// Whether the high id bytes of section s of a chunk of named blocks are kept by low byte.
bool HighBytesKeyed(const ChunkScratch *scratch, int s)
{
    return HighBytesPacked(scratch, s) && (scratch->keyedHighPlanes >> s & 1) != 0;
}

// Bytes the high id bytes of section s take in a record, by whether they are kept whole.
uint32_t HighSize(const ChunkScratch *scratch, int s, bool whole)
{
    return HighBytesKeyed(scratch, s) ? HIGH_BY_LOW_SIZE
           : whole                    ? SECTION_BLOCKS
                                      : HIGH_TABLE_SIZE + SECTION_NIBBLES;
}

// Writes section s's high id bytes to dst, from a chunk of named blocks or from the Add
// nibbles of a numeric one, whole or as table's indices; returns the byte after them.
uint8_t *WriteHighBytes(uint8_t *dst, const ChunkScratch *scratch, int s, bool whole,
                        const uint8_t (&table)[HIGH_TABLE_SIZE])
{
    if (whole)
        return static_cast<uint8_t *>(memcpy(dst, scratch->high[s], SECTION_BLOCKS)) +
               SECTION_BLOCKS;
    if (HighBytesPacked(scratch, s)) {
        const uint32_t size = HighSize(scratch, s, false);
        return static_cast<uint8_t *>(memcpy(dst, scratch->high[s], size)) + size;
    }
    memcpy(dst, table, HIGH_TABLE_SIZE);
    uint8_t *nibbles = dst + HIGH_TABLE_SIZE;
    if (!scratch->namedBlocks)
        return static_cast<uint8_t *>(memcpy(nibbles, scratch->add[s].bytes, SECTION_NIBBLES)) +
               SECTION_NIBBLES;
    uint8_t indexOf[256] = {};
    for (int i = 0; i < HIGH_TABLE_SIZE; i++)
        indexOf[table[i]] = uint8_t(i);
    const uint8_t *high = scratch->high[s];
    for (int i = 0; i < SECTION_NIBBLES; i++)
        nibbles[i] = uint8_t(indexOf[high[2 * i]] | indexOf[high[2 * i + 1]] << 4);
    return nibbles + SECTION_NIBBLES;
}

// 1 for each block id whose data value selects its kind, else 0.
const std::array<uint8_t, 256> &KindSelectors()
{
    static const std::array<uint8_t, 256> selects = [] {
        std::array<uint8_t, 256> out{};
        for (int id = 0; id < 256; id++)
            out[size_t(id)] = (BlockKindBits(id) & KIND_VARIANTS) != 0;
        return out;
    }();
    return selects;
}

// Whether block i's id is its low byte, by the section's Add nibbles (length 0 for none).
bool LowByteIsId(SectionArray add, int32_t i)
{
    return add.length == 0 || (add.bytes[i >> 1] >> (i & 1) * 4 & 0x0f) == 0;
}

// How many blocks of a section have a data value other than 0 that selects their kind; a
// mod block is of no kind, whatever its low byte.
int CountKindValues(SectionArray blocks, SectionArray data, SectionArray add)
{
    const std::array<uint8_t, 256> &selects = KindSelectors();
    int count = 0;
    const int32_t n = std::min(blocks.length, data.length * 2);
    if (add.length == 0) {
        for (int32_t i = 0; i < n; i++)
            count += selects[blocks.bytes[i]] & (data.bytes[i >> 1] >> (i & 1) * 4 & 0x0f ? 1 : 0);
        return count;
    }
    for (int32_t i = 0; i < n; i++)
        count += selects[blocks.bytes[i]] & (data.bytes[i >> 1] >> (i & 1) * 4 & 0x0f ? 1 : 0) &
                 LowByteIsId(add, i);
    return count;
}

// The bytes a section's kept data values take for count blocks.
uint32_t KeptDataSize(int count)
{
    return count == 0 ? 0 : count <= DATA_LIST_MOST ? 2 + 2 * uint32_t(count) : 2 + SECTION_NIBBLES;
}

// Writes a section's kept data values for count blocks to dst; returns the byte after them.
uint8_t *WriteKeptData(uint8_t *dst, SectionArray blocks, SectionArray data, SectionArray add,
                       int count)
{
    const bool full = count > DATA_LIST_MOST;
    const int n = full ? DATA_LIST_FULL : count;
    dst[0] = uint8_t(n & 0xff);
    dst[1] = uint8_t(n >> 8);
    if (full)
        return CopyArray(dst + 2, data, SECTION_NIBBLES);
    const std::array<uint8_t, 256> &selects = KindSelectors();
    uint8_t *entry = dst + 2;
    const int32_t limit = std::min(blocks.length, data.length * 2);
    for (int32_t i = 0; i < limit; i++) {
        const int value = data.bytes[i >> 1] >> (i & 1) * 4 & 0x0f;
        if (value == 0 || !selects[blocks.bytes[i]] || !LowByteIsId(add, i))
            continue;
        const int word = i << 4 | value;
        entry[0] = uint8_t(word & 0xff);
        entry[1] = uint8_t(word >> 8);
        entry += 2;
    }
    return entry;
}

} // namespace

void ClearChunkSections(ChunkData *chunk)
{
    FreePool(chunk->poolSlab);
    chunk->pool = nullptr;
    chunk->poolSlab = nullptr;
    chunk->poolSize = 0;
    chunk->blockNames = nullptr;
    chunk->biomeCells = 0;
    chunk->namePlanes = 0;
    chunk->wholeNamePlanes = 0;
    chunk->widePlanes = 0;
    chunk->wholeHighPlanes = 0;
    chunk->keyedHighPlanes = 0;
    chunk->bottomY = 0;
    chunk->sectionCount = NUMERIC_SECTION_COUNT;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        chunk->dataSections[s] = EmptySection;
    }
}

// A section of air or of light 0 throughout is left to EmptySection, so that a record
// costs its header and the sections that matter.
int StoreChunk(const ChunkScratch *scratch, ChunkData *chunk, PoolSlab **fill)
{
    const bool named = scratch->namedBlocks != 0;
    const bool cells = named && scratch->biomeCells != 0;
    const uint32_t cellsSize = cells ? SECTION_CELL_COUNT : 0;
    uint32_t namesOf[CHUNK_SECTION_COUNT];
    const uint32_t namesSize = named ? uint32_t(scratch->blockNameCount) * sizeof(char *) : 0;
    bool keepBlocks[CHUNK_SECTION_COUNT];
    bool keepLight[CHUNK_SECTION_COUNT];
    int kindValues[CHUNK_SECTION_COUNT];
    uint8_t highTables[CHUNK_SECTION_COUNT][HIGH_TABLE_SIZE];
    uint32_t size = namesSize;
    uint32_t wide = 0, whole = 0;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        if (s < scratch->sectionCount && HoldsWideIds(scratch, s)) {
            wide |= 1u << s;
            if (!HighBytesPacked(scratch, s) && HighTable(scratch, s, highTables[s]) == 0)
                whole |= 1u << s;
        }
        keepBlocks[s] = s < scratch->sectionCount &&
                        ((wide >> s & 1) != 0 || HoldsAnything(scratch->blocks[s]));
        keepLight[s] = s < scratch->sectionCount && HoldsAnything(scratch->blockLight[s]);
        namesOf[s] = NamesSize(scratch, s);
        kindValues[s] =
            keepBlocks[s] && HoldsAnything(scratch->data[s])
                ? CountKindValues(scratch->blocks[s], scratch->data[s], AddOf(scratch, s))
                : 0;
        size += (keepBlocks[s] ? SECTION_BLOCKS + namesOf[s] + cellsSize : 0) +
                (wide >> s & 1 ? HighSize(scratch, s, whole >> s & 1) : 0) +
                (keepLight[s] ? SECTION_LIGHT : 0) + KeptDataSize(kindValues[s]);
    }
    // A fresh pool even where the old one has the right size: pools are then laid down in
    // the order the cache takes them and forgets them, so that whole slabs fall free.
    ClearChunkSections(chunk);
    if (size > 0) {
        chunk->pool = NewPool(size, SLAB_POOLS, fill, &chunk->poolSlab);
        if (!chunk->pool)
            return 0;
        chunk->poolSize = size;
    }
    uint8_t *next = chunk->pool;
    if (named) {
        // Pointers first: the pool is aligned for them.
        memcpy(next, scratch->blockNames, namesSize);
        chunk->blockNames = reinterpret_cast<const char *const *>(next);
        next += namesSize;
    }
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        if (keepBlocks[s]) {
            chunk->blockSections[s] = next;
            next = CopyArray(next, scratch->blocks[s], SECTION_BLOCKS);
            if (named)
                next = static_cast<uint8_t *>(memcpy(next, scratch->names[s], namesOf[s])) +
                       namesOf[s];
            if (cells)
                next = static_cast<uint8_t *>(
                           memcpy(next, scratch->cellBiomes[s], SECTION_CELL_COUNT)) +
                       SECTION_CELL_COUNT;
            if (wide >> s & 1)
                next = WriteHighBytes(next, scratch, s, whole >> s & 1, highTables[s]);
        }
        if (keepLight[s]) {
            chunk->lightSections[s] = next;
            next = CopyArray(next, scratch->blockLight[s], SECTION_LIGHT);
        }
    }
    // The data values after every block and light array, which keep the alignment of whole
    // arrays.
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->dataSections[s] = EmptySection;
        if (kindValues[s] > 0) {
            chunk->dataSections[s] = next;
            next = WriteKeptData(next, scratch->blocks[s], scratch->data[s], AddOf(scratch, s),
                                 kindValues[s]);
        }
    }
    memcpy(chunk->biomes, scratch->biomes, sizeof chunk->biomes);
    chunk->bottomY = int16_t(scratch->bottomY);
    chunk->sectionCount = uint8_t(scratch->sectionCount);
    chunk->namedBlocks = scratch->namedBlocks;
    chunk->biomeCells = uint8_t(cells);
    chunk->namePlanes = named ? scratch->namePlanes : 0;
    chunk->wholeNamePlanes = named ? scratch->namePlanes & ~scratch->packedNamePlanes : 0;
    chunk->widePlanes = wide;
    chunk->wholeHighPlanes = whole;
    chunk->keyedHighPlanes =
        named ? scratch->packedHighPlanes & scratch->keyedHighPlanes & wide : 0;
    return 1;
}

void FreeChunk(ChunkData *chunk)
{
    if (!chunk)
        return;
    FreePool(chunk->poolSlab);
    FreeChunkRecord(chunk);
}
