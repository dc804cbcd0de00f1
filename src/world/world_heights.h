// The heights a dimension's chunks span, read from the chunks themselves: worlds of 1.18
// on reach from -64 to 319, older ones from 0 to 255, McRegion ones to 127.
#ifndef GELVANE_WORLD_HEIGHTS_H
#define GELVANE_WORLD_HEIGHTS_H

#include "world/region.h"

#include <cstdint>

constexpr int HEIGHT_FILES_MOST = 64;  // region files whose chunks are looked at
constexpr int HEIGHT_READS_MOST = 256; // chunk reads of one look, over every file

// The lowest and highest block y of the chunks of dir's Anvil files: of each file, in the
// order of the names, its first chunk that reads (one the game has finished), and of those
// the widest extent, within WORLD_BOTTOM to WORLD_TOP. 0 to 255 when no chunk reads. Reads
// with loader and touches no file the library holds, so that a draw's files stay as they are.
void FindChunkHeights(ChunkLoader *loader, const char *dir, int32_t *bottom, int32_t *top);

#endif
