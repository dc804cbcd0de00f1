// ParseChunk over arbitrary bytes, as if they had come out of a region file's inflation.
#include "record_guard.h"
#include "world/chunk_data.h"
#include "world/region.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    if (!chunk || size > size_t(INT32_MAX))
        return 0;
    const int32_t n = int32_t(size);
    int32_t cursor = 0;
    ArmRecordGuard(chunk);
    ParseChunk(NbtMemoryReader(data, n, &cursor), chunk);
    if (cursor < 0 || cursor > n) {
        fprintf(stderr, "ParseChunk left the cursor at %d of %d bytes\n", cursor, n);
        abort();
    }
    CheckRecordGuard(chunk);
    return 0;
}
