/*
 * Mirrors the stored colour schemes as menu items and installs the palette of the chosen one.
 * Rebuilding deletes the old items and walks the store; selecting goes from command to item to id,
 * then reads the colours afresh. The range of commands to delete, uncheck or search comes from
 * schemeMenuCount, so it has to match the items last inserted.
 */
#include "scheme_menu.h"

#include "color_scheme.h"
#include "view_commands.h"

#include "gelvane.h"

#include <string>

int schemeMenuCount = 1;

namespace
{

const char *keyPath = nullptr;

void CheckCommand(HMENU menuBar, int command, bool checked)
{
    CheckMenuItem(menuBar, UINT(command), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The scheme id that the item of command carries; false when there is no such item.
bool SchemeIdOf(HMENU menuBar, int command, int32_t *id)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(menuBar, UINT(command), FALSE, &info))
        return false;
    *id = int32_t(info.dwItemData);
    return true;
}

} // namespace

void SetSchemeKeyPath(const char *path)
{
    keyPath = path;
}

const char *SchemeKeyPath()
{
    return keyPath ? keyPath : SCHEME_KEY_PATH;
}

void RebuildSchemeMenu(HMENU menuBar)
{
    // Uses the count of the previous build, so it must run before the reset below.
    for (int i = 1; i < schemeMenuCount; ++i)
        DeleteMenu(menuBar, UINT(IDM_STANDARD + i), MF_BYCOMMAND);
    schemeMenuCount = 1;

    SchemeKey key(SchemeKeyPath());
    ColorScheme scheme;
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key)) {
        std::wstring name(reinterpret_cast<const wchar_t *>(scheme.name),
                          size_t(SchemeNameLength(scheme)));
        MENUITEMINFOW item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID;
        item.fType = MFT_STRING;
        item.wID = UINT(IDM_STANDARD + schemeMenuCount);
        // Widening through uint32_t keeps the upper half zero: id -1 is stored as 0xFFFFFFFF, and
        // the int32_t cast in SchemeIdOf gives -1 again.
        item.dwItemData = ULONG_PTR(uint32_t(scheme.id));
        item.dwTypeData = name.data();
        item.cch = UINT(name.size());
        // Inserting before "&Standard" each time keeps the store's order: two schemes become 3001,
        // 3002, then 3000.
        InsertMenuItemW(menuBar, IDM_STANDARD, FALSE, &item);
        ++schemeMenuCount;
    }
}

void SelectColorScheme(HMENU menuBar, int command)
{
    if (command < IDM_STANDARD || command > IDM_LAST_SCHEME)
        return;
    ColorScheme scheme = {};
    bool fromScheme = false;
    if (command > IDM_STANDARD && SchemeIdOf(menuBar, command, &scheme.id)) {
        SchemeKey key(SchemeKeyPath());
        fromScheme = ReadScheme(scheme, key);
    }
    // Reached for 3000 itself, a command without an item and a scheme that cannot be read.
    if (!fromScheme) {
        DefaultSchemeColors(scheme);
        command = IDM_STANDARD;
    }
    for (int i = 0; i < schemeMenuCount; ++i)
        CheckCommand(menuBar, IDM_STANDARD + i, false);
    CheckCommand(menuBar, command, true);
    SetMapPalette(scheme.colors, SCHEME_COLOR_COUNT);
}

int CheckedColorsCommand(HMENU menuBar)
{
    for (int i = 0; i < schemeMenuCount; ++i)
        if (GetMenuState(menuBar, UINT(IDM_STANDARD + i), MF_BYCOMMAND) & MF_CHECKED)
            return IDM_STANDARD + i;
    return IDM_STANDARD;
}
