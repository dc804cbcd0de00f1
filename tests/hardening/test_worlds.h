// Worlds and views for the hardening tests: chunks that can be told apart on the map,
// region files taken apart into their chunks' byte spans, and drawing a view that puts
// one chunk on each 16-pixel tile.
#ifndef GELVANE_HARDENING_TEST_WORLDS_H
#define GELVANE_HARDENING_TEST_WORLDS_H

#include "fixture.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hardening
{

using fixture::Bytes;

// A chunk whose inside differs from that of every other chunk (its top blocks and their
// heights follow its coordinates) and whose west and east columns all stop at height 60,
// so that it draws the same whether or not its western neighbour has been read.
fixture::ChunkContent DistinctChunk(int cx, int cz);

// Where a chunk's data lies in a region file: the location entry and the record that
// the loader reads (length, compression byte and compressed data).
struct ChunkSpan {
    int slot;          // location entry number, (z & 31) * 32 + (x & 31)
    int64_t first;     // first sector
    int count;         // sector count of the entry
    int64_t recordEnd; // offset just past the record: first * 4096 + 4 + length
};

// The spans of every chunk whose entry is set and whose record length lies inside the
// file; chunks the loader could never read are left out.
std::vector<ChunkSpan> ChunkSpans(const Bytes &region);

// The slots of the chunks in spans whose entry or record bytes in damaged differ from
// those in original or lie past the end of damaged.
std::set<int> TouchedSlots(const std::vector<ChunkSpan> &spans, const Bytes &original,
                           const Bytes &damaged);

// The region file with the location entries of slots cleared: the same chunks less those.
Bytes WithoutChunks(const Bytes &region, const std::set<int> &slots);

// A view of the chunks x0 to x0 + columns - 1 and z0 to z0 + rows - 1 at zoom 1, tile
// (i, j) showing chunk (x0 + j, z0 + i) at pixel (16 j, 16 i).
struct ChunkView {
    int x0, z0, columns, rows;
    int width() const { return columns * 16; }
    int height() const { return rows * 16; }
};

// Draws the view of world with an empty cache and leaves the cache empty again.
std::vector<uint8_t> DrawView(const std::string &world, const ChunkView &view, int flags = 0);

// The 16 x 16 pixels of tile (i, j) of a drawing of view, in chunk image layout.
std::vector<uint8_t> Tile(const std::vector<uint8_t> &bits, const ChunkView &view, int i, int j);

// The region folder path of the overworld of world for region (rx, rz).
std::string RegionPath(const std::string &world, int rx, int rz);

} // namespace hardening

#endif
