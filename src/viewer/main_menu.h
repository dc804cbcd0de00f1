// The menu bar of the main window, built from the core's menu table. Every item carries its
// command number as its QAction data, so one handler serves clicks, accelerators and items
// added later.
#ifndef GELVANE_VIEWER_MAIN_MENU_H
#define GELVANE_VIEWER_MAIN_MENU_H

#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;

// Most characters of a world name in the menus; longer ones are cut in their middle.
constexpr int MENU_NAME_CHARS = 48;

struct MainMenu {
    QMenu *worlds = nullptr;        // File, Open World: the world items, then Custom World...
    QAction *customWorld = nullptr; // the item the world items are inserted before
    QMenu *recent = nullptr;        // File, Recent Worlds
    QMenu *colors = nullptr;        // Colors: the scheme items, Standard, Color Schemes...
};

// Fills bar with the File, View, Colors and Help menus. No item is checked or disabled yet;
// the option, dimension and Standard items are checkable.
MainMenu BuildMainMenu(QMenuBar *bar);

// Inserts one item per world name (UTF-8) before Custom World..., the n-th (from 1) with
// command 2000 + n. The names show as they are, ampersands included, long ones elided.
void AddWorldItems(const MainMenu &menu, const QStringList &names);

// Replaces the items of Recent Worlds by one per world, the n-th (from 0) with command
// 1000 + n, shown by its folder's name and holding its whole path as its tool tip.
void SetRecentItems(const MainMenu &menu, const QStringList &names, const QStringList &paths);

// The item of command anywhere in bar's menus, or null.
QAction *FindCommand(const QMenuBar *bar, int command);

// The command number an item carries, or 0 for an item without one (a separator, a popup).
int CommandOf(const QAction *action);

#endif
