// One picture of a world drawn and written in bands of rows, so that memory stays bounded
// whatever the picture's size.
#ifndef GELVANE_RENDER_PICTURE_RENDER_H
#define GELVANE_RENDER_PICTURE_RENDER_H

#include "marker_drawing.h"
#include "render_options.h"

#include <cstdint>
#include <string>
#include <vector>

// What the drawing of a picture found, summed over its bands.
struct DrawCount {
    long long positions = 0; // chunk positions drawn
    long long drawn = 0;     // of them, chunks read
};

// Replaces the pixels of chunks that could not be read (those not wholly opaque) as
// background asks; the checker the map draws is left as it is.
void ApplyBackground(uint8_t *pixels, size_t count, Background background, uint32_t color);

// Draws the picture the options describe (centre and size set) to o.output through a new
// file. False with the reason when it cannot be written.
bool RenderPicture(const RenderOptions &o, const std::vector<Marker> &markers, DrawCount *count,
                   std::string *error);

#endif
