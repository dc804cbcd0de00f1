// The per-chunk record: what the loader reads from a region file and what the
// renderer leaves behind for the next request and for block identification.
#ifndef GELVANE_CHUNK_DATA_H
#define GELVANE_CHUNK_DATA_H

#include <cstdint>

constexpr int CHUNK_COLUMN_COUNT = 256;
constexpr int CHUNK_SECTION_COUNT = 24;   // sections of 16 layers a record holds at most
constexpr int NUMERIC_SECTION_COUNT = 16; // sections of an Anvil chunk of numeric ids, y 0 to 255
constexpr int MCREGION_SECTION_COUNT = 8; // sections of a McRegion chunk, y 0 to 127
constexpr int CHUNK_BLOCK_COUNT = 65536;  // blocks of a chunk of numeric ids
constexpr int WORLD_BOTTOM = -64;         // the lowest and highest y of any world the library reads
constexpr int WORLD_TOP = 319;
constexpr int16_t HEIGHT_NONE = INT16_MIN; // a height map's entry for a scan that met nothing
constexpr int SECTION_BLOCKS = 4096;
constexpr int SECTION_LIGHT = 2048;
constexpr int SECTION_NIBBLES = 2048;      // a section's array of one nibble per block
constexpr uint8_t NO_BIOME = 255;          // the biome of a column in a world without biomes
constexpr int SECTION_CELL_COUNT = 64;     // 4 x 4 x 4 cells of a section's biomes
constexpr int BLOCK_NAME_CAPACITY = 256;   // display names of one chunk, entry 0 for none
constexpr int NAME_TABLE_SIZE = 256;       // a section's name byte per block id
constexpr int NARROW_ID_LIMIT = 256;       // ids below fit the low byte plane alone
constexpr int BLOCK_ID_LIMIT = 4811;       // a record holds block ids 0 to 4810, every row
constexpr int HIGH_TABLE_SIZE = 16;        // distinct high id bytes a section's nibbles index
constexpr int NAME_NIBBLE_TABLE_SIZE = 16; // distinct name bytes a section's name nibbles index
constexpr int HIGH_BY_LOW_SIZE = 256;      // a section's high id byte per low id byte

// 4096 zero bytes that stand for every section without blocks or without light; never
// written, shared by every record for the life of the process.
extern uint8_t EmptySection[SECTION_BLOCKS];

