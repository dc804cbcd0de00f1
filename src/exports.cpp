// The exported functions of the library, over its one state record.
#include "gelvane.h"
#include "gelvane_ext.h"
#include "library_state.h"
#include "render/chunk_image.h"
#include "render/chunk_prefetch.h"
#include "render/draw_map.h"
#include "render/id_block.h"
#include "render/image_cache.h"
#include "render/mod_rows.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/level_info.h"
#include "world/player_files.h"
#include "world/pool_slabs.h"
#include "world/region.h"
#include "world/region_format.h"
#include "world/region_table.h"
#include "world/world_heights.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

constinit LibraryState Library = {};

#if defined(_WIN32)
#include <windows.h>

namespace
{

// Gives back every byte the library holds, waiting on nothing: an unload runs under the
// system's loader lock, where joining a thread would never return. Workers that CloseAll
// did not end sleep on without memory of the library's to touch.
void FreeEverything()
{
    ClearCache();
    FreeImageCache();
    ForgetModRows();
    FreeChunk(Library.cache.spare);
    Library.cache.spare = nullptr;
    free(Library.lastScan.found);
    Library.lastScan = {};
    ClearRegions();
    FreeLoader(&Library.callerLoader);
    for (ChunkLoader &loader : Library.workerLoaders)
        FreeLoader(&loader);
    LeaveFillSlab(&Library.callerLoader.blockFillSlab);
    TrimPoolSlabs(&Library.callerLoader.fillSlab);
    ReleaseEmptySlabs(0);
    ReleaseIdleSlabs();
}

} // namespace

// Process detach with reserved null is FreeLibrary; at process exit (reserved set) the
// system takes everything back anyway and the other threads are already gone.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved)
        FreeEverything();
    return TRUE;
}
#endif

// Tear-down in the order of dependence: the workers end first, then the files go before
// the records, the records before the slabs that hold them. Of the emptied slabs, 64 MiB
// stay mapped through the next draw, which most often takes them again for another world
// or dimension; the rest go back to the system at once.
extern "C" GELVANE_API void GELVANE_CALL CloseAll(void)
{
    // A progress function that calls CloseAll runs inside the walk, whose workers still
    // read the files: those end with the draw, and so do the mod rows they draw with.
    if (Library.prefetch.jobs) {
        Library.prefetch.closeAfterDraw = true;
    } else {
        if (!Library.knobs.workersOutliveCloseAll)
            StopWorkerPool();
        ClearRegions();
        ForgetModRows();
    }
    ClearCache();
    ClearImageCache();
    LeaveFillSlab(&Library.callerLoader.blockFillSlab);
    TrimPoolSlabs(&Library.callerLoader.fillSlab);
    ReleaseEmptySlabs(KEPT_EMPTY_SLABS);
    Library.drawStatus = {};
}

extern "C" GELVANE_API void GELVANE_CALL SetMapPalette(const unsigned int *colors, int count)
{
    SetPaletteWords(colors, count);
}

// The walk ends with the world's housekeeping: what a CloseAll during the draw left, and the
// slabs CloseAll emptied that this draw did not take, which go back to the system.
extern "C" GELVANE_API void GELVANE_CALL DrawMap(const char *world, double x, double z, int depth,
                                                 int width, int height, double zoom,
                                                 unsigned char *bits, int flags,
                                                 ProgressCallback progress)
{
    UseWorldModRows(world);
    DrawView(world, x, z, depth, width, height, zoom, bits, uint32_t(flags), progress,
             &Library.drawStatus);
    if (Library.prefetch.closeAfterDraw) {
        Library.prefetch.closeAfterDraw = false;
        if (!Library.knobs.workersOutliveCloseAll)
            StopWorkerPool();
        ClearRegions();
        ForgetModRows();
    }
    ReleaseIdleSlabs();
}

