/* gelvane.h: the map library's public interface.
 *
 * The library reads a world folder as the game writes it (a gzip NBT level.dat and
 * Anvil region files), renders its terrain seen from above and names the block under
 * a pixel. Between calls it keeps a cache of loaded and rendered chunks. All state is
 * process-global: call it from one thread at a time, and never call SetMapPalette
 * while DrawMap runs. Failures are never reported: what cannot be read is drawn as
 * missing or answered as 0.
 *
 * A world is the path of a world folder, the one holding level.dat, in UTF-8; it may end
 * in a separator. On Windows a path that is not valid UTF-8 is read in the ANSI code page
 * instead, and the library joins the parts of the paths it builds with single
 * backslashes, so that a path in the \\?\ form, which the system takes as written, works
 * too. A file whose whole path is longer than 255 bytes (GV_PATH_MAX of gelvane_ext.h)
 * is not opened.
 */
#ifndef GELVANE_H
#define GELVANE_H

#if defined(_WIN32)
#if defined(GELVANE_BUILDING)
#define GELVANE_API __declspec(dllexport)
#else
#define GELVANE_API __declspec(dllimport)
#endif
#define GELVANE_CALL __cdecl
#else
#if defined(GELVANE_BUILDING)
#define GELVANE_API __attribute__((visibility("default")))
#else
#define GELVANE_API
#endif
#define GELVANE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Render option bits passed to DrawMap. */
#define RF_CAVE 0x01          /* scale each column by its distance to the first cave below */
#define RF_HIDE_OBSCURED 0x02 /* draw blocks only after the scan has met air or still water */
#define RF_DEPTH_SHADING 0x04 /* darken each column by its height below the depth */
#define RF_LIGHTING 0x08      /* use each block's block light instead of a fixed level */
#define RF_NETHER 0x10        /* read the Nether's region files (DIM-1) */
#define RF_END 0x20           /* read the End's region files (DIM1) */
#define RF_SEED_CHUNKS 0x40   /* tint the chunks that the world-seed test selects */
#define RF_MOB_SPAWN 0x80     /* paint magenta every block a monster could spawn on */
/* colour blocks whose data value selects a kind (wool colours, woods, stones) by kind */
#define RF_BLOCK_VARIANTS 0x100
/* colour grass, leaves, vines and water by the biome of their column */
#define RF_BIOME_TINT 0x200

/* Called by DrawMap after each chunk it reads from disk, on the calling thread, with the
 * fraction (0 up to below 1) of the view's chunk positions handled before that chunk.
 * The result is ignored. */
typedef int(GELVANE_CALL *ProgressCallback)(float fraction);

/* The four level.dat queries below read world/level.dat whole and keep it for the queries
 * that follow while the file keeps its size, modification time and identity; a level.dat
 * that inflates to more than 16 MiB is read as one that cannot be read. */

/* Writes the world spawn (Data/SpawnX, SpawnY, SpawnZ of world/level.dat) to x, y, z;
 * each value that cannot be read is 0. */
GELVANE_API void GELVANE_CALL GetSpawn(const char *world, int *x, int *y, int *z);

/* Writes the player's own spawn point (Data/Player/SpawnX, SpawnY, SpawnZ); 0 where absent. */
GELVANE_API void GELVANE_CALL GetPlayerSpawn(const char *world, int *x, int *y, int *z);

/* Writes the player's position (Data/Player/Pos), each value truncated toward zero;
 * a value that is not a number or lies outside the int range gives -2147483648. */
GELVANE_API void GELVANE_CALL GetPlayer(const char *world, int *x, int *y, int *z);

/* Writes the world seed (Data/RandomSeed, or where there is none, Data/WorldGenSettings/seed
 * as worlds of 1.16 and later keep it) to seed, 0 where absent, and keeps it as the seed that
 * RF_SEED_CHUNKS tests against. */
GELVANE_API void GELVANE_CALL GetRandomSeed(const char *world, long long *seed);

/* Drops every cached chunk. Call it before drawing another world or dimension, since the
 * cache knows chunks by their coordinates only. */
GELVANE_API void GELVANE_CALL CloseAll(void);

/* Replaces the colour and alpha of block ids 0 to count - 1 with the words of colors,
 * 0xRRGGBBAA each, straight alpha; words past the 256th are ignored, and a null colors
 * changes no block. Every cached chunk image becomes stale, even when no block changed. */
GELVANE_API void GELVANE_CALL SetMapPalette(const unsigned int *colors, int count);

/* Fills bits (width x height pixels, rows from the top, bytes R, G, B, A) with the map of
 * world centred on block (x, z), cut at depth (-64 to 319; other values are clamped, and
 * each chunk clamps it again to its own bottom and top, 0 to 255 before 1.18), at zoom
 * pixels per block (at least 0.0625; below it, with a negative size or a null bits, nothing
 * is drawn), with the RF_ bits of flags. Chunks that cannot be read are drawn as a grey
 * checkerboard with alpha 128. progress may be null. */
GELVANE_API void GELVANE_CALL DrawMap(const char *world, double x, double z, int depth, int width,
                                      int height, double zoom, unsigned char *bits, int flags,
                                      ProgressCallback progress);

/* Names the block drawn at pixel (px, py) of a map drawn by DrawMap with the same centre,
 * size and zoom, from the cached chunks only, and writes the world x and z of that column
 * and its biome name. Returns "" (outputs untouched) for a pixel left of or above the map
 * and for a view that DrawMap would not draw, "Unknown" for a chunk not in the cache,
 * "Empty" for a column in which nothing was drawn. The texts live as long as the process. */
GELVANE_API const char *GELVANE_CALL IDBlock(int px, int py, double x, double z, int width,
                                             int height, double zoom, int *outX, int *outZ,
                                             const char **outBiome);

#ifdef __cplusplus
}
#endif

#endif
