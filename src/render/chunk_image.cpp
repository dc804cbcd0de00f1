#include "render/chunk_image.h"

#include "render/chunk_prefetch.h"
#include "render/chunk_renderer.h"
#include "render/image_cache.h"
#include "world/chunk_cache.h"
#include "world/chunk_load.h"
#include "world/region_table.h"
#include "world/world_file.h"

#include <cstdio>
#include <cstring>

bool DimensionDirectory(const char *world, uint32_t flags, char (&dir)[DIMENSION_DIR_MAX + 1])
{
    const char *nether = (flags & RF_NETHER) ? "DIM-1" PATH_SEPARATOR : "";
    const char *end = (flags & RF_END) ? "DIM1" PATH_SEPARATOR : "";
    char folders[16];
    snprintf(folders, sizeof folders, "%s%s", nether, end);
    return JoinPath(dir, sizeof dir, world, folders);
}

namespace
{

// Reads chunk (x, z) from disk, or takes it from the prefetch, and caches it; null when
// it cannot be read or cached, with the reason in *found. *rendered tells that the
// prefetch rendered it at the depth and flags of this DrawMap, against the heights of the
// record *renderedWest, or without a western neighbour when that is null.
ChunkData *LoadAndCache(const char *world, int32_t x, int32_t z, uint32_t flags,
                        ProgressCallback progress, float progressValue, bool *rendered,
                        const ChunkData **renderedWest, ChunkReadResult *found)
{
    ChunkData *chunk = nullptr;
    *renderedWest = nullptr;
    *rendered = TakePrefetched(x, z, &chunk, renderedWest, found) != 0;
    if (*rendered && *found != CHUNK_READ) {
        MarkChunkNotRead(x, z, *found);
    } else if (!*rendered) {
        char dir[DIMENSION_DIR_MAX + 1];
        const bool haveDir = world && DimensionDirectory(world, flags, dir);
        chunk = LoadChunk(haveDir ? dir : nullptr, x, z, found);
    }
    if (!chunk)
        return nullptr;
    if (progress)
        progress(progressValue);
    if (!CacheChunk(x, z, chunk)) {
        *found = CHUNK_UNREADABLE;
        return nullptr;
    }
    return chunk;
}

ChunkData *WesternNeighbour(int32_t x, int32_t z)
{
    return x > INT32_MIN ? FindChunk(x - 1, z) : nullptr;
}

// Whether either cache holds the western neighbour, whose arrival draws a marked image again.
bool WesternNeighbourKnown(int32_t x, int32_t z, uint32_t flags)
{
    return WesternNeighbour(x, z) || (x > INT32_MIN && ImageCacheHolds(x - 1, z, flags));
}

} // namespace

const uint8_t *ChunkImageOf(ChunkData *cached, const char *world, int32_t x, int32_t z, int depth,
                            uint32_t flags, ProgressCallback progress, float progressValue,
                            ChunkReadResult *found)
{
    const uint16_t generation = Library.palette.generation;
    bool rendered = false;
    const ChunkData *renderedWest = nullptr;
    ChunkData *chunk = cached;
    *found = CHUNK_READ;
    if (!chunk) {
        chunk = LoadAndCache(world, x, z, flags, progress, progressValue, &rendered, &renderedWest,
                             found);
        if (!chunk)
            return Library.palette.missingChunkImage;
    }

    // A current image is reused unless it was drawn without its western neighbour and
    // that neighbour has since arrived in the cache.
    if (chunk->renderDepth == depth && chunk->renderFlags == flags &&
        chunk->paletteGeneration == generation) {
        if (!chunk->missingNeighbour || !WesternNeighbourKnown(x, z, flags))
            return chunk->image;
    }

    chunk->renderDepth = depth;
    chunk->paletteGeneration = generation;
    chunk->renderFlags = flags;
    chunk->missingNeighbour = 0;
    const bool selected = SeedTinted(x, z, flags);
    // A neighbour whose record has gone may still have its heights in the image cache.
    const ChunkData *west = WesternNeighbour(x, z);
    const int16_t *westHeights = nullptr;
    int16_t cachedHeights[CHUNK_COLUMN_COUNT];
    if (west && west->renderDepth == depth && west->renderFlags == flags)
        westHeights = west->heightMap;
    else if (x > INT32_MIN && CachedEastHeights(x - 1, z, depth, flags, cachedHeights))
        westHeights = cachedHeights;
    // The prefetch's column 0 stands when it was rendered against these very heights.
    const bool westRendered =
        rendered && renderedWest && renderedWest == west && westHeights == west->heightMap;
    if (!westHeights)
        chunk->missingNeighbour = 1;
    if (!rendered)
        RenderChunk(chunk, westHeights, depth, flags, selected);
    else if (!westRendered && (westHeights || renderedWest))
        RenderWestColumn(chunk, westHeights, depth, flags, selected);
    return chunk->image;
}
