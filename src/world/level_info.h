// The level.dat queries behind the exported ones: they inflate world/level.dat into memory
// once and answer from that copy while the file keeps its size, modification time and
// identity.
#ifndef GELVANE_LEVEL_INFO_H
#define GELVANE_LEVEL_INFO_H

#include <cstdint>

// Truncates toward zero; a value that is not a number or lies outside the int32_t range
// gives INT32_MIN.
int32_t TruncateToInt(double v);

// GetSpawn, GetPlayerSpawn and GetPlayer of gelvane.h: 0 for what cannot be read.
void ReadLevelSpawn(const char *world, int *x, int *y, int *z);
void ReadLevelPlayerSpawn(const char *world, int *x, int *y, int *z);
void ReadLevelPlayer(const char *world, int *x, int *y, int *z);

// The world seed, Data/RandomSeed or else Data/WorldGenSettings/seed; 0 where absent.
int64_t ReadLevelSeed(const char *world);

// The GV_LEVEL_ bits of GvLevelValues.
int ReadLevelValues(const char *world);

#endif
