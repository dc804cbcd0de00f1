// The rows 256 to 4095 of a modded world: the block names its mod loader registered, read
// once per world from its level.dat and kept in Library.modRows until CloseAll or a draw
// of another world.
#ifndef GELVANE_MOD_ROWS_H
#define GELVANE_MOD_ROWS_H

#include "gelvane_ext.h"
#include "world/mod_blocks.h"

struct ModRowState {
    char world[GV_PATH_MAX + 1]; // the world whose registry names holds, "" for none
    bool held;                   // whether names holds a registry
    ModBlockNames names;
    // The built-in colour of each mod row under names, made when names changes, so that a
    // reset of the rows compares colours instead of hashing every name again.
    uint32_t colors[MOD_BLOCK_LIMIT - FIRST_MOD_BLOCK_ID];
    bool colorsMade; // whether colors matches names
    // Whether GvSetRowColors gave some mod row a colour since the rows were last all reset.
    bool colorsSet;
    // The colours of the rows by id alone, as rows without a name take them: made once for
    // the process, since every world without a registry needs all 3,840 of them.
    uint32_t namelessColors[MOD_BLOCK_LIMIT - FIRST_MOD_BLOCK_ID];
    bool namelessMade;
};

// Makes the mod rows those of world, reading its registry when the rows hold another
// world's: the rows get their built-in colours and names again and, once the palette is
// built, a new generation.
void UseWorldModRows(const char *world);

// The registered name of mod block id of the world the rows hold, or null.
const char *ModRowName(int id);

// The built-in colour 0xRRGGBB of mod row id, 256 to 4095, under the registry held: that of
// its name when the registry names it, else that of its id.
uint32_t ModRowColor(int id);

// Says that GvSetRowColors changed mod rows, so that the next change of world resets them all.
void NoteModRowsSet();

// Forgets the registry, leaving the mod rows without names.
void ForgetModRows();

#endif
