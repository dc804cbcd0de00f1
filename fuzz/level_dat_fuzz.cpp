// The four level.dat queries over an arbitrary file, gzip or not (zlib reads data without
// a gzip header as it stands), and the full NBT walk over the same gzip stream.
#include "fuzz_files.h"
#include "gelvane.h"
#include "library_state.h"
#include "nbt_walk.h"
#include "world/level_info.h"
#include "world/nbt.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string world = FuzzScratchDir() + "/level-fuzz";
    static const std::string path = world + "/level.dat";
    static const bool made = FuzzMakeDirs(world);
    if (!made)
        abort();
    FuzzWriteFile(path, data, size);

    int x = 1, y = 1, z = 1;
    GetSpawn(world.c_str(), &x, &y, &z);
    GetPlayerSpawn(world.c_str(), &x, &y, &z);
    GetPlayer(world.c_str(), &x, &y, &z);
    long long seed = 1;
    GetRandomSeed(world.c_str(), &seed);
    if (Library.worldSeed != seed) {
        fprintf(stderr, "GetRandomSeed returned %lld but kept %lld\n", seed,
                (long long)Library.worldSeed);
        abort();
    }

    gzFile file = gzopen(path.c_str(), "rb");
    NbtReader r = NbtGzipReader(file);
    NbtSkipRootHeader(r);
    WalkCompound(r, 0);
    if (file)
        gzrewind(file);
    SearchChain(r);
    if (file)
        gzclose(file);
    return 0;
}
