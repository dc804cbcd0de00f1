#include "world/region_format.h"

#include "library_state.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

RegionFormat FindRegionFormat(const char *dir)
{
    if (!dir)
        return REGION_NONE;
    const std::string utf8 = std::string(dir) + "/region";
    const std::filesystem::path folder(std::u8string(utf8.begin(), utf8.end()));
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

RegionFormat RegionFormatOf(const char *dir)
{
    const DimensionFormat &noted = Library.dimensionFormat;
    return dir && strcmp(noted.dir, dir) == 0 ? noted.format : FindRegionFormat(dir);
}

void NoteRegionFormat(const char *dir)
{
    DimensionFormat &noted = Library.dimensionFormat;
    if (!dir || strlen(dir) > GV_PATH_MAX) {
        noted.dir[0] = '\0';
        return;
    }
    if (strcmp(noted.dir, dir) == 0)
        return;
    noted.format = FindRegionFormat(dir);
    strcpy(noted.dir, dir);
}
