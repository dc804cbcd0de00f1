// The viewer's core: everything the main window holds and decides that is no toolkit's
// business. A shell (the Qt window, or a native one) tells it about input and commands,
// carries out the effects it returns, and asks it what to show: the back buffer, the check
// marks and enabled states of the menu items, the status message and the markers.
#ifndef GELVANE_VIEWER_VIEWER_H
#define GELVANE_VIEWER_VIEWER_H

#include "map_view.h"
#include "markers.h"
#include "navigation.h"
#include "world_list.h"

#include <string>
#include <vector>

// What the shell does after a command or event: bits of the result of the calls below.
enum : int {
    FX_FRAME = 0x01,  // render the view again (RedrawFrame) and show the map
    FX_ERASE = 0x02,  // with FX_FRAME: paint the whole client area, not only the map
    FX_MENU = 0x04,   // check marks, enabled states or the recent worlds changed
    FX_STATUS = 0x08, // the status message changed
    FX_WATCH = 0x10,  // the folder of the region files drawn changed: watch the new one
    FX_OPENED = 0x20, // a world is open now, or its heights changed: enable the depth slider and
                      // its label, spanning the view's heights
    FX_SHELL = 0x40,  // the command is the shell's own: a dialog, the clipboard or closing
    FX_COLORS = 0x80, // a search ended: install the colours of the Colors menu again
};

// How many worlds Recent Worlds keeps.
constexpr int RECENT_WORLDS = 10;

struct Viewer {
    MapView view;
    NavState nav;
    std::vector<WorldEntry> worlds;  // the Open World items: entry n - 1 for command 2000 + n
    std::vector<std::string> recent; // paths of the worlds opened last, newest first
    std::vector<Marker> markers;     // the marks of the open world
    bool showMarkers = true;
    std::vector<int> searched;    // the block ids that Find Block shows, empty for no search
    std::string searchedNames;    // their names, by which a world opened later finds them
    std::string status;           // the message shown in the status bar
    bool nothingReadable = false; // the status says that no chunk of the view could be read
    BlockUnder pointer;           // the block last under the pointer
};

// Carries out command as a click on its item would; Colors commands, dialogs, the
// clipboard and closing give FX_SHELL and change nothing.
int RunViewCommand(Viewer &v, int command);

// Whether the item of command shows a check mark, and whether it can be chosen.
bool CommandChecked(const Viewer &v, int command);
bool CommandEnabled(const Viewer &v, int command);

// Opens the world in folder (bytes), or the folder of a level.dat given instead; says in
// the status message what happened and adds the world to the recent worlds.
int OpenWorldFolder(Viewer &v, const std::string &folder);

// Drops the chunk cache and reads the markers again, keeping the view where it is; for
// a world that changed on disk.
int ReloadWorld(Viewer &v);

// Renders the current view into the back buffer in the pixel order the screen wants, and
// says in the status message when chunks lie in the view but none of them could be read.
int RedrawFrame(Viewer &v, int (*progress)(float));

// Centres the view on the block coordinates of the current dimension that text gives as
// "x z" or "x, z"; false, changing nothing, for text that holds no such pair.
bool GoTo(Viewer &v, const std::string &text);

// The coordinates of the block last under the pointer as "x z", or "" when there is none.
std::string CoordinatesText(const Viewer &v);

// The pointer moved to back-buffer pixel (x, y) with no drag: reads the block under it and
// returns the readout text.
std::string PointAt(Viewer &v, int x, int y);

// Shows only the blocks ids (InstallSearchPalette); an empty list ends the search and gives
// FX_COLORS. A search lasts while other worlds and dimensions are opened: it then shows the
// blocks of its names there, and ends (FX_COLORS) where none of them is.
int SetSearch(Viewer &v, const std::vector<int> &ids);

// The marks that show in the current view, in back-buffer pixels; none while they are off.
std::vector<MarkerSpot> VisibleMarkers(const Viewer &v);

// The view options kept between runs, as text values under fixed names.
struct SavedSetting {
    const char *name;
    std::string value;
};
std::vector<SavedSetting> SaveSettings(const Viewer &v);
// Applies the values that lookup gives for the names of SaveSettings (empty for none);
// values that cannot be read or lie out of range are ignored.
void LoadSettings(Viewer &v, std::string (*lookup)(const char *name, void *context), void *context);

#endif
