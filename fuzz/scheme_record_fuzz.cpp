// Reading scheme records from the store: the input becomes the stored value "scheme 7",
// of a type picked by its first byte, and the counter "schemeId"; then the record is read,
// enumerated, named and shown, and a scheme is created past the counter and deleted again.
// The store lives in a scratch configuration folder of this process.
#include "color_scheme.h"
#include "fuzz_files.h"
#include "scheme_fields.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const uint32_t kTypes[] = {STORE_BINARY, STORE_DWORD, STORE_NONE, 7};

// Reads everything the dialogs show of a scheme.
void ShowScheme(const ColorScheme &scheme)
{
    if (SchemeName(scheme).size() > SCHEME_NAME_UNITS) {
        fprintf(stderr, "a scheme name is longer than its field\n");
        abort();
    }
    for (int row = 0; row < 146; row += 29)
        for (int column = 0; column < 4; column++)
            SchemeCellText(scheme, row, column);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool configured =
        setenv("XDG_CONFIG_HOME", (FuzzScratchDir() + "/config").c_str(), 1) == 0;
    static SchemeKey key;
    if (!configured || !key.get())
        abort();
    if (size < 1)
        return 0;

    const uint32_t type = kTypes[data[0] % 4];
    StoreSet(key.get(), "scheme 7", type, data + 1, uint32_t(size - 1));
    StoreSet(key.get(), "schemeId", data[0] & 4 ? STORE_BINARY : STORE_DWORD, data + 1,
             uint32_t(size - 1 < 4 ? size - 1 : 4));

    ColorScheme scheme;
    memset(&scheme, 0, sizeof scheme);
    scheme.id = 7;
    if (ReadScheme(scheme, key))
        ShowScheme(scheme);
    int found = 0;
    for (int index = NextScheme(0, scheme, key); index != 0;
         index = NextScheme(index, scheme, key)) {
        ShowScheme(scheme);
        if (++found > 1) {
            fprintf(stderr, "the enumeration found more schemes than are stored\n");
            abort();
        }
    }

    ColorScheme created;
    memset(&created, 0, sizeof created);
    SetSchemeName(created, QStringLiteral("Color Scheme"), 255);
    if (CreateScheme(created, key))
        DeleteScheme(created.id, key);
    DeleteScheme(7, key);
    return 0;
}
