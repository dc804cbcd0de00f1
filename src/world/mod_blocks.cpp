#include "world/mod_blocks.h"

#include "world/level_info.h"
#include "world/nbt.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// How deep below the root's level the members of each compound read here lie, for
// NbtFindTagAt: one nesting limit, counted from the root, holds for the whole walk.
constexpr int ROOT_LEVEL = 1;       // FML
constexpr int FML_LEVEL = 2;        // Registries, ItemData
constexpr int REGISTRIES_LEVEL = 3; // minecraft:blocks
constexpr int BLOCKS_LEVEL = 4;     // ids
// The members of a list element lie two levels below the list: one for the element, one
// for its members.
constexpr int ENTRY_BELOW_LIST = 2;

// What a 1.7.10 registry puts before each name to say what it names.
constexpr char BLOCK_MARK = '\x01';

// The names kept so far, one after another in a buffer that grows as they come.
struct NameText {
    char *bytes;
    uint32_t used, capacity;
    bool failed; // an allocation failed: the whole read is given up
};

// One element of a registry list: K, the name as stored, and V, the id.
struct RegistryEntry {
    char name[MOD_BLOCK_NAME_MAX + 2]; // room for a kept name, its mark and the NUL
    int length;                        // bytes in name; -1 when K was too long to keep
    int32_t id;
};

// True when the n bytes at s are UTF-8 without control characters, as a name the viewer
// shows must be: the registry comes from a file that anything may have written.
bool IsPrintableUtf8(const uint8_t *s, int n)
{
    for (int i = 0; i < n;) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                return false;
            i++;
            continue;
        }
        int follow;
        uint8_t low = 0x80, high = 0xbf; // the range of the byte after the lead
        if (c >= 0xc2 && c <= 0xdf) {
            follow = 1;
            if (c == 0xc2)
                low = 0xa0; // U+0080 to U+009F are control characters
        } else if (c >= 0xe0 && c <= 0xef) {
            follow = 2;
            if (c == 0xe0)
                low = 0xa0; // overlong forms
            if (c == 0xed)
                high = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            follow = 3;
            if (c == 0xf0)
                low = 0x90;
            if (c == 0xf4)
                high = 0x8f; // past U+10FFFF
        } else {
            return false;
        }
        if (n - i <= follow || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (int k = 2; k <= follow; k++)
            if (s[i + k] < 0x80 || s[i + k] > 0xbf)
                return false;
        i += follow + 1;
    }
    return true;
}

// Reads the members of the compound element at the reader, which lie level deep, up to and
// with its TAG_End; true when it held a string K and an int V, both whole. Of a repeated
// member the first counts.
bool ReadEntry(NbtReader r, int level, RegistryEntry *entry)
{
    bool haveName = false, haveId = false;
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End || NbtAtEnd(r))
            break;
        char copy[2];
        int length = 0;
        const char *member = NbtReadNameView(r, copy, sizeof copy, &length);
        const bool isName = length == 1 && member[0] == 'K' && type == TAG_String && !haveName;
        const bool isId = length == 1 && member[0] == 'V' && type == TAG_Int && !haveId;
        if (isName) {
            const int32_t n = NbtReadShort(r);
            if (n < int32_t(sizeof entry->name)) {
                NbtReadBytes(r, entry->name, n);
                entry->length = n;
            } else {
                NbtSkip(r, n);
                entry->length = -1;
            }
            haveName = true;
        } else if (isId) {
            entry->id = NbtReadInt(r);
            haveId = true;
        } else {
            NbtSkipPayloadAt(r, type, level);
        }
    }
    return haveName && haveId && !NbtAtEnd(r);
}

// Appends the n bytes at s and a NUL to text; false when memory runs out.
bool AppendName(NameText *text, const char *s, int n, uint32_t *offset)
{
    const uint32_t need = text->used + uint32_t(n) + 1;
    if (need > text->capacity) {
        uint32_t capacity = text->capacity ? text->capacity : 4096;
        while (capacity < need)
            capacity *= 2;
        char *grown = static_cast<char *>(realloc(text->bytes, capacity));
        if (!grown) {
            text->failed = true;
            return false;
        }
        text->bytes = grown;
        text->capacity = capacity;
    }
    memcpy(text->bytes + text->used, s, size_t(n));
    text->bytes[text->used + uint32_t(n)] = '\0';
    *offset = text->used;
    text->used = need;
    return true;
}

