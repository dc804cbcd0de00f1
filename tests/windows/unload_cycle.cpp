// Loads gelvane.dll, draws a view of a world with every loading thread, calls CloseAll and
// frees the library, 30 times over: the process's memory must stay flat, since CloseAll
// ends the threads and unloading gives back everything the library held.
//
// Usage: unload_cycle WORLD
#include "gelvane.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace
{

constexpr int CYCLES = 30;
constexpr SIZE_T ALLOWED_GROWTH = SIZE_T(8) << 20; // from cycle 5 to the last

// The committed private memory of the process, summed over its address space: what a
// leak of the library's slabs, buffers or thread stacks adds to.
SIZE_T PrivateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char *at = nullptr;
         VirtualQuery(at, &info, sizeof info) == sizeof info && at + info.RegionSize > at;
         at = static_cast<const char *>(info.BaseAddress) + info.RegionSize)
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: unload_cycle WORLD\n");
        return 2;
    }
    std::vector<unsigned char> bits(size_t(800) * 600 * 4);
    SIZE_T settled = 0;
    for (int cycle = 1; cycle <= CYCLES; cycle++) {
        HMODULE library = LoadLibraryA("gelvane.dll");
        if (!library) {
            std::fprintf(stderr, "cannot load gelvane.dll\n");
            return 1;
        }
        auto drawMap = reinterpret_cast<decltype(DrawMap) *>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "DrawMap")));
        auto closeAll = reinterpret_cast<decltype(CloseAll) *>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "CloseAll")));
        if (!drawMap || !closeAll) {
            std::fprintf(stderr, "gelvane.dll lacks DrawMap or CloseAll\n");
            return 1;
        }
        drawMap(argv[1], 0.0, 0.0, 255, 800, 600, 1.0, bits.data(), 0, nullptr);
        closeAll();
        FreeLibrary(library);
        const SIZE_T now = PrivateBytes();
        std::printf("cycle %d: %zu KiB private\n", cycle, size_t(now >> 10));
        if (cycle == 5)
            settled = now;
    }
    const SIZE_T last = PrivateBytes();
    if (last > settled + ALLOWED_GROWTH) {
        std::fprintf(stderr, "memory grew from %zu KiB at cycle 5 to %zu KiB\n",
                     size_t(settled >> 10), size_t(last >> 10));
        return 1;
    }
    return 0;
}
