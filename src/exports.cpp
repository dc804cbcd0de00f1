// The exported functions of the library, over its one state record. The four level.dat
// queries keep no state between calls and live with their reader in world/level_info.cpp.
#include "gelvane.h"
#include "gelvane_ext.h"
#include "library_state.h"
#include "render/draw_map.h"
#include "render/id_block.h"
#include "render/image_cache.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/pool_slabs.h"
#include "world/region.h"

constinit LibraryState Library = {};

// Tear-down in the order of dependence: the file goes before the records, the records
// before the slabs that hold them. The emptied slabs stay mapped through the next draw,
// which most often takes them again for another world or dimension.
extern "C" GELVANE_API void GELVANE_CALL CloseAll(void)
{
    ReleaseRegionFile(&Library.callerLoader);
    ClearCache();
    ClearImageCache();
    LeaveFillSlab(&Library.callerLoader.blockFillSlab);
    TrimPoolSlabs(&Library.callerLoader.fillSlab);
    Library.drawStatus = {};
}

extern "C" GELVANE_API void GELVANE_CALL SetMapPalette(const unsigned int *colors, int count)
{
    SetPaletteWords(colors, count);
}

// The walk ends with the world's housekeeping: the region file it held is closed, so that
// none stays open between calls and one the game replaces is opened afresh, and the slabs
// CloseAll emptied that this draw did not take go back to the system.
extern "C" GELVANE_API void GELVANE_CALL DrawMap(const char *world, double x, double z, int depth,
                                                 int width, int height, double zoom,
                                                 unsigned char *bits, int flags,
                                                 ProgressCallback progress)
{
    DrawView(world, x, z, depth, width, height, zoom, bits, uint32_t(flags), progress,
             &Library.drawStatus);
    ReleaseRegionFile(&Library.callerLoader);
    ReleaseIdleSlabs();
}

extern "C" GELVANE_API const char *GELVANE_CALL IDBlock(int px, int py, double x, double z,
                                                        int width, int height, double zoom,
                                                        int *outX, int *outZ, const char **outBiome)
{
    return IdentifyBlock(px, py, x, z, width, height, zoom, outX, outZ, outBiome);
}

extern "C" GELVANE_API void GELVANE_CALL GvGetDrawStatus(GvDrawStatus *status)
{
    if (status)
        *status = Library.drawStatus;
}
