// The players of a world, one gzip NBT file each in world/playerdata.
#ifndef GELVANE_PLAYER_FILES_H
#define GELVANE_PLAYER_FILES_H

#include "gelvane_ext.h"

// GvGetPlayers of gelvane_ext.h.
int ReadPlayers(const char *world, GvPlayer *players, int capacity);

#endif
