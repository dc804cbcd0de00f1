// Walks the NBT of a chunk that stores its blocks as palettes of named states (1.13 and
// later) into a plain form: per section its Y, the names of its palette and an index per
// block (four-bit indices left where they lie), and the chunk's biomes. Two layouts exist: up
// to 1.17 everything lies in a Level compound with numeric biomes; from 1.18 on the sections lie in
// the root, each with a palette of biome names. Each chunk is read by its own tags, since a world
// the game converted mixes them.
#ifndef GELVANE_PALETTE_CHUNK_H
#define GELVANE_PALETTE_CHUNK_H

#include "world/chunk_data.h"
#include "world/nbt.h"

#include <cstdint>

// Chunks of an older DataVersion, or without one, hold numeric block ids.
constexpr int32_t PALETTE_DATA_VERSION = 1451;

constexpr int PALETTE_SECTION_CAPACITY = 32;    // sections per chunk; real ones have 26 at most
constexpr int32_t PALETTE_NAME_CAPACITY = 8192; // palette entries of all sections together
constexpr int32_t PALETTE_TEXT_CAPACITY = 262144;

enum PaletteChunkFormat {
    PALETTE_FORMAT_LEVEL = 1, // Level/Sections with Palette and BlockStates, 1.13 to 1.17
    PALETTE_FORMAT_ROOT = 2,  // sections with block_states and biomes, 1.18 and later
};

enum PaletteChunkResult {
    PALETTE_CHUNK_UNFIT = 0,      // damaged, or not a chunk
    PALETTE_CHUNK_READ = 1,       // a finished chunk, walked whole
    PALETTE_CHUNK_UNFINISHED = 2, // the game was still generating it: drawn as absent
    PALETTE_CHUNK_NUMERIC = 3,    // a chunk of numeric block ids, for the older walk
};

// A name of a palette: text[offset] to text[offset + length - 1], not terminated.
struct PaletteName {
    int32_t offset;
    int32_t length;
};

// One section. Block states are named "minecraft:oak_log[axis=y]", the properties sorted
// by key, and biomes "minecraft:plains"; both are the names[] entries first to first +
// count - 1 of the chunk.
struct PaletteSection {
    int32_t y;                      // blocks 16 * y to 16 * y + 15
    int32_t stateFirst, stateCount; // count 0: the section holds no blocks (all air)
    int32_t biomeFirst, biomeCount; // count 0: no biomes (the Level layout has none here)
    const uint8_t *blockLight;      // 2048 bytes in the walked data, or null for none
    // A palette of 2 to 16 states: its four-bit indices where they lie in the walked data
    // (NIBBLE_INDEX_LONGS longs), each checked against the palette; null where states holds
    // the indices.
    const uint8_t *nibbleIndices;
    uint16_t states[4096]; // palette index of block (y % 16) * 256 + z * 16 + x; not
                           // written for a palette of one state
    uint8_t
        biomes[SECTION_CELL_COUNT]; // palette index of cell (y / 4 % 4) * 16 + z / 4 * 4 + x / 4
};

struct PaletteChunk {
    int format;           // PaletteChunkFormat
    int32_t dataVersion;  // 0 when the chunk has none
    int hasYPos;          // 1 when the chunk names its lowest section
    int32_t yPos;         // that section's Y
    int32_t sectionCount; // sections in file order; a Y given twice keeps the later one
    PaletteSection sections[PALETTE_SECTION_CAPACITY];
    int32_t biomeIdCount;   // the Level layout's Biomes: 0, 256 (one per column) or 1024
    int32_t biomeIds[1024]; // numeric ids, per column z * 16 + x, or per cell
                            // (y / 4) * 16 + z / 4 * 4 + x / 4 from y 0 up
    int32_t nameCount;
    PaletteName names[PALETTE_NAME_CAPACITY];
    int32_t textLength;
    char text[PALETTE_TEXT_CAPACITY];
};

// Walks the chunk NBT that the memory reader r stands at the start of into chunk, whose
// block light pointers then point into r's data; returns a PaletteChunkResult. Only for
// PALETTE_CHUNK_READ is chunk filled whole; for the others its content is unspecified.
// With at set, a palette chunk whose xPos or zPos is not at[0] or at[1] is unfit: a
// location entry read while the game moves chunks can lead to another chunk's record.
int ReadPaletteChunk(NbtReader r, PaletteChunk *chunk, const int32_t *at = nullptr);

// The palette index of block i (0 to 4095) of a section that holds blocks.
int PaletteStateIndex(const PaletteSection &section, int32_t i);

#endif
