#include "world/region_format.h"

#include "world/world_file.h"

#include "gelvane_ext.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace
{

// The folder at path as the file system names it: on Windows through UTF-16, from UTF-8 or,
// for a path that is not UTF-8, from the ANSI code page, as the world's files are opened;
// elsewhere the bytes as they are. False when it cannot be converted.
bool FolderPath(const char *path, std::filesystem::path *folder)
{
#if defined(_WIN32)
    wchar_t wide[GV_PATH_MAX + 1];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, GV_PATH_MAX + 1) <= 0 &&
        MultiByteToWideChar(CP_ACP, 0, path, -1, wide, GV_PATH_MAX + 1) <= 0)
        return false;
    *folder = std::filesystem::path(wide);
#else
    *folder = std::filesystem::path(path);
#endif
    return true;
}

} // namespace

RegionFormat FindRegionFormat(const char *dir)
{
    char path[GV_PATH_MAX + 1];
    std::filesystem::path folder;
    if (!dir || !JoinPath(path, sizeof path, dir, "region") || !FolderPath(path, &folder))
        return REGION_NONE;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    RegionFormat found = REGION_NONE;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path extension = it->path().extension();
        if (extension == ".mca")
            return REGION_ANVIL;
        if (extension == ".mcr")
            found = REGION_MCREGION;
    }
    return found;
}
