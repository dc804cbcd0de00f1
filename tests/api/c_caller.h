// A caller of the map library written in C (c_caller.c), which the tests drive.
#ifndef GELVANE_C_CALLER_H
#define GELVANE_C_CALLER_H

#ifdef __cplusplus
extern "C" {
#endif

// What the C caller found in a world.
struct CCallerReport {
    int chunksRead;     // chunks the draw read, counted by its progress callback
    const char *centre; // IDBlock's name of the block at the centre of the drawn view
    int spawnX, spawnY, spawnZ;
    long long seed;
};

// Draws world centred on block (8, 8) into bits (width x height) and fills report;
// returns 0, or -1 for a world path longer than the library opens.
int CCallerVisit(const char *world, unsigned char *bits, int width, int height,
                 struct CCallerReport *report);

#ifdef __cplusplus
}
#endif

#endif
