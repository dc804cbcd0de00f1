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

} // namespace

int PaletteBlockId(const char *state, int32_t length, int32_t dataVersion)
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

int PaletteBiomeId(const char *name, int32_t length)
{
    char text[kTextSize];
    return CopyText(text, name, length) ? ModernBiomeId(text) : -1;
}

const char *PaletteBlockDisplayName(const char *state, int32_t length)
{
    const void *open = memchr(state, '[', size_t(length));
    char name[kTextSize];
    return CopyText(name, state, open ? int32_t(static_cast<const char *>(open) - state) : length)
               ? BlockDisplayName(name)
               : nullptr;
}
