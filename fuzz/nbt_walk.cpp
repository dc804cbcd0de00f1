#include "nbt_walk.h"

#include <zlib.h>

namespace
{

// Deeper than this the walk passes over with NbtSkipPayload, which has its own limit.
constexpr int WALK_DEPTH = 64;

// The names the library searches for, in an order that reaches every one of them.
const char *const kChain[] = {"Level",     "Data",   "Player",     "Biomes",           "Sections",
                              "Pos",       "Y",      "Blocks",     "BlockLight",       "SpawnX",
                              "SpawnY",    "SpawnZ", "RandomSeed", "WorldGenSettings", "seed",
                              "Dimension", "xPos",   "zPos"};

void WalkPayload(NbtReader r, int type, int depth);

void WalkList(NbtReader r, int depth)
{
    const int type = NbtReadByte(r);
    const int32_t count = NbtReadInt(r);
    // Elements of the types without payload consume nothing: there is nothing to walk.
    if (type < TAG_Byte || type > TAG_Int_Array)
        return;
    for (int32_t i = 0; i < count && !NbtAtEnd(r); i++)
        WalkPayload(r, type, depth + 1);
}

void WalkPayload(NbtReader r, int type, int depth)
{
    if (depth >= WALK_DEPTH)
        NbtSkipPayload(r, type);
    else if (type == TAG_Compound)
        WalkCompound(r, depth);
    else if (type == TAG_List)
        WalkList(r, depth);
    else if (type == TAG_Int || type == TAG_Float)
        NbtReadInt(r);
    else if (type == TAG_Long)
        NbtReadLong(r);
    else if (type == TAG_Double)
        NbtReadDouble(r);
    else if (type == TAG_Short)
        NbtReadShort(r);
    else
        NbtSkipPayload(r, type);
}

} // namespace

void WalkCompound(NbtReader r, int depth)
{
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            return;
        char name[32];
        int length;
        NbtReadNameView(r, name, sizeof name, &length);
        WalkPayload(r, type, depth + 1);
    }
}

void SearchChain(NbtReader r)
{
    NbtSkipRootHeader(r);
    for (const char *name : kChain) {
        const int type = NbtFindTag(r, name);
        if (type == TAG_End)
            return;
        if (type != TAG_Compound)
            NbtSkipPayload(r, type);
    }
}

void WalkGzipFile(const char *path)
{
    gzFile file = gzopen(path, "rb");
    NbtReader r = NbtGzipReader(file);
    NbtSkipRootHeader(r);
    WalkCompound(r, 0);
    if (file)
        gzrewind(file);
    SearchChain(r);
    if (file)
        gzclose(file);
}
