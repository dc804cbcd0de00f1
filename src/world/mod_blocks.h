// The names that a modded world's loader gave the block ids past the game's own, read from
// the registry it keeps in level.dat, and the colours such blocks are drawn in.
#ifndef GELVANE_MOD_BLOCKS_H
#define GELVANE_MOD_BLOCKS_H

#include <cstdint>

constexpr int FIRST_MOD_BLOCK_ID = 256;
constexpr int MOD_BLOCK_LIMIT = 4096; // mod ids are 256 to 4095
// The longest registry name kept, in bytes; an entry with a longer one is left out whole,
// since a cut name could read as another block's.
constexpr int MOD_BLOCK_NAME_MAX = 255;

// The block names a world's mod loader registered for ids 256 to 4095, from level.dat.
struct ModBlockNames {
    char *text; // malloc'd, names one after another, each zero-terminated
    uint32_t offsets[MOD_BLOCK_LIMIT -
                     FIRST_MOD_BLOCK_ID]; // into text, UINT32_MAX for an id with no name
};

// Reads FML/Registries/minecraft:blocks/ids (1.12) or FML/ItemData (1.7.10: names starting
// with \u0001 are blocks, that character stripped; \u0002 items are left out) of world's
// level.dat; false (names empty) when there is no registry or level.dat cannot be read.
// Entries whose id lies outside 256 to 4095, whose name is empty, longer than
// MOD_BLOCK_NAME_MAX, holds a control character or is not UTF-8, or that lack K or V, are
// left out; of two entries for one id the first counts.
bool ReadModBlockNames(const char *world, ModBlockNames *names);
// The registered name of mod block id, or null.
const char *ModBlockName(const ModBlockNames *names, int id);
void FreeModBlockNames(ModBlockNames *names); // leaves names empty
// An opaque colour 0xRRGGBB of its own for a mod block, stable per name (per id when name is
// null), spread so that neighbouring names are told apart.
uint32_t ModBlockColor(const char *name, int id);

#endif
