// The chunk renderer's rules written out plainly, to hold RenderChunk against: every column
// walked block by block from the depth down, every block read through the record's plain
// accessors, nothing looked up ahead or remembered between columns but the previous
// height. It reads only the live block table and light palette of the renderer.
#ifndef GELVANE_REFERENCE_RENDERER_H
#define GELVANE_REFERENCE_RENDERER_H

#include "world/chunk_data.h"

#include <cstdint>

// Fills chunk's image and heightMap as RenderChunk must: westHeights is the heightMap of
// chunk x - 1 at the same z or null, depth 0 to 255, flags the RenderFlags word.
void ReferenceRenderChunk(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                          bool seedSelected);

#endif
