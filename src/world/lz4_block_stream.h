// Decodes region chunks of compression type 4: LZ4 blocks in the block stream framing
// that the game writes, each block with a header of its own and an end mark after the
// last one.
#ifndef GELVANE_LZ4_BLOCK_STREAM_H
#define GELVANE_LZ4_BLOCK_STREAM_H

#include <cstddef>
#include <cstdint>

// Block header: the magic, a token (method in the high nibble, log2 of the block size
// less 10 in the low one), then the compressed length, the decoded length and the
// checksum of the decoded bytes, each 32-bit little-endian.
constexpr size_t LZ4_BLOCK_HEADER_SIZE = 21;
constexpr uint8_t LZ4_METHOD_RAW = 0x10;
constexpr uint8_t LZ4_METHOD_LZ4 = 0x20;
constexpr uint32_t LZ4_STREAM_SEED = 0x9747b28c;
extern const uint8_t Lz4BlockMagic[8];

// The 32-bit xxHash of n bytes with seed.
uint32_t Xxh32(const uint8_t *data, size_t n, uint32_t seed);

// The checksum a block header holds: the low 28 bits of the decoded bytes' Xxh32 under
// LZ4_STREAM_SEED, as the stream's writer masks it.
uint32_t Lz4BlockChecksum(const uint8_t *data, size_t n);

// Decodes the blocks at in (n bytes) into out (capacity bytes) up to the end mark and
// stores the count produced. 1 only when every header is whole and consistent, every
// block decodes to its stated length with its checksum and all fits; bytes after the end
// mark are ignored. 0 for anything else, and for every LZ4 block in a build without liblz4.
int DecodeLz4BlockStream(const uint8_t *in, size_t n, uint8_t *out, size_t capacity,
                         size_t *produced);

#endif