// One loaded chunk, sectionCount sections from y bottomY up. Block (x, y, z) has index
// (y - bottomY) * 256 + z * 16 + x and lies in section index / 4096; column (x, z) has
// index z * 16 + x. The stamp and the image come first, so
// that a redraw that reuses the image reads one small block per chunk. Sections that hold
// only air, and light that is 0 throughout a section, point at EmptySection; the others
// point into the record's own pool. A stored block section of a chunk of named blocks is
// followed by its blocks' indices into blockNames: where namePlanes has the section's bit,
// one per block, kept as NAME_NIBBLE_TABLE_SIZE name bytes and SECTION_NIBBLES bytes of
// nibbles that index them (block i's in byte i / 2, low nibble for even i), or as
// SECTION_BLOCKS name bytes where wholeNamePlanes has the bit too (more distinct names than
// the table holds); else NAME_TABLE_SIZE, one per block id, which is enough wherever each id
// of the section has one name. Where the chunk's biomes
// vary with height, SECTION_CELL_COUNT biome ids of its cells (y / 4 % 4) * 16 + z / 4 * 4
// + x / 4 come next. Where widePlanes has the section's bit, the high bytes of its block ids
// end it: only sections that hold an id of 256 or more pay for them. They are kept as
// HIGH_TABLE_SIZE bytes of the section's distinct high bytes and SECTION_NIBBLES bytes of
// indices into them, block i's in byte i / 2, low nibble for even i, or, where
// wholeHighPlanes has the section's bit (more distinct high bytes than the table holds),
// as a plane of SECTION_BLOCKS high bytes, or, where keyedHighPlanes has it (each low byte
// of the section's ids has one high byte), as HIGH_BY_LOW_SIZE bytes, the high byte of each
// low byte. The name table then serves the ids below 256
// alone; a block of a higher id is named by its row.
struct ChunkData {
    int32_t renderDepth;                   // depth of image; -1 until first rendered
    uint32_t renderFlags;                  // RenderFlags word of image
    uint8_t missingNeighbour;              // 1 when image was drawn without its western neighbour
    uint8_t namedBlocks;                   // 1 for a chunk of 1.13 on; written by the loader
    uint8_t biomeCells;                    // 1 when block sections carry biome cells
    uint8_t sectionCount;                  // sections of the chunk's height, 8 to 24
    int16_t bottomY;                       // y of the lowest section's lowest layer
    uint16_t paletteGeneration;            // palette generation of image
    uint8_t image[CHUNK_COLUMN_COUNT * 4]; // rendered top view, bytes R, G, B, A per pixel
    int16_t heightMap[CHUNK_COLUMN_COUNT]; // y where each column's scan stopped, or HEIGHT_NONE
    uint8_t biomes[CHUNK_COLUMN_COUNT];    // biome id per column; written by the loader
    uint8_t *blockSections[CHUNK_SECTION_COUNT]; // 4096 block ids each; written by the loader
    uint8_t *lightSections[CHUNK_SECTION_COUNT]; // 2048 bytes each, block i's light in byte
                                                 // (i % 4096) / 2, low nibble for even i
    // The data values that select a block's kind, per section in the form SectionDataValue
    // reads; a section without such a block of data other than 0 points at EmptySection.
    uint8_t *dataSections[CHUNK_SECTION_COUNT];
    const char *const *blockNames; // display names by name byte, [0] null; null when the
                                   // chunk holds numeric ids
    uint8_t *pool;                 // the stored sections, or null
    struct PoolSlab *poolSlab;     // the slab of pool, or null
    uint32_t poolSize;             // bytes in pool
    uint32_t namePlanes;           // bit s: section s holds a name per block
    uint32_t wholeNamePlanes;      // bit s: those names are kept one byte per block
    uint32_t widePlanes;           // bit s: section s ends with the high bytes of its ids
    uint32_t wholeHighPlanes;      // bit s: those high bytes are kept one per block
    uint32_t keyedHighPlanes;      // bit s: those high bytes are kept one per low byte
    uint32_t regionEntry;          // the location entry the chunk was read through
    uint32_t regionStamp;          // the time stamp its region file gave it then
    struct RecordBlock *block;     // the block of the header, or null
};

// The highest y of the chunk.
inline int ChunkTop(const ChunkData *chunk)
{
    return chunk->bottomY + chunk->sectionCount * 16 - 1;
}

// The high id bytes of one stored section, in any of its forms; plane is null for a section
// whose ids all fit a byte.
struct HighBytes {
    const uint8_t *plane;
    bool whole;         // one byte per block, else a table and a nibble per block
    const uint8_t *low; // or, where not null, the section's low bytes that index plane
};

// The bytes the block names of stored section s take after its block ids.
inline int ChunkNamesSize(const ChunkData *chunk, int s)
{
    if (!chunk->namedBlocks)
        return 0;
    if ((chunk->namePlanes >> s & 1) == 0)
        return NAME_TABLE_SIZE;
    return chunk->wholeNamePlanes >> s & 1 ? SECTION_BLOCKS
                                           : NAME_NIBBLE_TABLE_SIZE + SECTION_NIBBLES;
}

// The high id bytes of stored section s.
inline HighBytes ChunkHighBytes(const ChunkData *chunk, int s)
{
    if ((chunk->widePlanes >> s & 1) == 0)
        return {nullptr, false, nullptr};
    return {chunk->blockSections[s] + SECTION_BLOCKS + ChunkNamesSize(chunk, s) +
                (chunk->biomeCells ? SECTION_CELL_COUNT : 0),
            (chunk->wholeHighPlanes >> s & 1) != 0,
            chunk->keyedHighPlanes >> s & 1 ? chunk->blockSections[s] : nullptr};
}

// The high byte of the id of block at (0 to 4095) of a section whose plane is not null.
inline int HighByteAt(HighBytes high, int at)
{
    if (high.low)
        return high.plane[high.low[at]];
    if (high.whole)
        return high.plane[at];
    const uint8_t pair = high.plane[HIGH_TABLE_SIZE + (at >> 1)];
    return high.plane[at % 2 == 0 ? pair & 0x0f : pair >> 4];
}

