#include "world/level_info.h"

#include "gelvane_ext.h"
#include "world/gzip_file.h"
#include "world/nbt.h"
#include "world/world_file.h"

#include <cstdlib>
#include <cstring>

namespace
{

// The level.dat that the queries read last, kept so that the queries that follow, which come
// in runs (a viewer opening a world asks two or three in a row), inflate it only once;
// written by LoadLevel, lives until the process ends.
struct LevelFile {
    char path[GV_PATH_MAX + 1]; // "" while nothing is kept
    FileStamp stamp;            // the file's state when it was read
    uint8_t *data;              // its inflated bytes; null when it inflates past the bound
    int32_t size;
};
LevelFile keptLevel;

void ForgetLevel()
{
    free(keptLevel.data);
    keptLevel = LevelFile{};
}

// The inflated bytes of world/level.dat, read again only when the file changed; null when
// it cannot be read, inflates to more than GZIP_FILE_MAX bytes, or its path would not fit
// GV_PATH_MAX, so that a long path is never cut short into another file's.
const LevelFile *LoadLevel(const char *world)
{
    char path[GV_PATH_MAX + 1];
    const FileStamp stamp = world && JoinPath(path, sizeof path, world, "level.dat")
                                ? StampWorldFile(path)
                                : FileStamp{};
    if (!stamp.exists) {
        ForgetLevel();
        return nullptr;
    }
    if (strcmp(keptLevel.path, path) != 0 || !(keptLevel.stamp == stamp)) {
        ForgetLevel();
        int32_t size = 0;
        uint8_t *data = ReadGzipFile(path, &size);
        // A file too long to read is known as such until it changes; one that could not be
        // opened this time is tried again at the next query.
        if (!data && size >= 0)
            return nullptr;
        keptLevel.data = data;
        keptLevel.size = data ? size : 0;
        keptLevel.stamp = stamp;
        memcpy(keptLevel.path, path, strlen(path) + 1);
    }
    return keptLevel.data ? &keptLevel : nullptr;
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

// How deep below the root's level the members of each compound read here lie, for
// NbtFindTagAt: one nesting limit, counted from the root, holds for every query.
constexpr int ROOT_LEVEL = 1;
constexpr int DATA_LEVEL = 2;
constexpr int PLAYER_LEVEL = 3; // also that of WorldGenSettings, Data's other compound

// Walks from the root to the Data compound; 1 when the reader stands inside it.
int EnterData(NbtReader r)
{
    NbtSkipRootHeader(r);
    return NbtFindTagAt(r, "Data", ROOT_LEVEL) == TAG_Compound;
}

// Searches the whole compound that starts at start, level deep, for name, wherever the member
// stands, since the game writes compound members in no fixed order; the found type, or 0.
int FindMember(NbtReader r, int64_t start, int level, const char *name)
{
    NbtSeek(r, start);
    return NbtFindTagAt(r, name, level);
}

// Reads SpawnX, SpawnY and SpawnZ of the compound that starts at start into x, y and z,
// stopping at the first one that is missing or not a TAG_Int; 1 when all three were read
// whole.
int ReadSpawn(NbtReader r, int64_t start, int level, int *x, int *y, int *z)
{
    if (FindMember(r, start, level, "SpawnX") != TAG_Int)
        return 0;
    *x = WholeInt(r);
    if (FindMember(r, start, level, "SpawnY") != TAG_Int)
        return 0;
    *y = WholeInt(r);
    if (FindMember(r, start, level, "SpawnZ") != TAG_Int)
        return 0;
    *z = WholeInt(r);
    return !NbtAtEnd(r);
}

// Reads the three doubles of the Pos list at the reader, its header passed over unchecked,
// into x, y and z; 1 when all three were whole.
int ReadPos(NbtReader r, int *x, int *y, int *z)
{
    NbtSkip(r, 5); // element type and count: the three doubles are read as they stand
    *x = WholeDoubleToInt(r);
    *y = WholeDoubleToInt(r);
    *z = WholeDoubleToInt(r);
    return !NbtAtEnd(r);
}

// Reads the world seed of the Data compound that starts at data: RandomSeed, or where there
// is none, the seed of WorldGenSettings, where worlds of 1.16 and later keep it. 1 when one
// was read whole.
int ReadSeed(NbtReader r, int64_t data, int64_t *seed)
{
    int type = FindMember(r, data, DATA_LEVEL, "RandomSeed");
    if (type == 0 && FindMember(r, data, DATA_LEVEL, "WorldGenSettings") == TAG_Compound)
        type = NbtFindTagAt(r, "seed", PLAYER_LEVEL);
    if (type != TAG_Long)
        return 0;
    *seed = WholeLong(r);
    return !NbtAtEnd(r);
}

} // namespace

NbtReader LevelReader(const char *world, int32_t *cursor)
{
    *cursor = 0;
    const LevelFile *level = LoadLevel(world);
    return level ? NbtMemoryReader(level->data, level->size, cursor)
                 : NbtMemoryReader(nullptr, 0, cursor);
}

int32_t TruncateToInt(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

void ReadLevelSpawn(const char *world, int *x, int *y, int *z)
{
    *x = *y = *z = 0;
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    if (EnterData(r))
        ReadSpawn(r, NbtTell(r), DATA_LEVEL, x, y, z);
}

void ReadLevelPlayerSpawn(const char *world, int *x, int *y, int *z)
{
    *x = *y = *z = 0;
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    if (EnterData(r) && NbtFindTagAt(r, "Player", DATA_LEVEL) == TAG_Compound)
        ReadSpawn(r, NbtTell(r), PLAYER_LEVEL, x, y, z);
}

void ReadLevelPlayer(const char *world, int *x, int *y, int *z)
{
    *x = *y = *z = 0;
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    if (EnterData(r) && NbtFindTagAt(r, "Player", DATA_LEVEL) == TAG_Compound &&
        NbtFindTagAt(r, "Pos", PLAYER_LEVEL) == TAG_List)
        ReadPos(r, x, y, z);
}

int64_t ReadLevelSeed(const char *world)
{
    int64_t value = 0;
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    if (EnterData(r))
        ReadSeed(r, NbtTell(r), &value);
    return value;
}

int ReadLevelValues(const char *world)
{
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    int values = 0;
    if (EnterData(r)) {
        const int64_t data = NbtTell(r);
        int x = 0, y = 0, z = 0;
        if (ReadSpawn(r, data, DATA_LEVEL, &x, &y, &z))
            values |= GV_LEVEL_SPAWN;
        if (FindMember(r, data, DATA_LEVEL, "Player") == TAG_Compound) {
            const int64_t player = NbtTell(r);
            if (ReadSpawn(r, player, PLAYER_LEVEL, &x, &y, &z))
                values |= GV_LEVEL_PLAYER_SPAWN;
            if (FindMember(r, player, PLAYER_LEVEL, "Pos") == TAG_List && ReadPos(r, &x, &y, &z))
                values |= GV_LEVEL_PLAYER;
        }
        int64_t seed = 0;
        if (ReadSeed(r, data, &seed))
            values |= GV_LEVEL_SEED;
    }
    return values;
}
