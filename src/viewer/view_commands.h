// The command numbers of the menu bar, and what the world and view commands do to the view.
#ifndef GELVANE_VIEWER_VIEW_COMMANDS_H
#define GELVANE_VIEWER_VIEW_COMMANDS_H

#include "map_view.h"

#include <QString>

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
    IDM_CUSTOM_WORLD = 2000, // the world items follow it: 2000 + n for the n-th world
    IDM_LAST_WORLD = 2999,
    IDM_STANDARD = 3000, // the scheme items follow it: 3000 + n for the n-th scheme
    IDM_LAST_SCHEME = 3999,
};

// The render option bit that an option command switches, or 0 for any other command.
int OptionFlag(int command);

// Converts folder to UTF-8 into view.worldPath. A path whose UTF-8 form does not fit leaves
// worldPath as it was and returns false.
bool SetWorldPath(MapView &view, const QString &folder);

// Makes folder the open world: drops the chunk cache, reads the spawn and the player, and
// centres the view on the spawn; zoom, depth and options stay. Returns false, and changes
// nothing, for a path too long to pass to the library.
bool OpenWorld(MapView &view, const QString &folder);

// Centres the view on world block (x, z), scaled to Nether coordinates while the Nether shows.
void JumpTo(MapView &view, int x, int z);

// Switches the Nether on or off, scaling the centre between overworld and Nether coordinates
// and switching the End off; drops the chunk cache.
void ViewNether(MapView &view);

// Switches the End on or off, switching the Nether off (and scaling the centre back) if it
// was on; drops the chunk cache.
void ViewEnd(MapView &view);

#endif
