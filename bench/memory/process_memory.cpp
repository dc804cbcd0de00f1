/*
 * Takes resident sizes from /proc/self/status and heap use from glibc's allocator, whose free
 * memory it can also trim.
 */
#include "process_memory.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace
{

// A "Name:   123 kB" line of /proc/self/status, in bytes; -1 when absent.
int64_t StatusBytes(const char *name)
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    int64_t bytes = -1;
    const size_t n = strlen(name);
    // The colon check rejects longer field names that merely begin with name.
    while (fgets(line, sizeof line, f))
        if (strncmp(line, name, n) == 0 && line[n] == ':') {
            long long kb = 0;
            if (sscanf(line + n + 1, "%lld", &kb) == 1)
                bytes = int64_t(kb) * 1024;
            break;
        }
    fclose(f);
    return bytes;
}

} // namespace

ProcessMemory ReadProcessMemory()
{
    const struct mallinfo2 m = mallinfo2();
    // Large blocks mapped separately are counted in hblkhd, not in uordblks.
    return {StatusBytes("VmRSS"), StatusBytes("VmHWM"), int64_t(m.uordblks + m.hblkhd)};
}

void TrimHeap()
{
    malloc_trim(0);
}

bool ResetPeakRss()
{
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = fputs("5", f) >= 0;
    // The write is buffered, so a kernel refusal may surface only in fclose, which runs first to
    // close the file regardless.
    return fclose(f) == 0 && written;
}
