// Unpacks the palette indices that chunks since 1.13 store in long arrays: block states
// one per block of a section, biomes since 1.18 one per 4 x 4 x 4 cell.
#ifndef GELVANE_PALETTE_INDICES_H
#define GELVANE_PALETTE_INDICES_H

#include <cstdint>

// From this chunk DataVersion on an index never spans two longs; before it, indices run
// on from one long into the next.
constexpr int32_t NON_SPANNING_DATA_VERSION = 2527;

// Bits per block state index for a palette of n entries: max(4, ceil(log2 n)); 0 for a
// palette that is empty or needs more than 13 bits. The game adds air to every palette it
// writes, so a section of 4096 different states has 4097 entries and 13 bits.
int BlockStateBits(int32_t n);

// Bits per biome index for a palette of n entries: ceil(log2 n), so 0 for one entry; -1
// for a palette that is empty or larger than the 64 cells of a section.
int BiomeBits(int32_t n);

// The number of longs that count indices of bits each take; 0 when bits is outside 1..32.
int32_t PackedLongCount(int32_t count, int bits, bool spanning);

// Reads count indices of bits each from longCount longs at longs, big-endian as NBT
// stores them, into out. Index i starts at bit i * bits when spanning, and otherwise at
// bit (i % k) * bits of long i / k with k = 64 / bits; bit 0 is the long's lowest. Writes
// the highest index read to *highest (0 for none) when highest is not null, so that a caller
// checks them against its palette without a second pass. 0, out and *highest untouched,
// unless longCount is exactly the count those indices need.
int UnpackIndices(const uint8_t *longs, int32_t longCount, int bits, bool spanning, int32_t count,
                  uint16_t *out, uint16_t *highest = nullptr);

// Writes table[indices[i]] to out[i] for count indices, each below tableSize: a section's
// palette indices made into the ids of its states.
void MapIndices(const uint16_t *indices, int32_t count, const uint8_t *table, int32_t tableSize,
                uint8_t *out);

// Four-bit indices, the width of every palette of 16 or fewer states, are used where they lie:
// the 256 longs of a section's 4096 blocks at longs, big-endian as NBT stores them.
constexpr int32_t NIBBLE_INDEX_LONGS = 256;

// The highest of the 4096 four-bit indices at longs.
int HighestNibbleIndex(const uint8_t *longs);

// The four-bit index of block i (0 to 4095) at longs.
int NibbleIndexAt(const uint8_t *longs, int32_t i);

// Writes table[index] of each of the 4096 four-bit indices at longs to out, one byte per
// block; every index must be below 16, which table holds.
void MapNibbleIndices(const uint8_t *longs, const uint8_t (&table)[16], uint8_t *out);

// Writes table[index], each below 16, of the 4096 four-bit indices at longs to out as 2048
// bytes of nibbles: block i's in byte i / 2, low nibble for even i.
void MapNibbleIndicesToNibbles(const uint8_t *longs, const uint8_t (&table)[16], uint8_t *out);

// Packs 4096 bytes, each below 16, into 2048 bytes of nibbles, block i's in byte i / 2, low
// nibble for even i.
void PackNibbles(const uint8_t *bytes, uint8_t *out);

#endif
