// The four level.dat queries and the mod loader's registry over an arbitrary file, gzip or
// not (zlib reads data without a gzip header as it stands), and the full NBT walk over the
// same gzip stream. The library answers from the last level.dat it read while the file keeps
// its size and modification time, as an input of the same size written within one tick of
// the clock does; so the inputs go to two worlds in turn, each to a path that the previous
// input did not use.
#include "fuzz_files.h"
#include "gelvane.h"
#include "library_state.h"
#include "nbt_walk.h"
#include "world/level_info.h"
#include "world/mod_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string worlds[2] = {FuzzScratchDir() + "/level-fuzz-0",
                                          FuzzScratchDir() + "/level-fuzz-1"};
    static const bool made = FuzzMakeDirs(worlds[0]) && FuzzMakeDirs(worlds[1]);
    if (!made)
        abort();
    static int turn = 0;
    const std::string &world = worlds[turn];
    turn ^= 1;
    const std::string path = world + "/level.dat";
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

    ModBlockNames names;
    ReadModBlockNames(world.c_str(), &names);
    for (int id = FIRST_MOD_BLOCK_ID; id < MOD_BLOCK_LIMIT; id++) {
        const char *name = ModBlockName(&names, id);
        if (name && (name[0] == 0 || strlen(name) > size_t(MOD_BLOCK_NAME_MAX))) {
            fprintf(stderr, "mod block %d has a name of %zu bytes\n", id, strlen(name));
            abort();
        }
    }
    FreeModBlockNames(&names);

    WalkGzipFile(path.c_str());
    return 0;
}
