// The items of the menu bar as data, in the order they show; each shell builds its menus
// from these tables. The text after a tab names the item's accelerator.
#ifndef GELVANE_VIEWER_MENU_TABLE_H
#define GELVANE_VIEWER_MENU_TABLE_H

#include <span>

// Commands that stand for a submenu rather than an item.
enum : int {
    SUBMENU_OPEN_WORLD = -1,    // the listed worlds, then Custom World...
    SUBMENU_RECENT_WORLDS = -2, // the worlds opened last
};

struct MenuItem {
    const char *text; // null for a separator
    int command;      // a command number, or a SUBMENU_ value
    bool checkable;
};

struct MenuPopup {
    const char *title;
    std::span<const MenuItem> items;
};

// File, View, Colors and Help, in that order.
std::span<const MenuPopup> MenuBarTable();

#endif
