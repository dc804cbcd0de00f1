// Writes a benchmark world for the runs of gelvane-render that bench/tiles_bench.sh
// times: the sample world of up to 256 chunks a side, as the library's benchmarks read
// it, or the generated grid for larger sides.
#include "bench_world.h"
#include "sample_world.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bench_world FOLDER SIDE\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int side = std::atoi(argv[2]);
    if (side < 2 || side > 4000) {
        std::fprintf(stderr, "make_bench_world: SIDE is 2 to 4000 chunks\n");
        return 2;
    }
    if (side <= sample::MAX_SIZE) {
        sample::SampleOptions options;
        options.size = side;
        sample::SampleReport report;
        return sample::WriteSampleWorld(dir, options, &report) ? 0 : 1;
    }
    const int threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    return WriteChunkGrid(dir, side, int(threads)) ? 0 : 1;
}
