// The scheme items of the Colors menu and the commands that apply a set of colours. Items
// are found by command number, the action's data(); scheme items also carry their scheme
// id in the property SCHEME_ID_PROPERTY. Command 3000 is "&Standard", the scheme items use
// 3001 and up in enumeration order and stand in front of it.
#ifndef GELVANE_COLORS_MENU_H
#define GELVANE_COLORS_MENU_H

#include <functional>

class QMenu;
class QWidget;

// The property of a scheme item that holds its scheme id.
extern const char *const SCHEME_ID_PROPERTY;

// One more than the number of scheme items now in the menu: commands 3000 to
// 3000 + schemeMenuCount - 1 are in use. Written by RebuildSchemeMenu; lives for the process.
extern int schemeMenuCount;

// Replaces the scheme items of colors by the schemes now stored, inserted in front of the
// "&Standard" item (command 3000) with no check mark.
void RebuildSchemeMenu(QMenu *colors);

// Carries out command 3000 to 3999: moves the check mark to that item, installs its colours
// (the standard ones for 3000) with SetMapPalette and calls refreshMap to redraw. A scheme
// that can no longer be read installs the standard colours and checks "&Standard".
void SelectColorScheme(QMenu *colors, int command, const std::function<void()> &refreshMap);

// The start-up state: the scheme items built and "&Standard" checked, with the built-in
// colours left in place.
void InitSchemeMenu(QMenu *colors);

// Tells the user, in a message over owner that does not wait for an answer, that the scheme
// store was found damaged, kept under another name and started afresh; once for each store
// set aside, nothing otherwise.
void ReportSetAsideStore(QWidget *owner);

// Command 514: runs the "Color Schemes" dialog modally over owner, then rebuilds the
// scheme items and applies "&Standard".
void RunColorSchemesDialog(QWidget *owner, QMenu *colors, const std::function<void()> &refreshMap);

#endif