// Keeps entry's name for its id when the entry names a block of 256 to 4095 that has no
// name yet; marked says that names carry a block or item mark before them.
void KeepEntry(const RegistryEntry &entry, bool marked, NameText *text, ModBlockNames *names)
{
    if (entry.id < FIRST_MOD_BLOCK_ID || entry.id >= MOD_BLOCK_LIMIT || entry.length < 0)
        return;
    const char *name = entry.name;
    int length = entry.length;
    if (marked) {
        if (length < 1 || name[0] != BLOCK_MARK)
            return;
        name++;
        length--;
    }
    uint32_t &slot = names->offsets[entry.id - FIRST_MOD_BLOCK_ID];
    if (length == 0 || length > MOD_BLOCK_NAME_MAX || slot != UINT32_MAX ||
        !IsPrintableUtf8(reinterpret_cast<const uint8_t *>(name), length))
        return;
    AppendName(text, name, length, &slot);
}

// Reads the registry list whose header is at the reader, a member lying level deep.
void ReadRegistryList(NbtReader r, int level, bool marked, NameText *text, ModBlockNames *names)
{
    const int elementType = NbtReadByte(r);
    const int32_t count = NbtReadInt(r);
    if (elementType != TAG_Compound)
        return;
    for (int32_t i = 0; i < count && !NbtAtEnd(r) && !text->failed; i++) {
        RegistryEntry entry{};
        if (ReadEntry(r, level + ENTRY_BELOW_LIST, &entry))
            KeepEntry(entry, marked, text, names);
    }
}

void ClearNames(ModBlockNames *names)
{
    names->text = nullptr;
    for (uint32_t &offset : names->offsets)
        offset = UINT32_MAX;
}

// The 32-bit finaliser of MurmurHash3: every input bit moves about half the output bits,
// so that names a letter apart land far apart.
uint32_t MixBits(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// FNV-1a over the bytes of a zero-terminated text.
uint32_t HashText(const char *s)
{
    uint32_t h = 2166136261u;
    for (; *s; s++)
        h = (h ^ uint8_t(*s)) * 16777619u;
    return h;
}

// A colour channel of hue h (0 to 6, in sixths of the circle) at lightness l and chroma c,
// for the channel whose hue offset is n, as the HSL formula gives it.
double HslChannel(double h, double l, double c, double n)
{
    double k = n + h;
    while (k >= 6.0)
        k -= 6.0;
    const double ramp = k < 4.0 - k ? k : 4.0 - k;
    const double clamped = ramp < 0.0 ? 0.0 : ramp > 1.0 ? 1.0 : ramp;
    return l + c / 2.0 - c * clamped;
}

} // namespace

bool ReadModBlockNames(const char *world, ModBlockNames *names)
{
    ClearNames(names);
    int32_t cursor;
    NbtReader r = LevelReader(world, &cursor);
    NbtSkipRootHeader(r);
    if (NbtFindTagAt(r, "FML", ROOT_LEVEL) != TAG_Compound)
        return false;
    const int64_t fml = NbtTell(r);
    NameText text{};
    if (NbtFindTagAt(r, "Registries", FML_LEVEL) == TAG_Compound &&
        NbtFindTagAt(r, "minecraft:blocks", REGISTRIES_LEVEL) == TAG_Compound &&
        NbtFindTagAt(r, "ids", BLOCKS_LEVEL) == TAG_List) {
        ReadRegistryList(r, BLOCKS_LEVEL, false, &text, names);
    } else {
        NbtSeek(r, fml);
        if (NbtFindTagAt(r, "ItemData", FML_LEVEL) != TAG_List)
            return false;
        ReadRegistryList(r, FML_LEVEL, true, &text, names);
    }
    if (text.failed) {
        free(text.bytes);
        ClearNames(names);
        return false;
    }
    names->text = text.bytes;
    return true;
}

const char *ModBlockName(const ModBlockNames *names, int id)
{
    if (!names || !names->text || id < FIRST_MOD_BLOCK_ID || id >= MOD_BLOCK_LIMIT)
        return nullptr;
    const uint32_t offset = names->offsets[id - FIRST_MOD_BLOCK_ID];
    return offset == UINT32_MAX ? nullptr : names->text + offset;
}

void FreeModBlockNames(ModBlockNames *names)
{
    free(names->text);
    ClearNames(names);
}

uint32_t ModBlockColor(const char *name, int id)
{
    // The hash picks a hue anywhere on the circle, a lightness and a saturation, all kept
    // away from black, white and the greys of the checkerboard of unreadable chunks.
    const uint32_t h = MixBits(name ? HashText(name) : uint32_t(id) ^ 0x9e3779b9u);
    const double hue = double(h & 0xfff) * 6.0 / 4096.0;
    const double l = 0.34 + 0.32 * double(h >> 12 & 0x3ff) / 1023.0;
    const double s = 0.55 + 0.40 * double(h >> 22) / 1023.0;
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    static const double kOffsets[3] = {5.0, 3.0, 1.0}; // red, green, blue
    uint32_t rgb = 0;
    for (double n : kOffsets) {
        const double v = HslChannel(hue, l, c, n) * 255.0 + 0.5;
        rgb = rgb << 8 | uint32_t(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
    }
    return rgb;
}
