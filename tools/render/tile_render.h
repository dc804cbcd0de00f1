// A web map of a world: 256 x 256 PNG tiles DIR/<dimension>/Z/X/Y.png, where level 0 is
// one block per pixel and each level up halves it, and the page DIR/index.html that shows
// them. A later run draws again only the tiles of region files that changed.
#ifndef GELVANE_RENDER_TILE_RENDER_H
#define GELVANE_RENDER_TILE_RENDER_H

#include "marker_drawing.h"
#include "render_options.h"

#include <string>
#include <vector>

constexpr int TILE_PIXELS = 256;

// Draws the tiles of the dimension the options choose into o.tiles. Returns the exit
// status: 0, or 1 after a message when the tiles cannot be written.
int RenderTiles(const RenderOptions &o, const std::vector<Marker> &markers);

// The top level of a map whose level-0 tiles span minX to maxX and minY to maxY: the
// first level at which they take at most two tiles a side. Tile numbers count from block
// 0, so a world around the origin never fits one tile.
int TopTileLevel(int minX, int minY, int maxX, int maxY);

// Makes one tile of the level above from its four children (null for a missing one), in
// the order north-west, north-east, south-west, south-east; each 2 x 2 pixels become one,
// their colours weighted by their alpha.
void ShrinkTiles(const uint8_t *const children[4], uint8_t *out);

#endif
