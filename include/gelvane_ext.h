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

#ifdef __cplusplus
}
#endif

#endif
