// The renderer as it was before its lookups per render: every column walked block by
// block with the blending done in full. Tests compare the renderer against it.
#ifndef GELVANE_REFERENCE_RENDERER_H
#define GELVANE_REFERENCE_RENDERER_H

#include "world/chunk_data.h"

#include <cstdint>

// RenderChunk and RenderWestColumn, the straightforward way.
void ReferenceRenderChunk(ChunkData *chunk, const uint8_t *westHeights, int depth, uint32_t flags,
                          bool seedSelected);
void ReferenceRenderWestColumn(ChunkData *chunk, const uint8_t *westHeights, int depth,
                               uint32_t flags, bool seedSelected);

#endif
