// The level.dat queries: the exported queries inflate world/level.dat into memory once and
// answer from that copy while the file keeps its size and modification time.
#ifndef GELVANE_LEVEL_INFO_H
#define GELVANE_LEVEL_INFO_H

#include <cstdint>

// Truncates toward zero; a value that is not a number or lies outside the int32_t range
// gives INT32_MIN.
int32_t TruncateToInt(double v);

#endif
