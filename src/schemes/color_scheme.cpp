#include "color_scheme.h"

#include "render/block_table.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

const char *const SCHEME_KEY_PATH = "Software\\Brontwell\\Gelvane\\ColorSchemes";

namespace
{

const char *const COUNTER_NAME = "schemeId";

void PutLe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void EncodeScheme(const ColorScheme &scheme, uint8_t (&out)[SCHEME_RECORD_SIZE])
{
    PutLe32(out, uint32_t(scheme.id));
    for (int i = 0; i < SCHEME_NAME_UNITS; ++i) {
        out[4 + 2 * i] = uint8_t(scheme.name[i]);
        out[5 + 2 * i] = uint8_t(scheme.name[i] >> 8);
    }
    for (int i = 0; i < SCHEME_COLOR_COUNT; ++i)
        PutLe32(out + 516 + 4 * i, scheme.colors[i]);
}

void DecodeScheme(const uint8_t (&in)[SCHEME_RECORD_SIZE], ColorScheme &scheme)
{
    scheme.id = int32_t(GetLe32(in));
    for (int i = 0; i < SCHEME_NAME_UNITS; ++i)
        scheme.name[i] = char16_t(in[4 + 2 * i] | in[5 + 2 * i] << 8);
    for (int i = 0; i < SCHEME_COLOR_COUNT; ++i)
        scheme.colors[i] = GetLe32(in + 516 + 4 * i);
}

// The low 8 bits of v truncated toward zero; v is never negative here.
uint32_t LowByte(double v)
{
    if (!(v > 0.0))
        return 0;
    return uint32_t(std::fmod(std::trunc(v), 256.0));
}

// Whether a value called name exists; STORE_FAILED when the store cannot say.
StoreResult ValueExists(StoreKey *key, const char *name)
{
    uint32_t size = 0;
    StoreResult r = StoreQuery(key, name, nullptr, nullptr, &size);
    return r == STORE_MORE_DATA ? STORE_OK : r;
}

// Gives the slots from SCHEME_FIRST_LATER_SLOT on that hold 0 their standard colours.
void KeepBuiltinLaterRows(ColorScheme &scheme)
{
    ColorScheme standard;
    DefaultSchemeColors(standard);
    for (int i = SCHEME_FIRST_LATER_SLOT; i < SCHEME_COLOR_COUNT; ++i)
        if (scheme.colors[i] == 0)
            scheme.colors[i] = standard.colors[i];
}

// Reads the counter, advances it past every id whose value name is already taken, and
// stores it with the new scheme. Runs inside an update.
bool CreateInUpdate(ColorScheme &scheme, StoreKey *key, CreateFailure *failure)
{
    *failure = CREATE_STORE_FAILED;
    uint8_t bytes[4];
    uint32_t type = STORE_NONE;
    uint32_t size = sizeof bytes;
    StoreResult r = StoreQuery(key, COUNTER_NAME, &type, bytes, &size);
    if (r == STORE_FAILED)
        return false;
    // A missing counter, or one that is not a 4-byte number, counts as 0; the loop below
    // keeps the new id clear of any scheme already stored.
    uint32_t counter = r == STORE_OK && type == STORE_DWORD && size == 4 ? GetLe32(bytes) : 0;
    char name[50];
    do {
        if (counter >= uint32_t(SCHEME_ID_MAX)) {
            *failure = CREATE_IDS_USED_UP;
            return false;
        }
        ++counter;
        SchemeValueName(int32_t(counter), name);
        r = ValueExists(key, name);
    } while (r == STORE_OK);
    if (r != STORE_NOT_FOUND)
        return false;

    PutLe32(bytes, counter);
    if (StoreSet(key, COUNTER_NAME, STORE_DWORD, bytes, sizeof bytes) != STORE_OK)
        return false;
    DefaultSchemeColors(scheme);
    scheme.id = int32_t(counter);
    uint8_t record[SCHEME_RECORD_SIZE];
    EncodeScheme(scheme, record);
    return StoreSet(key, name, STORE_BINARY, record, sizeof record) == STORE_OK;
}

// Whether record claims the id of another value: the value named after its id exists and
// holds something else. Editing or removing such a record would change that value, so it
// is left out; a record whose id names no value is listed by that id.
bool BorrowsAnotherValue(int32_t id, const uint8_t *record, const SchemeKey &key)
{
    char name[50];
    SchemeValueName(id, name);
    uint8_t stored[SCHEME_RECORD_SIZE];
    uint32_t type = STORE_NONE;
    uint32_t size = sizeof stored;
    const StoreResult r = StoreQuery(key.get(), name, &type, stored, &size);
    if (r == STORE_NOT_FOUND)
        return false;
    return r != STORE_OK || type != STORE_BINARY || size != SCHEME_RECORD_SIZE ||
           memcmp(stored, record, SCHEME_RECORD_SIZE) != 0;
}

} // namespace

