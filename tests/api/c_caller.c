/* The public headers compiled as C, with a caller that uses their types, macros and
 * functions the way a C program would. */
#include "c_caller.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <string.h>

static int chunksRead;

static int GELVANE_CALL CountChunk(float fraction)
{
    (void)fraction;
    chunksRead++;
    return 0;
}

int CCallerVisit(const char *world, unsigned char *bits, int width, int height,
                 struct CCallerReport *report)
{
    ProgressCallback progress = CountChunk;
    const char *biome = NULL;
    int outX = 0, outZ = 0;

    if (strlen(world) + strlen("/region/r.0.0.mca") > GV_PATH_MAX)
        return -1;
    CloseAll();
    chunksRead = 0;
    DrawMap(world, 8.0, 8.0, 255, width, height, 1.0, bits, RF_LIGHTING | RF_MOB_SPAWN, progress);
    report->chunksRead = chunksRead;
    report->centre =
        IDBlock(width / 2, height / 2, 8.0, 8.0, width, height, 1.0, &outX, &outZ, &biome);
    GetSpawn(world, &report->spawnX, &report->spawnY, &report->spawnZ);
    GetRandomSeed(world, &report->seed);
    return 0;
}
