// Writes an RGBA picture as a PNG file.
#ifndef GELVANE_RENDER_PNG_WRITER_H
#define GELVANE_RENDER_PNG_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>

// Writes width x height pixels of 4 bytes (R, G, B, A; rows from the top) to the open
// file as an 8-bit RGBA PNG. On failure returns false and sets error.
bool WritePng(FILE *file, const uint8_t *pixels, int width, int height, std::string *error);

#endif
