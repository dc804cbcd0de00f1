// Conversions between the UTF-16 text of the Windows calls and the UTF-8 bytes of the
// viewer core and the map library.
#ifndef GELVANE_WIN32_WIDE_TEXT_H
#define GELVANE_WIN32_WIDE_TEXT_H

#include <string>

// utf8 as UTF-16; bytes that are no valid UTF-8 become U+FFFD.
std::wstring WideText(const std::string &utf8);

// wide as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8Text(const std::wstring &wide);

#endif
