// One picture of a world drawn and written in bands of rows, so that memory stays bounded
// whatever the picture's size.
#ifndef GELVANE_RENDER_PICTURE_RENDER_H
#define GELVANE_RENDER_PICTURE_RENDER_H

#include "marker_drawing.h"
#include "render_options.h"

#include <cstdint>
#include <string>
#include <vector>

// What the drawings of a run found, summed over its calls of DrawMap.
struct DrawCount {
    long long drawn = 0;      // chunks drawn
    long long unreadable = 0; // chunks present in their region files that could not be read
};

// Adds what the last DrawMap found.
void CountLastDraw(DrawCount *count);

// Whether chunks were there and not one of them could be read: the run then failed.
bool NothingReadable(const DrawCount &count);

// The message for such a run.
std::string NothingReadableMessage(const DrawCount &count);

// Replaces the pixels of chunks that could not be read (those not wholly opaque) as
// background asks; the checker the map draws is left as it is.
void ApplyBackground(uint8_t *pixels, size_t count, Background background, uint32_t color);

// Draws the picture the options describe (centre and size set) to o.output through a new
// file, counting what the drawing found. False with the reason when it cannot be written,
// or when not one chunk of it could be read (an earlier picture is then kept).
bool RenderPicture(const RenderOptions &o, const std::vector<Marker> &markers, DrawCount *count,
                   std::string *error);

#endif