// The high bytes of the 256 blocks of one layer (0 to 15) of a section whose plane is not
// null, either in place or unpacked into buffer.
inline const uint8_t *HighLayer(HighBytes high, int layer, uint8_t (&buffer)[CHUNK_COLUMN_COUNT])
{
    if (high.low) {
        const uint8_t *low = high.low + layer * CHUNK_COLUMN_COUNT;
        for (int i = 0; i < CHUNK_COLUMN_COUNT; i++)
            buffer[i] = high.plane[low[i]];
        return buffer;
    }
    if (high.whole)
        return high.plane + layer * CHUNK_COLUMN_COUNT;
    const uint8_t *pairs = high.plane + HIGH_TABLE_SIZE + layer * (CHUNK_COLUMN_COUNT / 2);
    for (int i = 0; i < CHUNK_COLUMN_COUNT / 2; i++) {
        buffer[2 * i] = high.plane[pairs[i] & 0x0f];
        buffer[2 * i + 1] = high.plane[pairs[i] >> 4];
    }
    return buffer;
}

// The block id at index.
inline int ChunkBlock(const ChunkData *chunk, int index)
{
    const int s = index >> 12, at = index & (SECTION_BLOCKS - 1);
    const int low = chunk->blockSections[s][at];
    return chunk->widePlanes >> s & 1 ? low | HighByteAt(ChunkHighBytes(chunk, s), at) << 8 : low;
}

// The index into blockNames of the block at index, of a chunk of named blocks.
inline int ChunkNameIndex(const ChunkData *chunk, int index)
{
    const int s = index >> 12, at = index & (SECTION_BLOCKS - 1);
    const uint8_t *section = chunk->blockSections[s];
    const uint8_t *names = section + SECTION_BLOCKS;
    if ((chunk->namePlanes >> s & 1) == 0)
        return names[section[at]];
    if (chunk->wholeNamePlanes >> s & 1)
        return names[at];
    const uint8_t pair = names[NAME_NIBBLE_TABLE_SIZE + (at >> 1)];
    return names[at % 2 == 0 ? pair & 0x0f : pair >> 4];
}

// The biome cells of stored block section s of a chunk whose biomeCells is 1.
inline const uint8_t *ChunkBiomeCells(const ChunkData *chunk, int s)
{
    return chunk->blockSections[s] + SECTION_BLOCKS + ChunkNamesSize(chunk, s);
}

// The light level of the block at index.
inline int ChunkLight(const ChunkData *chunk, int index)
{
    const uint8_t pair = chunk->lightSections[index >> 12][(index & (SECTION_BLOCKS - 1)) >> 1];
    return index % 2 == 0 ? pair & 0x0f : pair >> 4;
}

// A section's kept data values: a 16-bit count n, then either, for n below
// DATA_LIST_FULL, n 16-bit entries (block index << 4 | value) in index order, one for each
// block whose value is not 0, or, for n = DATA_LIST_FULL, the section's 2048 nibbles as
// light is kept. Few blocks of a section are of a kind other than the first (granite in
// stone, birch among oaks), so most sections keep a short list. EmptySection reads as a
// list of none.
constexpr int DATA_LIST_FULL = 0xffff;
constexpr int DATA_LIST_MOST = (SECTION_NIBBLES - 2) / 2; // longest list kept as a list

