// Whether a chunk of 1.13 or later is finished: the game saves chunks it is still
// generating too, and those are drawn as if they were not there.
#ifndef GELVANE_CHUNK_STATUS_H
#define GELVANE_CHUNK_STATUS_H

#include <cstdint>

// 1 when the Status text of length bytes names a finished chunk: "full" or
// "minecraft:full" from 1.14 on, "fullchunk" or "postprocessed" in 1.13; 0 for every
// other status, each a step of generation.
int ChunkStatusFinished(const char *status, int32_t length);

#endif
