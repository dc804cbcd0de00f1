// Reads back the tiles this tool wrote, to build the tiles of the level above from them.
#ifndef GELVANE_RENDER_PNG_READER_H
#define GELVANE_RENDER_PNG_READER_H

#include <cstdint>
#include <filesystem>
#include <vector>

// Reads an 8-bit RGBA, non-interlaced PNG of exactly width x height pixels into rgba
// (4 bytes a pixel, rows from the top). False for anything else or a damaged file.
bool ReadRgbaPng(const std::filesystem::path &path, int width, int height,
                 std::vector<uint8_t> *rgba);

#endif
