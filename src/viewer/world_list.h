// The worlds offered in the Open World menu: the folders of the game's saves folder.
#ifndef GELVANE_VIEWER_WORLD_LIST_H
#define GELVANE_VIEWER_WORLD_LIST_H

#include <QString>
#include <QStringList>

// Most worlds the menu lists: commands 2001 to 2999.
constexpr int MAX_WORLDS = 999;

// The game's saves folder for the current user on this platform.
QString SavesFolder();

// The names of the world folders in saves: directories only, none whose name begins with ".",
// ordered by name without regard to case as a Windows listing is, the first MAX_WORLDS of them.
// A folder that cannot be listed gives no names.
QStringList ListWorlds(const QString &saves);

#endif
