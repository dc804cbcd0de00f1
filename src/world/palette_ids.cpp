#include "world/palette_ids.h"

#include "render/block_states.h"

#include <cstring>

namespace
{

constexpr int32_t kTextSize = 256; // longer than any name or property list the game writes

// Copies length bytes of text into dst as a zero-ended string; false when it does not fit.
bool CopyText(char *dst, const char *text, int32_t length)
{
    if (length < 0 || length >= kTextSize)
        return false;
    memcpy(dst, text, size_t(length));
    dst[length] = 0;
    return true;
}

int LookUpBlockId(const char *state, int32_t length, int32_t dataVersion)
{
    const void *open = memchr(state, '[', size_t(length));
    const int32_t nameLength = open ? int32_t(static_cast<const char *>(open) - state) : length;
    char name[kTextSize], properties[kTextSize];
    // The properties lie between the brackets, which end the text.
    const int32_t propertiesLength = open ? length - nameLength - 2 : 0;
    if (!CopyText(name, state, nameLength) ||
        !CopyText(properties, state + nameLength + 1, propertiesLength))
        return -1;
    int data = 0;
    return BlockStateId(name, properties, dataVersion, &data);
}

const char *LookUpDisplayName(const char *state, int32_t length)
{
    const void *open = memchr(state, '[', size_t(length));
    char name[kTextSize];
    return CopyText(name, state, open ? int32_t(static_cast<const char *>(open) - state) : length)
               ? BlockDisplayName(name)
               : nullptr;
}

int LookUpBiomeId(const char *name, int32_t length)
{
    char text[kTextSize];
    return CopyText(text, name, length) ? ModernBiomeId(text) : -1;
}

// A 64-bit hash of length bytes, eight at a time; never 0, which marks an empty slot.
uint64_t HashText(const char *text, int32_t length, int32_t salt)
{
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ uint64_t(uint32_t(salt)) ^ uint64_t(length) << 32;
    int32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    memcpy(&tail, text + i, size_t(length - i));
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 32;
    return h | 1;
}

// The results of one lookup for the names a world repeats in every section of every chunk
// (stone, air, the plains), kept per thread so that the loading threads share nothing: a
// direct-mapped table over the name's bytes and the DataVersion that the result depends on.
// A name longer than a slot holds is looked up every time.
template <typename Value, int SLOTS> struct NameCache {
    static constexpr int32_t TEXT_SIZE = 120;
    struct Slot {
        uint64_t hash; // 0 for an empty slot
        int32_t length, dataVersion;
        Value value;
        char text[TEXT_SIZE];
    };
    Slot slots[SLOTS];

    template <typename LookUp>
    Value Find(const char *text, int32_t length, int32_t dataVersion, LookUp lookUp)
    {
        if (length < 0 || length > TEXT_SIZE)
            return lookUp();
        const uint64_t hash = HashText(text, length, dataVersion);
        Slot &slot = slots[hash % SLOTS];
        if (slot.hash == hash && slot.length == length && slot.dataVersion == dataVersion &&
            memcmp(slot.text, text, size_t(length)) == 0)
            return slot.value;
        slot.value = lookUp();
        slot.hash = hash;
        slot.length = length;
        slot.dataVersion = dataVersion;
        memcpy(slot.text, text, size_t(length));
        return slot.value;
    }
};

thread_local NameCache<PaletteBlock, 512> tBlocks;
thread_local NameCache<int, 64> tBiomeIds;

} // namespace

PaletteBlock PaletteBlockOf(const char *state, int32_t length, int32_t dataVersion)
{
    return tBlocks.Find(state, length, dataVersion, [&] {
        return PaletteBlock{LookUpBlockId(state, length, dataVersion),
                            LookUpDisplayName(state, length)};
    });
}

int PaletteBlockId(const char *state, int32_t length, int32_t dataVersion)
{
    return PaletteBlockOf(state, length, dataVersion).id;
}

int PaletteBiomeId(const char *name, int32_t length)
{
    return tBiomeIds.Find(name, length, 0, [&] { return LookUpBiomeId(name, length); });
}