extern "C" GELVANE_API const char *GELVANE_CALL IDBlock(int px, int py, double x, double z,
                                                        int width, int height, double zoom,
                                                        int *outX, int *outZ, const char **outBiome)
{
    return IdentifyBlock(px, py, x, z, width, height, zoom, outX, outZ, outBiome);
}

extern "C" GELVANE_API void GELVANE_CALL GetSpawn(const char *world, int *x, int *y, int *z)
{
    ReadLevelSpawn(world, x, y, z);
}

extern "C" GELVANE_API void GELVANE_CALL GetPlayerSpawn(const char *world, int *x, int *y, int *z)
{
    ReadLevelPlayerSpawn(world, x, y, z);
}

extern "C" GELVANE_API void GELVANE_CALL GetPlayer(const char *world, int *x, int *y, int *z)
{
    ReadLevelPlayer(world, x, y, z);
}

// The seed read last is the one RF_SEED_CHUNKS tests against.
extern "C" GELVANE_API void GELVANE_CALL GetRandomSeed(const char *world, long long *seed)
{
    const int64_t value = ReadLevelSeed(world);
    *seed = value;
    Library.worldSeed = value;
}

extern "C" GELVANE_API int GELVANE_CALL GvLevelValues(const char *world)
{
    return ReadLevelValues(world);
}

extern "C" GELVANE_API int GELVANE_CALL GvGetPlayers(const char *world, GvPlayer *players,
                                                     int capacity)
{
    return ReadPlayers(world, players, capacity);
}

extern "C" GELVANE_API void GELVANE_CALL GvGetDrawStatus(GvDrawStatus *status)
{
    if (status)
        *status = Library.drawStatus;
}

extern "C" GELVANE_API int GELVANE_CALL GvGetWorldFormat(const char *world, int flags,
                                                         GvWorldFormat *format)
{
    UseWorldModRows(world);
    char dir[DIMENSION_DIR_MAX + 1];
    const RegionFormat found = world && DimensionDirectory(world, uint32_t(flags), dir)
                                   ? FindRegionFormat(dir)
                                   : REGION_NONE;
    GvWorldFormat out = {GV_FORMAT_NONE, 0, -1};
    if (found == REGION_MCREGION)
        out = {GV_FORMAT_MCREGION, 0, MCREGION_HEIGHT - 1};
    if (found != REGION_ANVIL) {
        if (format)
            *format = out;
        return out.format;
    }
    // Only a caller that asks for the heights pays for the chunk reads that find them.
    if (format) {
        int32_t bottom, top;
        FindChunkHeights(&Library.callerLoader, dir, &bottom, &top);
        *format = {GV_FORMAT_ANVIL, bottom, top};
    }
    return GV_FORMAT_ANVIL;
}

// Rows past 255 without a block report 0 with an empty name, so that a caller can walk
// every id and list only the rows there are.
extern "C" GELVANE_API int GELVANE_CALL GvGetBlockRow(int id, char *name, int size,
                                                      unsigned int *color)
{
    if (!Library.palette.wideRowsSet)
        ResetWideRows(BLOCK_TABLE_SIZE, BLOCK_ROW_COUNT);
    const bool exists = id >= 0 && id < BLOCK_ROW_COUNT &&
                        (id < BLOCK_TABLE_SIZE || Library.palette.blockTable[id].name);
    const BlockInfo row = exists ? Library.palette.blockTable[id] : BlockInfo{};
    if (name && size > 0) {
        const char *text = row.name ? row.name : "";
        size_t n = std::min(strlen(text), size_t(size - 1));
        // A cut falls before the continuation bytes of the character it would split.
        if (n < strlen(text))
            while (n > 0 && (uint8_t(text[n]) & 0xc0) == 0x80)
                n--;
        memcpy(name, text, n);
        name[n] = 0;
    }
    if (color)
        *color = exists ? SchemeWordOf(row) : 0;
    return exists;
}

extern "C" GELVANE_API void GELVANE_CALL GvSetRowColors(int first, const unsigned int *colors,
                                                        int count)
{
    SetRowWords(first, colors, count);
}
