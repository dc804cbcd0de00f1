#include "world/environment.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

bool EnvironmentNumber(const char *name, long *value)
{
#if defined(_WIN32)
    // The process's own environment block, which SetEnvironmentVariable changes; the C
    // runtime's copy that getenv reads was taken at start.
    char text[32];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text)
        return false;
#else
    const char *text = getenv(name);
    if (!text)
        return false;
#endif
    if (!*text)
        return false;
    char *end = nullptr;
    const long n = strtol(text, &end, 10);
    if (*end != '\0')
        return false;
    *value = n;
    return true;
}