// The data value of block b (0 to 4095) of a section's kept values.
inline int SectionDataValue(const uint8_t *kept, int b)
{
    const int n = kept[0] | kept[1] << 8;
    if (n == DATA_LIST_FULL) {
        const uint8_t pair = kept[2 + (b >> 1)];
        return b % 2 == 0 ? pair & 0x0f : pair >> 4;
    }
    int lo = 0, hi = n; // the entry of b, if any, lies in [lo, hi)
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int entry = kept[2 + 2 * mid] | kept[3 + 2 * mid] << 8;
        if (entry >> 4 == b)
            return entry & 0x0f;
        if (entry >> 4 < b)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// The data value of the block at index where it selects the block's kind, else 0.
inline int ChunkDataValue(const ChunkData *chunk, int index)
{
    return SectionDataValue(chunk->dataSections[index >> 12], index & (SECTION_BLOCKS - 1));
}

// Where one section array of a parsed chunk lies: in the data the chunk was parsed from,
// or in the scratch's own composition area; length 0 for an array the chunk lacks.
// Bytes past length up to the array's full size are 0.
struct SectionArray {
    const uint8_t *bytes;
    int32_t length;
};

// A chunk as the loader parsed it, before it is stored in a record. The arrays point into
// the parsed data, so they are valid only until the loader's next load; a section listed
// twice whose later array is short is pieced together in composed, as if each array were
// copied over the one before.
struct ChunkScratch {
    SectionArray blocks[CHUNK_SECTION_COUNT];     // block ids by section from bottomY up,
                                                  // SECTION_BLOCKS bytes in full
    SectionArray blockLight[CHUNK_SECTION_COUNT]; // light of block i in byte i / 2,
                                                  // SECTION_LIGHT bytes in full
    SectionArray data[CHUNK_SECTION_COUNT];       // data value of block i in byte i / 2,
                                                  // SECTION_NIBBLES bytes in full
    // The Add arrays of a chunk of numeric ids: bits 8 to 11 of block i's id in byte i / 2,
    // low nibble for even i; exactly SECTION_NIBBLES bytes, or length 0.
    SectionArray add[CHUNK_SECTION_COUNT];
    uint8_t biomes[CHUNK_COLUMN_COUNT]; // biome id per column
    uint8_t namedBlocks;                // 1 when the chunk stored its blocks as named states
    uint8_t biomeCells;   // 1 when cellBiomes holds the biomes of every section's cells
    int32_t sectionCount; // sections from bottomY up, MCREGION_SECTION_COUNT to CHUNK_SECTION_COUNT
    int32_t bottomY;
    int32_t blockNameCount;                      // entries of blockNames, 1 on
    const char *blockNames[BLOCK_NAME_CAPACITY]; // display names, [0] null
    uint32_t namePlanes; // bit s: names[s] is a name byte per block, else one per block id
    // Bit s of namePlanes too: names[s] is already in the record's form of a table and
    // nibbles (NAME_NIBBLE_TABLE_SIZE + SECTION_NIBBLES bytes).
    uint32_t packedNamePlanes;
    // Bit s of packedHighPlanes too: high[s] holds the high byte of each low byte instead
    // (HIGH_BY_LOW_SIZE bytes).
    uint32_t keyedHighPlanes;
    uint8_t names[CHUNK_SECTION_COUNT][SECTION_BLOCKS]; // name bytes of blocks[s]
    uint32_t widePlanes; // bit s: high[s] holds the high bytes of a chunk of named blocks
    // Bit s: those bytes are already in a record's form, a table and nibbles (HIGH_TABLE_SIZE +
    // SECTION_NIBBLES bytes) or one per low byte (keyedHighPlanes), else one per block.
    uint32_t packedHighPlanes;
    uint8_t high[CHUNK_SECTION_COUNT][SECTION_BLOCKS];
    uint8_t cellBiomes[CHUNK_SECTION_COUNT][SECTION_CELL_COUNT];
    // All blocks, then all light, then all data values.
    uint8_t composed[CHUNK_SECTION_COUNT * (SECTION_BLOCKS + SECTION_LIGHT + SECTION_NIBBLES)];
};

// Where the scratch's composition area keeps section s of each kind of array.
constexpr int ComposedBlocks(int s)
{
    return s * SECTION_BLOCKS;
}
constexpr int ComposedLight(int s)
{
    return CHUNK_SECTION_COUNT * SECTION_BLOCKS + s * SECTION_LIGHT;
}
constexpr int ComposedData(int s)
{
    return CHUNK_SECTION_COUNT * (SECTION_BLOCKS + SECTION_LIGHT) + s * SECTION_NIBBLES;
}

// Makes chunk hold the chunk in scratch: biomes copied, and the sections that hold
// anything copied into a new pool in place of its old one, with their names and biome
// cells for a chunk of named blocks and the high bytes of ids where an id is 256 or more; of
// the data values only those that select a block's kind. 0 when memory ran out,
// the record then keeping a valid empty content.
// The pool comes from *fill, the slab the calling thread fills.
int StoreChunk(const ChunkScratch *scratch, ChunkData *chunk, struct PoolSlab **fill);

// Gives a record no content: every section of y 0 to 255 empty, no pool.
void ClearChunkSections(ChunkData *chunk);

// Frees a record and its pool.
void FreeChunk(ChunkData *chunk);

#endif
