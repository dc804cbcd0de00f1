/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to fill.
 */
#include "wide_text.h"

#include <windows.h>

std::wstring WideText(const std::string &utf8)
{
    // The Windows call treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8Text(const std::wstring &wide)
{
    if (wide.empty())
        return std::string();
    // With an explicit length no terminator is counted: a lone U+20AC gives 3.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr,
                            nullptr);
    return utf8;
}
