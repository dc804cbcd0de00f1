#include "render/mod_rows.h"

#include "library_state.h"
#include "render/palette.h"

#include <cstring>

namespace
{

// Gives the mod rows their built-in rows from the names held now.
void RebuildModRows()
{
    if (!Library.palette.built)
        return; // the first palette build takes them
    ResetWideRows(FIRST_MOD_BLOCK_ID, MOD_BLOCK_LIMIT);
    Library.palette.generation = uint16_t(Library.palette.generation + 1);
    BuildLightPalette();
}

// Frees the registry held, leaving the rows to point at its names until they are rebuilt.
void DropRegistry()
{
    ModRowState &rows = Library.modRows;
    if (rows.held)
        FreeModBlockNames(&rows.names);
    rows.held = false;
    rows.world[0] = 0;
}

} // namespace

// A path too long to hold names no world the library can read, so it holds no registry.
void UseWorldModRows(const char *world)
{
    ModRowState &rows = Library.modRows;
    const size_t length = world ? strlen(world) : 0;
    const bool fits = world && length <= GV_PATH_MAX;
    if (fits && strcmp(rows.world, world) == 0)
        return;
    if (!fits && rows.world[0] == 0 && !rows.held)
        return;
    DropRegistry();
    if (fits) {
        memcpy(rows.world, world, length + 1);
        rows.held = ReadModBlockNames(world, &rows.names);
    }
    RebuildModRows();
}

const char *ModRowName(int id)
{
    const ModRowState &rows = Library.modRows;
    return rows.held ? ModBlockName(&rows.names, id) : nullptr;
}

void ForgetModRows()
{
    const bool held = Library.modRows.held;
    DropRegistry();
    if (held)
        RebuildModRows();
}
