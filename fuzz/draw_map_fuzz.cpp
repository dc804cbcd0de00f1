// DrawMap and IDBlock over a world folder whose region file r.0.0.mca is the fuzzer's
// input after a header of 8 bytes that picks the view: render flags, depth, zoom, centre,
// buffer size and the loading threads. The Nether and End folders lead to the same region
// folder, so every flag combination, both dimension bits included, reads the input. Each run
// starts and ends with an empty cache; the loading threads stay asleep between runs, as they
// do between a viewer's draws. Half the inputs load on two workers, the others on the calling
// thread alone: two threads running the same instrumented code at once share its coverage
// counters, which costs each of them about three times the processor time.
#include "fuzz_files.h"
#include "gelvane.h"
#include "library_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr size_t HEADER_SIZE = 8;
const double kZooms[] = {0.0625, 0.25, 1.0, 1.3, 2.5};
const int kSizes[] = {16, 32, 48};

// Makes the world folder once: region/ for the input, and links to it from the region
// folders of DIM-1/, DIM1/ and DIM-1/DIM1/.
const std::string &World()
{
    static const std::string world = [] {
        const std::string w = FuzzScratchDir() + "/draw-fuzz";
        std::error_code ec;
        if (!FuzzMakeDirs(w + "/region") || !FuzzMakeDirs(w + "/DIM-1") ||
            !FuzzMakeDirs(w + "/DIM1") || !FuzzMakeDirs(w + "/DIM-1/DIM1"))
            abort();
        std::filesystem::create_directory_symlink("../region", w + "/DIM-1/region", ec);
        std::filesystem::create_directory_symlink("../region", w + "/DIM1/region", ec);
        std::filesystem::create_directory_symlink("../../region", w + "/DIM-1/DIM1/region", ec);
        return w;
    }();
    return world;
}

// Every pixel is written by every draw: alpha 255 for a rendered chunk, 128 for a missing one.
void CheckPixels(const std::vector<uint8_t> &bits)
{
    for (size_t i = 3; i < bits.size(); i += 4)
        if (bits[i] != 255 && bits[i] != 128) {
            fprintf(stderr, "pixel %zu has alpha %d\n", i / 4, bits[i]);
            abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HEADER_SIZE)
        return 0;
    const std::string &world = World();
    Library.knobs.workersOutliveCloseAll = 1;
    FuzzWriteFile(world + "/region/r.0.0.mca", data + HEADER_SIZE, size - HEADER_SIZE);

    const int flags = data[0];
    const int depth = data[1];
    const double zoom = kZooms[data[2] % (sizeof kZooms / sizeof kZooms[0])];
    const double x = double((data[3] << 8 | data[4]) % 640) - 64.0;
    const double z = double((data[5] << 8 | data[6]) % 640) - 64.0;
    // At the smallest zoom every pixel is a chunk: the smallest buffer already asks for 361.
    const int width = zoom < 0.1 ? kSizes[0] : kSizes[data[7] % 3];
    const int height = zoom < 0.1 ? kSizes[0] : kSizes[data[7] / 3 % 3];
    Library.knobs.loaderThreads = data[7] / 9 % 2 + 1;
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4);

    CloseAll();
    // The second draw is served from the cache, the third renders the cached chunks again.
    const int drawFlags[] = {flags, flags, flags ^ RF_LIGHTING};
    for (int f : drawFlags) {
        memset(bits.data(), 0x11, bits.size());
        DrawMap(world.c_str(), x, z, depth, width, height, zoom, bits.data(), f, nullptr);
        CheckPixels(bits);
    }
    for (int py = -1; py <= height; py++)
        for (int px = -1; px <= width; px++) {
            int bx = 0, bz = 0;
            const char *biome = "";
            const char *name = IDBlock(px, py, x, z, width, height, zoom, &bx, &bz, &biome);
            if (!name || !biome || strlen(name) > 64 || strlen(biome) > 64) {
                fprintf(stderr, "IDBlock gave no text at pixel (%d, %d)\n", px, py);
                abort();
            }
        }
    CloseAll();
    return 0;
}
