#include "world/region_format.h"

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
