// Draws one view of a world cold and then warm and prints the process's peak memory, the
// chunks the warm redraw still read from disk and the bytes of the cached records. One
// process per view, since the peak only grows. With no world folder given it writes the
// benchmark world, prints its folder and keeps it for the runs that follow.
#include "bench_world.h"
#include "library_state.h"

#include "gelvane.h"
#include "world/chunk_cache.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

long gReads = 0;

int CountRead(float)
{
    gReads++;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1 || (argc == 2 && std::string(argv[1]) == "--sparse")) {
        const std::string dir = MakeBenchWorld(argc == 2);
        std::printf("%s\n", dir.c_str());
        return dir.empty() ? 1 : 0;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: view_memory [--sparse | world width height zoom]\n");
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]);
    const double zoom = atof(argv[4]);
    std::vector<unsigned char> bits(size_t(width) * size_t(height) * 4);
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    DrawMap(argv[1], 0.0, 0.0, 255, width, height, zoom, bits.data(), 0, CountRead);
    const auto t1 = Clock::now();
    const long cold = gReads;
    gReads = 0;
    DrawMap(argv[1], 0.0, 0.0, 255, width, height, zoom, bits.data(), 0, CountRead);
    const auto t2 = Clock::now();

    double records = 0, bytes = 0;
    for (int b = 0; b < CHUNK_HASH_SIDE * CHUNK_HASH_SIDE && Library.cache.buckets; b++)
        for (ChunkNode *n = Library.cache.buckets[b]; n; n = n->next) {
            records++;
            bytes += double(sizeof(ChunkData) + n->chunk->poolSize);
        }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%dx%d zoom %g: cold %.1f ms (%ld reads), warm %.2f ms (%ld reads), "
                "%.0f records of %.0f bytes, peak %.1f MiB\n",
                width, height, zoom, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                cold, std::chrono::duration<double, std::milli>(t2 - t1).count(), gReads, records,
                records > 0 ? bytes / records : 0.0, double(usage.ru_maxrss) / 1024.0);
    CloseAll();
    return 0;
}
