// ReadRegionChunk and LoadChunk over an arbitrary region file: the input is the file
// r.0.0.mca, and the chunks read are slot 0 and the first slots whose location entries
// the input fills.
#include "fuzz_files.h"
#include "library_state.h"
#include "record_guard.h"
#include "world/chunk_cache.h"
#include "world/chunk_load.h"
#include "world/region.h"
#include "world/region_table.h"

#include <cstdlib>
#include <string>

namespace
{

constexpr int SLOTS_READ = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string dir = FuzzScratchDir() + "/region-fuzz";
    static const bool made = FuzzMakeDirs(dir + "/region");
    static ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    if (!made || !chunk)
        abort();
    ClearRegions(); // each input is a file of its own, read afresh
    FuzzWriteFile(dir + "/region/r.0.0.mca", data, size);

    int slots[SLOTS_READ] = {0, -1, -1, -1};
    int found = 1;
    for (size_t i = 1; i < 1024 && 4 * i + 3 < size && found < SLOTS_READ; i++)
        if (data[4 * i] | data[4 * i + 1] | data[4 * i + 2])
            slots[found++] = int(i);
    for (int slot : slots) {
        if (slot < 0)
            continue;
        ArmRecordGuard(chunk);
        ChunkLoader *loader = &Library.callerLoader;
        ChunkPlace place;
        const int32_t x = slot & 31, z = slot >> 5;
        if (LocateChunk(dir.c_str(), x, z, &place) == CHUNK_READ &&
            ReadChunkAt(loader, place, x, z) == CHUNK_READ)
            StoreChunk(loader->scratch, chunk, &loader->fillSlab);
        CheckRecordGuard(chunk);
    }

    ChunkReadResult result;
    ChunkData *loaded = LoadChunk(dir.c_str(), 0, 0, &result);
    if (loaded)
        DiscardChunk(loaded);
    return 0;
}
