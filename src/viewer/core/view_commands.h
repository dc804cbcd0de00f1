// The command numbers of the menu bar, and what the world and view commands do to the view.
#ifndef GELVANE_VIEWER_VIEW_COMMANDS_H
#define GELVANE_VIEWER_VIEW_COMMANDS_H

#include "map_view.h"

#include <string>

enum : int {
    IDM_ABOUT = 500,
    IDM_CLOSE = 501,
    IDM_OPEN = 502,
    IDM_JUMP_SPAWN = 508,
    IDM_JUMP_PLAYER = 509,
    IDM_LIGHTING = 510,
    IDM_CAVE_MODE = 511,
    IDM_HIDE_OBSCURED = 512,
    IDM_DEPTH_SHADING = 513,
    IDM_COLOR_SCHEMES = 514,
    IDM_VIEW_NETHER = 515,
    IDM_VIEW_END = 516,
    IDM_MOB_SPAWN = 517,
    IDM_RELOAD = 518,
    IDM_GO_TO = 519,
    IDM_COPY_COORDINATES = 520,
    IDM_SHOW_MARKERS = 521,
    IDM_FIND_BLOCK = 522,
    IDM_CLEAR_FIND = 523,
    IDM_EXPORT_VIEW = 524,
    IDM_EXPORT_AREA = 525,
    IDM_OPEN_FOLDER = 526,
    IDM_RECENT_WORLD = 1000, // the recent worlds follow it: 1000 + n for the n-th, newest first
    IDM_LAST_RECENT = 1009,
    IDM_CUSTOM_WORLD = 2000, // the world items follow it: 2000 + n for the n-th world
    IDM_LAST_WORLD = 2999,
    IDM_STANDARD = 3000, // the scheme items follow it: 3000 + n for the n-th scheme
    IDM_LAST_SCHEME = 3999,
};

// The render option bit that an option command switches, or 0 for any other command.
int OptionFlag(int command);

// Copies the bytes of folder (UTF-8 where the system names files in Unicode) into
// view.worldPath. A path that does not fit, or holds a NUL, leaves worldPath as it was and
// returns false.
bool SetWorldPath(MapView &view, const std::string &folder);

// Why a folder did or did not open.
enum OpenResult {
    OPEN_WORLD,            // opened, with a level.dat
    OPEN_NO_LEVEL,         // opened, though it holds no level.dat: spawn and player read as 0
    OPEN_NOT_A_WORLD,      // opened, though it holds neither a level.dat nor region files
    OPEN_REGIONS_TOO_LONG, // opened, but its region files' paths are too long for the library
    OPEN_PATH_TOO_LONG,    // not opened: the library could open no file of it
};

// Makes folder the open world: drops the chunk cache, reads the spawn and the player, and
// centres the view on the spawn; zoom, depth and options stay. For OPEN_PATH_TOO_LONG
// nothing changes.
OpenResult OpenWorld(MapView &view, const std::string &folder);

// Centres the view on world block (x, z), scaled to Nether coordinates while the Nether shows.
void JumpTo(MapView &view, int x, int z);

// Switches the Nether on or off, scaling the centre between overworld and Nether coordinates
// and switching the End off; drops the chunk cache.
void ViewNether(MapView &view);

// Switches the End on or off, switching the Nether off (and scaling the centre back) if it
// was on; drops the chunk cache.
void ViewEnd(MapView &view);

// The folder of the region files that the view draws: region, DIM-1/region or DIM1/region.
std::string RegionFolder(const MapView &view);

// Whether the library can open the region files of the dimension the view draws: their
// paths, for region coordinates of up to six digits, fit GV_PATH_MAX.
bool RegionPathsFit(const MapView &view);

#endif
