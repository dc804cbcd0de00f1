// Hands out the 16 x 16 image of a chunk, from the cache or from disk, rendering it
// again only when its stamp no longer fits the request.
#ifndef GELVANE_CHUNK_IMAGE_H
#define GELVANE_CHUNK_IMAGE_H

#include "gelvane.h"
#include "library_state.h"
#include "world/chunk_data.h"
#include "world/region.h"

#include <cstdint>

// Longest dimension directory text: the world path, a separator and the dimension
// folders; a file inside it needs at least one byte more.
constexpr int DIMENSION_DIR_MAX = GV_PATH_MAX - 1;

// Writes world, a separator unless world ends in one, and the folder of the dimension
// named by flags followed by a separator into dir; false when the text would be longer
// than DIMENSION_DIR_MAX.
bool DimensionDirectory(const char *world, uint32_t flags, char (&dir)[DIMENSION_DIR_MAX + 1]);

// Returns the 1024-byte image of chunk (x, z) of world drawn at depth (-64 to 319) with the
// RenderFlags word flags, or the missing-chunk image when the chunk cannot be read; cached
// is the chunk's record as the caller looked it up, or null when the cache lacks it.
// *found tells CHUNK_READ for a drawn chunk, else why there is none. progress, when given,
// is called with progressValue after the chunk was read from disk. The image stays valid
// until the chunk leaves the cache. A chunk that the running prefetch has loaded for this
// position is taken from it instead of the disk. The region files are looked at once per
// DrawMap (BeginRegionDraw) and stay open between draws, within a bound, until CloseAll.
const uint8_t *ChunkImageOf(ChunkData *cached, const char *world, int32_t x, int32_t z, int depth,
                            uint32_t flags, ProgressCallback progress, float progressValue,
                            ChunkReadResult *found);

// The image of cached when ChunkImageOf would hand it back as it stands: drawn at depth
// with flags and the current palette, its western neighbour not awaited; else null.
inline const uint8_t *CurrentImage(const ChunkData *cached, int depth, uint32_t flags)
{
    if (cached && cached->renderDepth == depth && cached->renderFlags == flags &&
        cached->paletteGeneration == Library.palette.generation && !cached->missingNeighbour)
        return cached->image;
    return nullptr;
}

#endif
