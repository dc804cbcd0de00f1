// A modal dialog that asks for one line of text.
#ifndef GELVANE_WIN32_TEXT_PROMPT_H
#define GELVANE_WIN32_TEXT_PROMPT_H

#include <windows.h>

#include <string>

// Asks over owner, under the caption title, with label above the field, which starts with
// initial (UTF-8). Writes the text typed to *text and returns true on OK; false on cancel.
bool PromptForText(HWND owner, const std::string &title, const std::string &label,
                   const std::string &initial, std::string *text);

#endif
