// The two colour scheme dialogs: "Color Schemes" lists the stored schemes sorted by name and
// adds, removes and edits them; "Color Scheme" edits one scheme's name and the colour and
// alpha of each defined block. Every action reaches the store as soon as it ends.
#ifndef GELVANE_WIN32_SCHEME_DIALOGS_H
#define GELVANE_WIN32_SCHEME_DIALOGS_H

#include "color_scheme.h"

#include <windows.h>

// The scheme being edited: the list dialog reads it from the store before it runs the
// editor and stores it after; the editor changes it in place. Lives for the process.
extern ColorScheme editScheme;

// The block row last selected in the editor, on which the colour and alpha fields act.
// Written by the editor on each selection and never reset; lives for the process.
extern int editRow;

// The dialog procedures of "Color Schemes" (IDD_SCHEMES) and "Color Scheme"
// (IDD_SCHEME_EDITOR, run by the first on editScheme).
INT_PTR CALLBACK SchemesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SchemeEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs "Color Schemes" modally over owner.
void RunSchemesDialog(HWND owner);

#endif