void SchemeValueName(int32_t id, char (&out)[50])
{
    snprintf(out, sizeof out, "scheme %d", int(id));
}

int SchemeNameLength(const ColorScheme &scheme)
{
    int n = 0;
    while (n < SCHEME_NAME_UNITS && scheme.name[n] != 0)
        ++n;
    return n;
}

uint32_t ParseColorUnits(const char16_t *text, size_t count, uint32_t slot)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            continue;
        value = value << 4 | digit;
    }
    return (value & 0xffffff) << 8 | (slot & 0xff);
}

void DefaultSchemeColors(ColorScheme &scheme)
{
    for (int i = 0; i < SCHEME_COLOR_COUNT; ++i)
        scheme.colors[i] = 0;
    for (int i = 0; i < BLOCK_TYPE_COUNT; ++i) {
        const BlockInfo &row = DefaultBlockTable[i];
        double a = row.alpha;
        if (a == 0.0)
            continue;
        uint32_t red = LowByte(((row.color >> 16) & 0xff) / a);
        uint32_t green = LowByte(((row.color >> 8) & 0xff) / a);
        uint32_t blue = LowByte((row.color & 0xff) / a);
        scheme.colors[i] = red << 24 | green << 16 | blue << 8 | LowByte(a * 255.0);
    }
}

bool CreateScheme(ColorScheme &scheme, const SchemeKey &key, CreateFailure *failure)
{
    CreateFailure why = CREATE_STORE_FAILED;
    if (!failure)
        failure = &why;
    *failure = CREATE_STORE_FAILED;
    if (!StoreBeginUpdate(key.get()))
        return false;
    ColorScheme created = scheme;
    bool done = CreateInUpdate(created, key.get(), failure);
    if (StoreEndUpdate(key.get(), done) != STORE_OK || !done)
        return false;
    scheme = created;
    return true;
}

int NextScheme(int index, ColorScheme &scheme, const SchemeKey &key)
{
    while (index >= 0 && index < INT_MAX) {
        uint8_t record[SCHEME_RECORD_SIZE];
        uint32_t type = STORE_NONE;
        uint32_t size = sizeof record;
        StoreResult r = StoreEnum(key.get(), uint32_t(index), &type, record, &size);
        ++index;
        if (r == STORE_OK && type == STORE_BINARY && size == SCHEME_RECORD_SIZE) {
            DecodeScheme(record, scheme);
            if (!BorrowsAnotherValue(scheme.id, record, key))
                return index;
            continue;
        }
        // A value of another type or size is not a scheme; the end of the values, or a
        // store that fails, ends the enumeration.
        if (r != STORE_OK && r != STORE_MORE_DATA)
            return 0;
    }
    return 0;
}

bool ReadScheme(ColorScheme &scheme, const SchemeKey &key)
{
    char name[50];
    SchemeValueName(scheme.id, name);
    uint8_t record[SCHEME_RECORD_SIZE];
    uint32_t type = STORE_NONE;
    uint32_t size = sizeof record;
    if (StoreQuery(key.get(), name, &type, record, &size) != STORE_OK || type != STORE_BINARY ||
        size != SCHEME_RECORD_SIZE)
        return false;
    DecodeScheme(record, scheme);
    KeepBuiltinLaterRows(scheme);
    return true;
}

bool WriteScheme(const ColorScheme &scheme, const SchemeKey &key)
{
    char name[50];
    SchemeValueName(scheme.id, name);
    uint8_t record[SCHEME_RECORD_SIZE];
    EncodeScheme(scheme, record);
    return StoreSet(key.get(), name, STORE_BINARY, record, sizeof record) == STORE_OK;
}

bool DeleteScheme(int32_t id, const SchemeKey &key)
{
    char name[50];
    SchemeValueName(id, name);
    return StoreDelete(key.get(), name) == STORE_OK;
}
