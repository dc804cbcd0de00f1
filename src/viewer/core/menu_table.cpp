/*
 * Holds the menu bar as constant tables: one array of items for each popup, and kMenuBar tying
 * each array to its title. Everything has static storage, so the spans handed out by MenuBarTable
 * stay valid for the whole run and the caller owns nothing.
 */
#include "menu_table.h"

#include "view_commands.h"

namespace
{

// A separator is a row with null text and command 0. The two submenu rows carry negative values,
// which cannot collide with the IDM_ numbers, as those start at 500.
const MenuItem kFileItems[] = {
    {"Open &World", SUBMENU_OPEN_WORLD, false},
    {"&Recent Worlds", SUBMENU_RECENT_WORLDS, false},
    {"&Open...\tCtrl+O", IDM_OPEN, false},
    {"Open &Folder...", IDM_OPEN_FOLDER, false},
    {nullptr, 0, false},
    {"Export &View as PNG...", IDM_EXPORT_VIEW, false},
    {"Export &Area as PNG...", IDM_EXPORT_AREA, false},
    {nullptr, 0, false},
    {"&Close\tCtrl+W", IDM_CLOSE, false},
};

const MenuItem kViewItems[] = {
    {"Jump to &Spawn\tF2", IDM_JUMP_SPAWN, false},
    {"Jump to &Player\tF3", IDM_JUMP_PLAYER, false},
    {"&Go to...\tCtrl+G", IDM_GO_TO, false},
    {"Cop&y Coordinates\tCtrl+C", IDM_COPY_COORDINATES, false},
    {nullptr, 0, false},
    {"View &Nether\tF5", IDM_VIEW_NETHER, true},
    {"View &End\tF6", IDM_VIEW_END, true},
    {nullptr, 0, false},
    {"&Lighting\t1", IDM_LIGHTING, true},
    {"&Cave Mode\t2", IDM_CAVE_MODE, true},
    {"Hide &Obscured\t3", IDM_HIDE_OBSCURED, true},
    {"&Depth Shading\t4", IDM_DEPTH_SHADING, true},
    {"Show &Mob Spawn\t5", IDM_MOB_SPAWN, true},
    {"Block &Variants\t6", IDM_BLOCK_VARIANTS, true},
    {"&Biome Colours\t7", IDM_BIOME_TINT, true},
    {nullptr, 0, false},
    {"Show M&arkers", IDM_SHOW_MARKERS, true},
    {"&Find Block...\tCtrl+F", IDM_FIND_BLOCK, false},
    {"Clear &Search", IDM_CLEAR_FIND, false},
    {nullptr, 0, false},
    {"&Reload\tCtrl+R", IDM_RELOAD, false},
};

const MenuItem kColorsItems[] = {
    {"&Standard", IDM_STANDARD, false}, // checkable while checked
    {nullptr, 0, false},
    {"&Color Schemes...", IDM_COLOR_SCHEMES, false},
};

const MenuItem kHelpItems[] = {
    {"&About ...", IDM_ABOUT, false},
};

// Each span takes its length from its array, so a row added above needs no count changed here. The
// arrays must stay declared before this table.
const MenuPopup kMenuBar[] = {
    {"&File", kFileItems},
    {"&View", kViewItems},
    {"&Colors", kColorsItems},
    {"&Help", kHelpItems},
};

} // namespace

std::span<const MenuPopup> MenuBarTable()
{
    return kMenuBar;
}
