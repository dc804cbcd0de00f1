// The kinds that a block's data value selects in worlds of numeric ids: the sixteen
// colours of wool, stained clay, glass and panes, carpet and concrete, the woods of
// planks, logs, leaves and wooden slabs, the stones, sands, dirts, flowers and slabs.
#ifndef GELVANE_BLOCK_VARIANTS_H
#define GELVANE_BLOCK_VARIANTS_H

#include <cstdint>

// The colour of the kind that data value data (0 to 15) selects for block id, as a
// straight 0xRRGGBBAA word like those of SetMapPalette; 0 when the block has no kinds or
// the value names none. A double plant's upper half (175 with data 8 or more) names none:
// it has the kind of the half below it.
uint32_t BlockVariantWord(int id, int data);

#endif
