// The scheme items of the Colors menu and the choice of the colours in use. A scheme item
// stands in front of "&Standard" (command 3000) with command 3000 + n for the n-th scheme of
// the store's enumeration and the scheme's id as item data, so a scheme is found through its
// item, never through its command number.
#ifndef GELVANE_WIN32_SCHEME_MENU_H
#define GELVANE_WIN32_SCHEME_MENU_H

#include <windows.h>

// One more than the number of scheme items now in the menu: commands 3000 to
// 3000 + schemeMenuCount - 1 are in use. Written by RebuildSchemeMenu; lives for the process.
extern int schemeMenuCount;

// The store key that the menu reads the schemes from: the user's scheme key unless a test
// names another. The text must outlive every use.
void SetSchemeKeyPath(const char *path);
const char *SchemeKeyPath();

// Replaces the scheme items of the menu bar's Colors popup by the schemes now stored, with
// no check mark; "&Standard" keeps whatever mark it has.
void RebuildSchemeMenu(HMENU menuBar);

// Moves the check mark to command (3000 to 3999) and installs its colours with
// SetMapPalette: the standard ones for 3000, and also, with "&Standard" checked, for a
// scheme that can no longer be read. The caller redraws the map.
void SelectColorScheme(HMENU menuBar, int command);

// The command whose item carries the check mark, 3000 when none does.
int CheckedColorsCommand(HMENU menuBar);

#endif
