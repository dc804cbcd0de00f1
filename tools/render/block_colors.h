// The block colours a render may take in place of the built-in ones: a colour scheme of
// the viewer's store, read and never written, or a palette file.
#ifndef GELVANE_RENDER_BLOCK_COLORS_H
#define GELVANE_RENDER_BLOCK_COLORS_H

#include <cstdint>
#include <string>

constexpr int PALETTE_SIZE = 256; // one 0xRRGGBBAA word per block id

// The built-in colours as 0xRRGGBBAA words with straight alpha.
void DefaultBlockColors(uint32_t (&colors)[PALETTE_SIZE]);

// Reads lines "id RRGGBBAA" (id 0 to 255 in decimal; blank lines and lines starting
// with # are passed over) over the built-in colours. False with the line that is wrong.
bool ReadPaletteFile(const std::string &path, uint32_t (&colors)[PALETTE_SIZE], std::string *error);

// Reads the colours of the scheme called name from the viewer's scheme store. False when
// there is no such scheme or the store cannot be read, or this build has no store.
bool ReadSchemeColors(const std::string &name, uint32_t (&colors)[PALETTE_SIZE],
                      std::string *error);

#endif
