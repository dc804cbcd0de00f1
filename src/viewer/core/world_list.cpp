#include "world_list.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

#if !defined(_WIN32)
std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}
#endif

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
size_t SequenceLength(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t b = byte(i);
    if (b < 0x80)
        return 1;
    size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not valid either.
    const uint8_t c = byte(i + 1);
    if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) ||
        (b == 0xF4 && c > 0x8F))
        return 0;
    return length;
}

// Upper-cases the ASCII letters: a Windows listing orders names by their upper-cased units.
std::string UpperAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::string PathBytes(const std::filesystem::path &path)
{
#if defined(_WIN32)
    std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.native();
#endif
}

} // namespace

std::string SavesFolder()
{
#if defined(_WIN32)
    // The wide form, since the narrow one loses what the code page cannot spell.
    const wchar_t *appData = _wgetenv(L"APPDATA");
    std::u8string utf8 = std::filesystem::path(appData ? appData : L"").u8string();
    return std::string(utf8.begin(), utf8.end()) + "/.minecraft/saves";
#elif defined(__APPLE__)
    return Environment("HOME") + "/Library/Application Support/minecraft/saves";
#else
    return Environment("HOME") + "/.minecraft/saves";
#endif
}

std::vector<WorldEntry> ListWorlds(const std::string &saves)
{
    std::vector<WorldEntry> worlds;
    if (saves.empty())
        return worlds;
    std::error_code error;
    std::filesystem::path root = PathFromBytes(saves);
    std::filesystem::directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::string name = PathBytes(it->path().filename());
        // is_directory follows links, so a link to a folder is listed and a broken link,
        // a FIFO or a socket is not.
        std::error_code kind;
        if (name.empty() || name[0] == '.' || !std::filesystem::is_directory(it->path(), kind))
            continue;
        worlds.push_back({name, saves + "/" + name});
    }
    // The exact bytes break ties so that the order never depends on the file system.
    std::sort(worlds.begin(), worlds.end(), [](const WorldEntry &a, const WorldEntry &b) {
        std::string ua = UpperAscii(a.name);
        std::string ub = UpperAscii(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    if (worlds.size() > size_t(MAX_WORLDS))
        worlds.resize(MAX_WORLDS);
    for (WorldEntry &world : worlds)
        world.name = ReadableName(world.name);
    return worlds;
}

std::string ReadableName(const std::string &bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceLength(bytes, i);
        if (length != 0) {
            text.append(bytes, i, length);
        } else {
            const uint8_t b = uint8_t(bytes[i]);
            text += "\\x";
            text += kHex[b >> 4];
            text += kHex[b & 15];
            length = 1;
        }
        i += length;
    }
    return text;
}

std::string ElideMiddle(const std::string &text, int maxChars)
{
    // Character starts: every byte that does not continue a UTF-8 sequence.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((uint8_t(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    if (maxChars < 3 || starts.size() <= size_t(maxChars))
        return text;
    const size_t keep = size_t(maxChars) - 1;
    const size_t head = (keep + 1) / 2;
    const size_t tail = keep - head;
    return text.substr(0, starts[head]) + "\u2026" + text.substr(starts[starts.size() - tail]);
}

std::filesystem::path PathFromBytes(const std::string &bytes)
{
#if defined(_WIN32)
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
#else
    return std::filesystem::path(bytes);
#endif
}

std::string BaseName(const std::string &path)
{
    size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos)
        return path;
    size_t start = path.find_last_of("/\\", end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}
