/* gelvane_ext.h: what the map library can say beyond the eight functions of gelvane.h.
 *
 * Every function here is prefixed Gv, has C linkage and is safe to ignore: a program that
 * uses only gelvane.h sees the library behave exactly as before. The same rules hold as for
 * gelvane.h: all state is process-global, call from one thread at a time.
 */
#ifndef GELVANE_EXT_H
#define GELVANE_EXT_H

#include "gelvane.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest path, in bytes without its terminating zero, of any file the library opens
 * (a world's level.dat, region files and player files); a longer one is not opened. */
#define GV_PATH_MAX 255

/* What the last DrawMap found at the chunk positions of its grid, which reaches a tile
 * beyond the buffer on every side. drawn + absent + unreadable = positions. */
typedef struct GvDrawStatus {
    int positions;  /* chunk positions the last DrawMap covered */
    int drawn;      /* of them, chunks drawn (from the cache or read now) */
    int absent;     /* of them, positions with no region file or an empty location entry */
    int unreadable; /* of them, chunks present in their region file that could not be read */
} GvDrawStatus;

/* Writes what the last DrawMap found; all 0 before the first draw and after CloseAll. A
 * DrawMap that draws nothing (a null bits, a zoom below 0.0625) covers 0 positions. Counts
 * beyond INT_MAX are given as INT_MAX. A null status is ignored. */
GELVANE_API void GELVANE_CALL GvGetDrawStatus(GvDrawStatus *status);

/* Kinds of region file that GvGetWorldFormat reports. */
#define GV_FORMAT_NONE 0     /* the dimension has no region file */
#define GV_FORMAT_ANVIL 1    /* Anvil files (region/r.X.Z.mca) of numeric block ids */
#define GV_FORMAT_MCREGION 2 /* McRegion files (region/r.X.Z.mcr) and no Anvil file */

/* What GvGetWorldFormat found: the kind of region file and the block heights it holds. */
typedef struct GvWorldFormat {
    int format; /* a GV_FORMAT_ value */
    int minY;   /* lowest block y: 0 */
    int maxY;   /* highest block y: 255 for Anvil, 127 for McRegion, -1 for none */
} GvWorldFormat;

/* Writes the format of the dimension of world that the RF_NETHER and RF_END bits of flags
 * select (as DrawMap picks it; other bits are ignored) to format, which may be null, and
 * returns its GV_FORMAT_ value. A dimension with both kinds of file is Anvil, as the game
 * keeps the McRegion files when it converts a world. A null or too long world is
 * GV_FORMAT_NONE. */
GELVANE_API int GELVANE_CALL GvGetWorldFormat(const char *world, int flags, GvWorldFormat *format);

#ifdef __cplusplus
}
#endif

#endif
