/*
 * Compares the counted status text, which needs no terminator, with four exact names, so neither a
 * prefix nor different case matches.
 */
#include "world/chunk_status.h"

#include <cstring>

int ChunkStatusFinished(const char *status, int32_t length)
{
    static const char *const kFinished[] = {"full", "minecraft:full", "fullchunk", "postprocessed"};
    for (const char *name : kFinished)
        if (length == int32_t(strlen(name)) && memcmp(status, name, size_t(length)) == 0)
            return 1;
    return 0;
}
