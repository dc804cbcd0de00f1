// Find Block: the map shows only the blocks searched for, through a palette in which every
// other block is transparent, so that the renderer looks through them to what lies below.
// The blocks are every row the library holds: the built-in ones, the mod blocks of the
// world open and the blocks of 1.13 on.
#ifndef GELVANE_VIEWER_FIND_BLOCK_H
#define GELVANE_VIEWER_FIND_BLOCK_H

#include <cstdint>
#include <string>
#include <vector>

// The names of the blocks that can be searched for, each once, in block id order.
std::vector<std::string> FindableBlockNames();

// A search read from the text the user typed: block names separated by commas, matched
// without regard to case. A name that several rows share finds them all.
struct BlockSearch {
    std::vector<int> ids;             // the block ids found, in the order typed, no repeats
    std::vector<std::string> unknown; // the names that match no block
};
BlockSearch ParseBlockSearch(const std::string &text);

// The palette of a search, 256 words 0xRRGGBBAA for SetMapPalette: the standard colour of
// each block searched for and a transparent colour for every other block.
void SearchPalette(const std::vector<int> &ids, uint32_t (&colors)[256]);

// Installs the colours of a search in the library: SearchPalette for rows 0 to 255, and for
// every row from 256 on its built-in colour, opaque where searched and transparent elsewhere.
void InstallSearchPalette(const std::vector<int> &ids);

// The names of the blocks ids, each once, separated by ", ".
std::string BlockNames(const std::vector<int> &ids);

// The status text of a search, such as "Showing only Diamond Ore, Gold Ore".
std::string SearchText(const std::vector<int> &ids);

#endif
