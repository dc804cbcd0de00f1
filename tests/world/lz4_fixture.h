// Writes the LZ4 block stream in which the game stores chunks of compression type 4.
#ifndef GELVANE_LZ4_FIXTURE_H
#define GELVANE_LZ4_FIXTURE_H

#include "fixture.h"

namespace lz4_fixture
{

// Appends one block header: magic, token, compressed length, decoded length, checksum.
void BlockHeader(fixture::Bytes &out, uint8_t token, uint32_t packed, uint32_t length,
                 uint32_t checksum);

// The game's stream of data: blocks of 64 KiB (token level 6), each LZ4-compressed unless
// raw or built without liblz4, then the end mark.
fixture::Bytes Lz4Stream(const fixture::Bytes &data, bool raw = false);

} // namespace lz4_fixture

#endif
