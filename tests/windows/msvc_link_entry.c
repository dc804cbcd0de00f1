/* A program linked as Visual Studio links, against gelvane.lib and nothing else: no C
 * runtime, so its entry point returns its exit status. GetSpawn of a world that does not
 * exist writes 0 to each value, so the status is 40 only when the call reached the DLL. */
#include "gelvane.h"

int Start(void)
{
    int x = 1, y = 1, z = 1;
    GetSpawn("no such world", &x, &y, &z);
    return 40 + x + y + z;
}
