#include "world/level_info.h"

#include "gelvane.h"
#include "library_state.h"
#include "world/nbt.h"
#include "world/world_file.h"

#include <cstdio>

namespace
{

constexpr int LEVEL_PATH_SIZE = 256;

// Opens world/level.dat; null when it cannot be opened or its path would not fit the
// path buffer, so that a long path is never cut short into another file's.
gzFile OpenLevel(const char *world)
{
    if (!world)
        return nullptr;
    char path[LEVEL_PATH_SIZE];
    const int length = snprintf(path, sizeof path, "%s/level.dat", world);
    if (length < 0 || length >= LEVEL_PATH_SIZE)
        return nullptr;
    return OpenWorldGzip(path);
}

// The readers of a value that the end of the file may cut short: such a value reads as 0,
// as a missing one does, not as its first bytes followed by zeros. The reader stands at
// the end only when a read ran past it.
int32_t WholeInt(NbtReader r)
{
    const int32_t v = NbtReadInt(r);
    return NbtAtEnd(r) ? 0 : v;
}

int64_t WholeLong(NbtReader r)
{
    const int64_t v = NbtReadLong(r);
    return NbtAtEnd(r) ? 0 : v;
}

int32_t WholeDoubleToInt(NbtReader r)
{
    const double v = NbtReadDouble(r);
    return NbtAtEnd(r) ? 0 : TruncateToInt(v);
}

// Walks from the root to the Data compound; 1 when the reader stands inside it.
int EnterData(NbtReader r)
{
    NbtSkipRootHeader(r);
    return NbtFindTag(r, "Data") == TAG_Compound;
}

// Searches the whole compound that starts at start for name, wherever the member stands,
// since the game writes compound members in no fixed order; the found type, or 0.
int FindMember(NbtReader r, int64_t start, const char *name)
{
    NbtSeek(r, start);
    return NbtFindTag(r, name);
}

// Reads SpawnX, SpawnY and SpawnZ of the compound that starts at start into x, y and z,
// stopping at the first one that is missing or not a TAG_Int.
void ReadSpawn(NbtReader r, int64_t start, int *x, int *y, int *z)
{
    if (FindMember(r, start, "SpawnX") != TAG_Int)
        return;
    *x = WholeInt(r);
    if (FindMember(r, start, "SpawnY") != TAG_Int)
        return;
    *y = WholeInt(r);
    if (FindMember(r, start, "SpawnZ") != TAG_Int)
        return;
    *z = WholeInt(r);
}

} // namespace

int32_t TruncateToInt(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

void GELVANE_CALL GetSpawn(const char *world, int *x, int *y, int *z)
{
    gzFile file = OpenLevel(world);
    *x = *y = *z = 0;
    NbtReader r = NbtGzipReader(file);
    if (EnterData(r))
        ReadSpawn(r, NbtTell(r), x, y, z);
    if (file)
        gzclose(file);
}

void GELVANE_CALL GetPlayerSpawn(const char *world, int *x, int *y, int *z)
{
    gzFile file = OpenLevel(world);
    *x = *y = *z = 0;
    NbtReader r = NbtGzipReader(file);
    if (EnterData(r) && NbtFindTag(r, "Player") == TAG_Compound)
        ReadSpawn(r, NbtTell(r), x, y, z);
    if (file)
        gzclose(file);
}

void GELVANE_CALL GetPlayer(const char *world, int *x, int *y, int *z)
{
    gzFile file = OpenLevel(world);
    *x = *y = *z = 0;
    NbtReader r = NbtGzipReader(file);
    if (EnterData(r) && NbtFindTag(r, "Player") == TAG_Compound &&
        NbtFindTag(r, "Pos") == TAG_List) {
        NbtSkip(r, 5); // element type and count: the three doubles are read as they stand
        *x = WholeDoubleToInt(r);
        *y = WholeDoubleToInt(r);
        *z = WholeDoubleToInt(r);
    }
    if (file)
        gzclose(file);
}

void GELVANE_CALL GetRandomSeed(const char *world, long long *seed)
{
    gzFile file = OpenLevel(world);
    int64_t value = 0;
    NbtReader r = NbtGzipReader(file);
    if (EnterData(r) && NbtFindTag(r, "RandomSeed") == TAG_Long)
        value = WholeLong(r);
    if (file)
        gzclose(file);
    *seed = value;
    Library.worldSeed = value;
}
