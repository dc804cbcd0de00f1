// Colour schemes: named sets of 256 block colours kept in the scheme store, one binary
// value "scheme <id>" per scheme beside the counter "schemeId" that hands out the ids.
#ifndef GELVANE_COLOR_SCHEME_H
#define GELVANE_COLOR_SCHEME_H

#include "scheme_store.h"

#include <cstddef>
#include <cstdint>

constexpr int SCHEME_NAME_UNITS = 256;        // UTF-16 units of the name field, terminator included
constexpr int SCHEME_COLOR_COUNT = 256;       // one colour word per block id
constexpr uint32_t SCHEME_RECORD_SIZE = 1540; // bytes of a stored record
// Schemes stored before the block rows from here on had blocks hold 0 in those slots.
constexpr int SCHEME_FIRST_LATER_SLOT = 146;

// One scheme, in memory in the layout of its stored value: id, then the name as UTF-16
// units ended by a 0 unit (what follows the terminator means nothing), then the colours as
// words 0xRRGGBBAA with straight alpha; all little-endian.
struct ColorScheme {
    int32_t id;
    char16_t name[SCHEME_NAME_UNITS];
    uint32_t colors[SCHEME_COLOR_COUNT];
};
static_assert(sizeof(ColorScheme) == SCHEME_RECORD_SIZE, "ColorScheme is the stored record");

// Writes "scheme <id>", the value name of the scheme with that id, to out.
void SchemeValueName(int32_t id, char (&out)[50]);

// The number of name units before the terminator, or all 256 when the field has none.
int SchemeNameLength(const ColorScheme &scheme);

// Fills all 256 colour slots with the standard colours, the built-in block colours turned
// into straight 0xRRGGBBAA words; id and name are left alone.
void DefaultSchemeColors(ColorScheme &scheme);

// The largest scheme id: ids are signed 32-bit numbers, and the counter stops here rather
// than wrap to negative ids.
constexpr int32_t SCHEME_ID_MAX = 0x7fffffff;

// Why CreateScheme stored nothing.
enum CreateFailure {
    CREATE_STORE_FAILED, // the store could not be read or written
    CREATE_IDS_USED_UP,  // every id up to SCHEME_ID_MAX has been handed out
};
// The colour word slot with its red, green and blue replaced by the last six hex digits
// among the count units of text (fewer digits are right-aligned); every unit that is not a
// hex digit is skipped and the alpha byte is kept. The editor's colour field reads so.
uint32_t ParseColorUnits(const char16_t *text, size_t count, uint32_t slot);

// Gives scheme (whose name the caller has set) the next unused id and the standard colours
// and stores it. The counter and the scheme are written as one update, so two processes
// creating schemes at once never get the same id. Returns false, storing nothing and
// writing the reason to *failure when failure is not null, when the store cannot be read
// or written or no id is left.
bool CreateScheme(ColorScheme &scheme, const SchemeKey &key, CreateFailure *failure = nullptr);

// One step of the enumeration of stored schemes: starting at value index index, finds the
// next value that holds a scheme record, reads it into scheme and returns the index to
// pass next (at least 1); a record whose id names another value is passed over. Returns 0
// at the end of the values or when the store fails.
int NextScheme(int index, ColorScheme &scheme, const SchemeKey &key);

// Reads the scheme whose value is named after scheme.id into scheme (id, name and colours).
// A slot from SCHEME_FIRST_LATER_SLOT on that holds 0 reads as its standard colour, so a
// scheme stored before those blocks had rows draws and lists them as the built-in table
// does. Returns false, leaving scheme as it was, when no such scheme record is stored.
bool ReadScheme(ColorScheme &scheme, const SchemeKey &key);

// Stores scheme under the value named after its id, creating or replacing it.
bool WriteScheme(const ColorScheme &scheme, const SchemeKey &key);

// Deletes the stored scheme with that id.
bool DeleteScheme(int32_t id, const SchemeKey &key);

#endif
