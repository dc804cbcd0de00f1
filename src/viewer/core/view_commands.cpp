/*
 * Carries out the commands that change which world or dimension the view shows. OpenWorld fills
 * the view from a folder, and ViewNether and ViewEnd switch dimension while keeping at most one of
 * the two bits set. All three drop the library's cache through CloseAll. None of them updates the
 * view's bottom and top heights, which TakeWorldHeights sets.
 */
#include "view_commands.h"

#include "world_list.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <cstring>
#include <filesystem>
#include <system_error>

int OptionFlag(int command)
{
    switch (command) {
    case IDM_LIGHTING:
        return RF_LIGHTING;
    case IDM_CAVE_MODE:
        return RF_CAVE;
    case IDM_HIDE_OBSCURED:
        return RF_HIDE_OBSCURED;
    case IDM_DEPTH_SHADING:
        return RF_DEPTH_SHADING;
    case IDM_MOB_SPAWN:
        return RF_MOB_SPAWN;
    default:
        return 0;
    }
}

bool SetWorldPath(MapView &view, const std::string &folder)
{
    // A cut path would name another folder, and a NUL inside would cut it too.
    if (folder.size() >= size_t(WORLD_PATH_SIZE) || folder.find('\0') != std::string::npos)
        return false;
    std::memcpy(view.worldPath, folder.data(), folder.size());
    view.worldPath[folder.size()] = '\0';
    return true;
}

namespace
{

// The longest region file name the game writes for coordinates of six digits and a sign.
constexpr size_t REGION_FILE_NAME = sizeof "r.-999999.-999999.mca" - 1;

bool Exists(const std::filesystem::path &path)
{
    // The overload taking an error code reports a failed lookup as false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

OpenResult OpenWorld(MapView &view, const std::string &folder)
{
    // Both length checks come before anything is changed, so a refused folder leaves the current
    // world open.
    if (folder.size() + sizeof "/level.dat" - 1 > GV_PATH_MAX)
        return OPEN_PATH_TOO_LONG;
    if (!SetWorldPath(view, folder))
        return OPEN_PATH_TOO_LONG;
    CloseAll();
    GetSpawn(view.worldPath, &view.spawnX, &view.spawnY, &view.spawnZ);
    GetPlayer(view.worldPath, &view.playerX, &view.playerY, &view.playerZ);
    view.loaded = 1;
    view.centerX = view.spawnX;
    view.centerZ = view.spawnZ;

    std::filesystem::path root = PathFromBytes(folder);
    // Tested for the dimension in view.flags, which opening leaves alone. The world already counts
    // as open here, so this result and those below only describe it.
    if (!RegionPathsFit(view))
        return OPEN_REGIONS_TOO_LONG;
    if (GvLevelValues(view.worldPath) != 0)
        return OPEN_WORLD;
    // A level.dat without usable values still leaves the region folder as a sign of a world.
    return Exists(root / "region") ? OPEN_NO_LEVEL : OPEN_NOT_A_WORLD;
}

void JumpTo(MapView &view, int x, int z)
{
    view.centerX = x;
    view.centerZ = z;
    if (view.flags & RF_NETHER) {
        view.centerX *= 0.125;
        view.centerZ *= 0.125;
    }
}

void ViewNether(MapView &view)
{
    view.flags ^= RF_NETHER;
    // The bit has just been flipped, so it tells the new state: switching on takes a centre of 800
    // to 100, switching off takes 100 back to 800.
    double scale = (view.flags & RF_NETHER) ? 0.125 : 8.0;
    view.centerX *= scale;
    view.centerZ *= scale;
    // Cleared whichever way the Nether was switched. A centre coming from the End is scaled like
    // an overworld one.
    view.flags &= ~RF_END;
    CloseAll();
}

void ViewEnd(MapView &view)
{
    view.flags ^= RF_END;
    // Scaling back is due only when the End replaces the Nether; End and overworld centres share
    // one scale.
    if ((view.flags & RF_END) && (view.flags & RF_NETHER)) {
        view.centerX *= 8.0;
        view.centerZ *= 8.0;
        view.flags &= ~RF_NETHER;
    }
    CloseAll();
}

std::string RegionFolder(const MapView &view)
{
    std::string folder = view.worldPath;
    if (view.flags & RF_NETHER)
        return folder + "/DIM-1/region";
    if (view.flags & RF_END)
        return folder + "/DIM1/region";
    return folder + "/region";
}

bool RegionPathsFit(const MapView &view)
{
    // The 1 is the slash before the file name, which takes 21 characters. The Nether's folder is
    // six characters longer than the overworld's, so a world can fit in one dimension and not in
    // the other.
    return RegionFolder(view).size() + 1 + REGION_FILE_NAME <= GV_PATH_MAX;
}
