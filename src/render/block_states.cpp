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
constexpr uint16_t DISPLAY_NAME = 0xFFFF; // the name is the display name in lower case, '_' for ' '

// One block name: its states are kStates[firstState] on, and legacy is id << 4 | data
// of the name's own entry; NO_LEGACY for a block of a row from 4096 on (row - 1), and for
// a new name of a renamed block (row 0), which is found under the old one.
struct BlockName {
    uint16_t name, display; // offsets into kText, or DISPLAY_NAME
    uint16_t firstState, stateCount;
    uint16_t legacy, row;
};

// One state: its property list is kStatePairs[firstPair] up to the next state's first.
struct BlockState {
    uint16_t firstPair;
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

// Offsets into kText of every "key=value" pair that a property list holds.
constexpr uint16_t kPairs[] = {
#define PROPERTY_PAIR(offset) offset,
#include "render/block_states.inc"
#undef PROPERTY_PAIR
};

// The indices into kPairs of the property lists of all states, one after another.
constexpr uint8_t kStatePairs[] = {
#define STATE_PAIRS(...) __VA_ARGS__,
#include "render/block_states.inc"
#undef STATE_PAIRS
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

// A row of ids 4096 on, kept small: the library holds it for every later block.
struct ModernRow {
    uint32_t color;            // premultiplied 0x00RRGGBB
    uint16_t name;             // offset into kText
    uint16_t alphaThousandths; // alpha × 1000, which is whole for every row
    uint8_t flags;
};

constexpr ModernRow kModernRows[] = {
#define MODERN_ROW(name, color, alpha, flags) {color, name, alpha, flags},
#include "render/block_states.inc"
#undef MODERN_ROW
};
static_assert(std::size(kModernRows) == MODERN_BLOCK_COUNT, "one row per later block");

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

// Compares the name of entry with name as strcmp compares two texts.
int CompareName(const BlockName &entry, const char *name)
{
    if (entry.name != DISPLAY_NAME)
        return strcmp(kText + entry.name, name);
    const unsigned char *d = reinterpret_cast<const unsigned char *>(kText + entry.display);
    const unsigned char *n = reinterpret_cast<const unsigned char *>(name);
    for (;; d++, n++) {
        const int c = *d == ' ' ? '_' : *d >= 'A' && *d <= 'Z' ? *d - 'A' + 'a' : *d;
        if (c != *n || c == 0)
            return c - *n;
    }
}

// Compares the property list of state i, its pairs joined by commas, with properties as
// strcmp compares two texts.
int CompareProperties(size_t i, const char *properties)
{
    const size_t first = kStates[i].firstPair;
    const size_t end =
        i + 1 < std::size(kStates) ? kStates[i + 1].firstPair : std::size(kStatePairs);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(properties);
    for (size_t k = first; k < end; k++) {
        if (k > first) {
            if (*p != ',')
                return ',' - *p;
            p++;
        }
        for (const char *c = kText + kPairs[kStatePairs[k]]; *c; c++, p++)
            if (static_cast<unsigned char>(*c) != *p)
                return static_cast<unsigned char>(*c) - *p;
    }
    return -*p;
}

const BlockName *FindName(const char *name)
{
    size_t lo = 0, hi = std::size(kNames);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareName(kNames[mid], name);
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

BlockInfo ModernBlockRow(int id)
{
    const int i = id - FIRST_MODERN_BLOCK_ID;
    if (i < 0 || i >= MODERN_BLOCK_COUNT)
        return {nullptr, 0, 0.0, 0};
    const ModernRow &row = kModernRows[i];
    // A quotient of whole numbers is the double nearest the decimal, as a literal would be.
    return {kText + row.name, row.color, row.alphaThousandths / 1000.0, row.flags};
}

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
        const int c = CompareProperties(mid, properties);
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
