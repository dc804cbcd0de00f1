// The level.dat queries behind the exported ones: they inflate world/level.dat into memory
// once and answer from that copy while the file keeps its size, modification time and
// identity.
#ifndef GELVANE_LEVEL_INFO_H
#define GELVANE_LEVEL_INFO_H

#include "world/nbt.h"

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

// A memory reader at the start of world's level.dat as the queries keep it, or over no
// bytes when it cannot be read; valid until the next query of another world or a changed file.
NbtReader LevelReader(const char *world, int32_t *cursor);

#endif
