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

/* Bits of GvLevelValues: which values world/level.dat holds. */
#define GV_LEVEL_SPAWN 0x01        /* Data/SpawnX, SpawnY, SpawnZ all present */
#define GV_LEVEL_PLAYER_SPAWN 0x02 /* Data/Player/SpawnX, SpawnY, SpawnZ */
#define GV_LEVEL_PLAYER 0x04       /* Data/Player/Pos */
#define GV_LEVEL_SEED 0x08         /* the world seed */

/* Returns the GV_LEVEL_ bits of the values that world's level.dat holds; 0 when it cannot be
 * read. A bit is set exactly when the matching query of gelvane.h reads its value from the
 * file, so that a caller can tell a value of 0 from a value that is missing: GV_LEVEL_SPAWN
 * and GV_LEVEL_PLAYER_SPAWN when all three coordinates are TAG_Int, GV_LEVEL_PLAYER when Pos
 * is a list followed by three whole doubles, GV_LEVEL_SEED when Data/RandomSeed or, as worlds
 * of 1.16 and later store it, Data/WorldGenSettings/seed is a TAG_Long. */
GELVANE_API int GELVANE_CALL GvLevelValues(const char *world);

/* One player of a world, read from world/playerdata/<uuid>.dat. */
typedef struct GvPlayer {
    char uuid[40];  /* the player file's name without .dat, zero-terminated (cut to 39 bytes) */
    double x, y, z; /* Pos, as stored */
    int dimension;  /* 0 overworld, -1 Nether, 1 End, 2 any other (numeric or named Dimension) */
} GvPlayer;

/* Reads the player files world/playerdata/<uuid>.dat (gzip NBT) and writes up to capacity
 * players, sorted by uuid, to players (which may be null when capacity is 0); returns how many
 * readable player files there are, so that a call with capacity 0 sizes the array for the
 * next. A file is readable when it is a regular file whose path is at most GV_PATH_MAX bytes,
 * it inflates to at most 16 MiB and its root compound holds Pos as a list of three doubles.
 * Dimension is read as the game writes it: a TAG_Int 0, -1 or 1 before 1.16, the names
 * "minecraft:overworld", "minecraft:the_nether" and "minecraft:the_end" from 1.16; any other
 * value, or none, gives 2. Returns 0, writing nothing, when the folder cannot be listed; a
 * negative capacity counts as 0. */
GELVANE_API int GELVANE_CALL GvGetPlayers(const char *world, GvPlayer *players, int capacity);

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
#define GV_FORMAT_ANVIL 1    /* Anvil files (region/r.X.Z.mca) */
#define GV_FORMAT_MCREGION 2 /* McRegion files (region/r.X.Z.mcr) and no Anvil file */

/* What GvGetWorldFormat found: the kind of region file and the block heights it holds. */
typedef struct GvWorldFormat {
    int format; /* a GV_FORMAT_ value */
    int minY;   /* lowest block y: -64 for chunks of 1.18 on, else 0 */
    int maxY;   /* highest block y: 319 for chunks of 1.18 on, 255 for older Anvil
                 * chunks, 127 for McRegion, -1 for none */
} GvWorldFormat;

/* Writes the format of the dimension of world that the RF_NETHER and RF_END bits of flags
 * select (as DrawMap picks it; other bits are ignored) to format, which may be null, and
 * returns its GV_FORMAT_ value. A dimension with both kinds of file is Anvil, as the game
 * keeps the McRegion files when it converts a world. The heights of Anvil files are those
 * the chunks themselves span: of each region file (the first 64 by name) its first chunk
 * the game has finished, at most 256 chunks read in all, and of those the widest extent,
 * within -64 to 319; 0 to 255 when none reads. Only with format given are chunks read. A
 * null or too long world is GV_FORMAT_NONE. */
GELVANE_API int GELVANE_CALL GvGetWorldFormat(const char *world, int flags, GvWorldFormat *format);

/* Block ids the library can hold: 0 to GV_BLOCK_ROWS - 1. Rows 0 to 255 are the built-in
 * table that SetMapPalette colours, 256 to 4095 the blocks a modded world's loader registered
 * (each drawn opaque in a colour of its own), and from 4096 on the blocks that came after
 * 1.12, which worlds of 1.13 and later name (4096 to 4810 in this version; the ids above
 * have no row yet). */
#define GV_BLOCK_ROWS 8192

/* Writes the display name of block row id (UTF-8, at most size - 1 bytes, zero-terminated;
 * name may be null when size is 0) and its colour as SetMapPalette takes it (0xRRGGBBAA) to
 * *color (may be null); returns 1 when the row exists (a built-in row 0 to 255, a mod block
 * that the world last drawn or opened registered, 256 to 4095, or a block of 1.13 on, 4096 up),
 * else 0, writing an empty name and colour 0. A name longer than size - 1 bytes is cut at
 * the last whole UTF-8 character that fits. */
GELVANE_API int GELVANE_CALL GvGetBlockRow(int id, char *name, int size, unsigned int *color);

/* Sets the colours of rows first to first + count - 1, each first >= 256 (words as
 * SetMapPalette's); rows outside 256 to GV_BLOCK_ROWS - 1, and ids without a row, are
 * ignored and their words not read; a null colors changes no row. Chunks are drawn again in the new colours, as after
 * SetMapPalette. SetMapPalette gives every row from 256 on its built-in colour again, and
 * so does a draw of another world for rows 256 to 4095. */
GELVANE_API void GELVANE_CALL GvSetRowColors(int first, const unsigned int *colors, int count);

#ifdef __cplusplus
}
#endif

#endif
