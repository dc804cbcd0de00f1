/*
 * Converts between the system's text and UTF-8 in both directions. On Windows the arguments come
 * from the system's wide command line; elsewhere argv is copied as it stands.
 */
#include "utf8_arguments.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

namespace
{

std::string Utf8FromWide(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    // The length of -1 made the size count the terminating null, which is cut here: "abc" gives a
    // size of 4 and a string of 3.
    out.resize(size_t(size - 1));
    return out;
}

} // namespace

std::vector<std::string> Utf8Arguments(int, char **)
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return args;
    for (int i = 0; i < count; i++)
        args.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
}
#else
std::vector<std::string> Utf8Arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
#endif

std::filesystem::path PathFromUtf8(const std::string &text)
{
    // The char8_t string tells path that the bytes are UTF-8; Windows would read plain char in its
    // own code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
