#include "render/mod_rows.h"

#include "library_state.h"
#include "render/palette.h"

#include <cstring>

namespace
{

constexpr int MOD_ROW_COUNT = MOD_BLOCK_LIMIT - FIRST_MOD_BLOCK_ID;

void MakeRowColors()
{
    ModRowState &rows = Library.modRows;
    if (!rows.namelessMade) {
        for (int i = 0; i < MOD_ROW_COUNT; i++)
            rows.namelessColors[i] = ModBlockColor(nullptr, FIRST_MOD_BLOCK_ID + i);
        rows.namelessMade = true;
    }
    memcpy(rows.colors, rows.namelessColors, sizeof rows.colors);
    if (rows.held)
        for (int i = 0; i < MOD_ROW_COUNT; i++)
            if (const char *name = ModBlockName(&rows.names, FIRST_MOD_BLOCK_ID + i))
                rows.colors[i] = ModBlockColor(name, FIRST_MOD_BLOCK_ID + i);
    rows.colorsMade = true;
}

// Gives the mod rows their built-in rows under the names held now, where before they held
// those under previous (held says whether it was a registry). A row that neither registry
// names holds the colour of its id under both, so only the named rows are reset, unless
// GvSetRowColors may have changed others. Only a change of some row moves the generation
// on: worlds without a registry, one after another, leave every chunk image as it is.
void RebuildModRows(const ModBlockNames &previous, bool held)
{
    ModRowState &rows = Library.modRows;
    MakeRowColors();
    PaletteState &palette = Library.palette;
    if (!palette.built)
        return; // the first palette build takes them
    if (rows.colorsSet) {
        ResetWideRows(FIRST_MOD_BLOCK_ID, MOD_BLOCK_LIMIT);
        rows.colorsSet = false;
    } else if (held || rows.held) {
        for (int i = 0; i < MOD_ROW_COUNT; i++)
            if ((held && previous.offsets[i] != UINT32_MAX) ||
                (rows.held && rows.names.offsets[i] != UINT32_MAX))
                ResetWideRows(FIRST_MOD_BLOCK_ID + i, FIRST_MOD_BLOCK_ID + i + 1);
    }
    if (palette.staleFirst >= palette.staleEnd)
        return;
    palette.generation = uint16_t(palette.generation + 1);
    BuildLightPalette();
}

// Takes the registry held out of the rows, which still point at its names until they are
// rebuilt; *held says whether there was one.
ModBlockNames TakeRegistry(bool *held)
{
    ModRowState &rows = Library.modRows;
    ModBlockNames previous = rows.names;
    *held = rows.held;
    rows.held = false;
    rows.world[0] = 0;
    rows.names.text = nullptr;
    return previous;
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
    bool held;
    ModBlockNames previous = TakeRegistry(&held);
    if (fits) {
        memcpy(rows.world, world, length + 1);
        rows.held = ReadModBlockNames(world, &rows.names);
    }
    RebuildModRows(previous, held);
    if (held)
        FreeModBlockNames(&previous);
}

const char *ModRowName(int id)
{
    const ModRowState &rows = Library.modRows;
    return rows.held ? ModBlockName(&rows.names, id) : nullptr;
}

uint32_t ModRowColor(int id)
{
    if (!Library.modRows.colorsMade)
        MakeRowColors();
    return Library.modRows.colors[id - FIRST_MOD_BLOCK_ID];
}

void NoteModRowsSet()
{
    Library.modRows.colorsSet = true;
}

void ForgetModRows()
{
    bool held;
    ModBlockNames previous = TakeRegistry(&held);
    if (!held)
        return;
    RebuildModRows(previous, held);
    FreeModBlockNames(&previous);
}
