#include "render/block_states.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{

// Every name, display name and property list, each ended by a zero byte.
constexpr char kText[] =
#define STATE_TEXT(...) __VA_ARGS__
#include "render/block_states.inc"
#undef STATE_TEXT
    ;

constexpr uint16_t NO_LEGACY = 0xFFFF;

// One block name: its states are kStates[firstState] on, and legacy is id << 4 | data
// of the name's own entry; NO_LEGACY for a block of a row from 4096 on (row - 1), and for
// a new name of a renamed block (row 0), which is found under the old one.
struct BlockName {
    uint16_t name, display; // offsets into kText
    uint16_t firstState, stateCount;
    uint16_t legacy, row;
};

struct BlockState {
    uint16_t properties; // offset into kText
    uint16_t legacy;
};

struct BlockRename {
    int since; // first DataVersion that writes newName
    const char *newName, *tableName;
};

constexpr BlockName kNames[] = {
#define BLOCK_NAME(name, display, first, count, legacy, row)                                       \
    {name, display, first, count, legacy, row},
#include "render/block_states.inc"
#undef BLOCK_NAME
};

constexpr BlockState kStates[] = {
#define BLOCK_STATE(properties, legacy) {properties, legacy},
#include "render/block_states.inc"
#undef BLOCK_STATE
};

constexpr BlockRename kRenames[] = {
#define BLOCK_RENAME(since, newName, tableName) {since, newName, tableName},
#include "render/block_states.inc"
#undef BLOCK_RENAME
};

struct ModernBiome {
    const char *name;
    int id;
    const char *display;
};

constexpr ModernBiome kBiomes[] = {
#define MODERN_BIOME(name, id, display) {name, id, display},
#include "render/modern_biomes.inc"
#undef MODERN_BIOME
};

static_assert(sizeof kText < 65536, "offsets fit 16 bits");

const char *WithoutPrefix(const char *name)
{
    return strncmp(name, "minecraft:", 10) == 0 ? name + 10 : name;
}

// The name as the tables know it: renamed back when the chunk's version wrote the new one.
const char *TableName(const char *name, int dataVersion)
{
    for (const BlockRename &r : kRenames)
        if (dataVersion >= r.since && strcmp(name, r.newName) == 0)
            return r.tableName;
    return name;
}

const BlockName *FindName(const char *name)
{
    size_t lo = 0, hi = std::size(kNames);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = strcmp(kText + kNames[mid].name, name);
        if (c == 0)
            return &kNames[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

} // namespace

const BlockInfo ModernBlockTable[] = {
#define MODERN_ROW(name, color, alpha, flags) {kText + name, color, alpha, flags},
#include "render/block_states.inc"
#undef MODERN_ROW
};

// The rows the generator wrote, counted apart from the table, whose size the header fixes.
constexpr int kWrittenRows = 0
#define MODERN_ROW(name, color, alpha, flags) +1
#include "render/block_states.inc"
#undef MODERN_ROW
    ;
static_assert(kWrittenRows == MODERN_BLOCK_COUNT, "one row per later block");

int BlockStateId(const char *name, const char *properties, int dataVersion, int *data)
{
    const BlockName *entry = FindName(TableName(WithoutPrefix(name), dataVersion));
    if (!entry)
        return -1;
    if (entry->legacy == NO_LEGACY && entry->row == 0)
        return -1;
    if (entry->legacy == NO_LEGACY) {
        *data = 0;
        return FIRST_MODERN_BLOCK_ID + entry->row - 1;
    }
    uint16_t legacy = entry->legacy;
    size_t lo = entry->firstState, hi = size_t(entry->firstState) + entry->stateCount;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = strcmp(kText + kStates[mid].properties, properties);
        if (c == 0) {
            legacy = kStates[mid].legacy;
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *data = legacy & 15;
    return legacy >> 4;
}

const char *BlockDisplayName(const char *name)
{
    const BlockName *entry = FindName(WithoutPrefix(name));
    return entry ? kText + entry->display : nullptr;
}

int ModernBiomeId(const char *name)
{
    const char *plain = WithoutPrefix(name);
    size_t lo = 0, hi = std::size(kBiomes);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = strcmp(kBiomes[mid].name, plain);
        if (c == 0)
            return kBiomes[mid].id;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

const char *ModernBiomeName(int id)
{
    for (const ModernBiome &b : kBiomes)
        if (b.id == id)
            return b.display;
    return nullptr;
}
