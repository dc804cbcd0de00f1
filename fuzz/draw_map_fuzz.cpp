// DrawMap and IDBlock over a world folder whose region file r.0.0.mca is the fuzzer's
// input after a header of 9 bytes that picks the view: render flags, what is drawn, depth,
// zoom, centre and buffer size. The Nether and End folders lead to the same region folder,
// so every flag combination, both dimension bits included, reads the input. Each run ends
// with CloseAll, so every run starts from an empty cache; the loading threads stay asleep
// between runs, as they do between a viewer's draws.
//
// An input pays for the chunks it reads, so each part of a run that draws them again is
// asked for by header bits of its own, and half the inputs load on two workers, the others
// on the calling thread. The third draw, which renders every chunk again, takes two bits,
// so that a quarter of the inputs pay for it. The process keeps its threads on one
// processor: two threads running the same instrumented parser on two processors share its
// coverage counters and comparison tables, which made an input loading on two workers three
// times slower than one loading alone, and every move to another processor of a loaded
// machine started the caches afresh.
#include "fuzz_files.h"
#include "gelvane.h"
#include "library_state.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr size_t HEADER_SIZE = 9;

// The bits of header byte 1.
constexpr uint8_t VIEW_BLOCK_VARIANTS = 0x01; // adds RF_BLOCK_VARIANTS
constexpr uint8_t VIEW_BIOME_TINT = 0x02;     // adds RF_BIOME_TINT
constexpr uint8_t VIEW_RELIT = 0x24;          // both: a third draw with RF_LIGHTING toggled
constexpr uint8_t VIEW_CLOSE_INSIDE = 0x08;   // the first draw's progress calls CloseAll
constexpr uint8_t VIEW_WORKERS = 0x10;        // two loading threads in place of one
const double kZooms[] = {0.0625, 0.25, 1.0, 1.3, 2.5};
const int kSizes[] = {16, 32, 48};

// Binds the calling thread, and the loading threads it starts later, to the processor it
// runs on now.
void StayOnThisProcessor()
{
#if defined(__linux__)
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (cpu >= 0 && cpu < CPU_SETSIZE) {
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
#endif
}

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
// The check is the target's own and guides nothing, so its loop runs without the coverage
// hooks, which cost a call per pixel.
__attribute__((no_sanitize("coverage"))) void CheckPixels(const std::vector<uint8_t> &bits)
{
    for (size_t i = 3; i < bits.size(); i += 4)
        if (bits[i] != 255 && bits[i] != 128) {
            fprintf(stderr, "pixel %zu has alpha %d\n", i / 4, bits[i]);
            abort();
        }
}

// Calls CloseAll from inside the draw after its first chunk, as a viewer does when the
// user opens another world while a draw is under way.
bool closedInside = false;
int CloseInside(float)
{
    if (!closedInside) {
        closedInside = true;
        CloseAll();
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StayOnThisProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HEADER_SIZE)
        return 0;
    const std::string &world = World();
    Library.knobs.workersOutliveCloseAll = 1;
    FuzzWriteFile(world + "/region/r.0.0.mca", data + HEADER_SIZE, size - HEADER_SIZE);

    const uint8_t view = data[1];
    const int flags = data[0] | (view & VIEW_BLOCK_VARIANTS ? RF_BLOCK_VARIANTS : 0) |
                      (view & VIEW_BIOME_TINT ? RF_BIOME_TINT : 0);
    const int depth = data[2];
    const double zoom = kZooms[data[3] % (sizeof kZooms / sizeof kZooms[0])];
    const double x = double((data[4] << 8 | data[5]) % 640) - 64.0;
    const double z = double((data[6] << 8 | data[7]) % 640) - 64.0;
    // At the smallest zoom every pixel is a chunk: the smallest buffer already asks for 361.
    const int width = zoom < 0.1 ? kSizes[0] : kSizes[data[8] % 3];
    const int height = zoom < 0.1 ? kSizes[0] : kSizes[data[8] / 3 % 3];
    Library.knobs.loaderThreads = view & VIEW_WORKERS ? 2 : 1;
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4);

    // The second draw is served from the cache, the third renders the cached chunks again.
    closedInside = false;
    const ProgressCallback progress = view & VIEW_CLOSE_INSIDE ? CloseInside : nullptr;
    const int draws = (view & VIEW_RELIT) == VIEW_RELIT ? 3 : 2;
    const int drawFlags[] = {flags, flags, flags ^ RF_LIGHTING};
    for (int i = 0; i < draws; i++) {
        memset(bits.data(), 0x11, bits.size());
        DrawMap(world.c_str(), x, z, depth, width, height, zoom, bits.data(), drawFlags[i],
                i == 0 ? progress : nullptr);
        CheckPixels(bits);
    }
    // The border all round and one pixel in sixteen inside: neighbouring pixels most often
    // name the same block, and every call works out the view again.
    for (int py = -1; py <= height; py++)
        for (int px = -1; px <= width; px++) {
            const bool border = py < 0 || py == height || px < 0 || px == width;
            if (!border && (px % 4 || py % 4))
                continue;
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
