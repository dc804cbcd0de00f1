// Find Block: the map shows only the blocks searched for, through a palette in which every
// other block is transparent, so that the renderer looks through them to what lies below.
#ifndef GELVANE_VIEWER_FIND_BLOCK_H
#define GELVANE_VIEWER_FIND_BLOCK_H

#include <cstdint>
#include <string>
#include <vector>

// The names of the blocks that can be searched for, in block id order.
std::vector<std::string> FindableBlockNames();

// A search read from the text the user typed: block names separated by commas, matched
// without regard to case.
struct BlockSearch {
    std::vector<int> ids;             // the block ids found, in the order typed, no repeats
    std::vector<std::string> unknown; // the names that match no block
};
BlockSearch ParseBlockSearch(const std::string &text);

// The palette of a search, 256 words 0xRRGGBBAA for SetMapPalette: the standard colour of
// each block searched for and a transparent colour for every other block.
void SearchPalette(const std::vector<int> &ids, uint32_t (&colors)[256]);

// The names of the blocks ids, separated by ", ".
std::string BlockNames(const std::vector<int> &ids);

// The status text of a search, such as "Showing only Diamond Ore, Gold Ore".
std::string SearchText(const std::vector<int> &ids);

#endif
