// The level.dat queries: each exported query opens world/level.dat, reads the values it
// answers for and closes the file again.
#ifndef GELVANE_LEVEL_INFO_H
#define GELVANE_LEVEL_INFO_H

#include <cstdint>

// Truncates toward zero; a value that is not a number or lies outside the int32_t range
// gives INT32_MIN.
int32_t TruncateToInt(double v);

#endif
