/*
 * Streams the back buffer into a PNG one row at a time, so only a single converted row is held
 * besides the view.
 */
#include "view_export.h"

#include "output_file.h"
#include "png_writer.h"

#include <vector>

bool ExportViewPng(const MapView &view, const std::string &path, std::string *error)
{
    if (BackBufferBytes(view) == 0) {
        *error = "The map has no pixels to save.";
        return false;
    }
    Output out;
    if (!OpenOutput(path, &out, error))
        return false;
    PngStream png;
    bool written = PngBegin(&png, out.file, view.width, view.height, FastPngSettings(1));
    std::vector<uint8_t> row(size_t(view.width) * 4);
    for (int y = 0; written && y < view.height; ++y) {
        // Rows lie top down without padding: at width 100, row 2 starts at byte 800.
        const unsigned char *from = view.bits + size_t(y) * row.size();
        for (size_t x = 0; x < row.size(); x += 4) {
            row[x] = from[x + 2];
            row[x + 1] = from[x + 1];
            row[x + 2] = from[x];
            row[x + 3] = 255;
        }
        written = PngWriteRows(&png, row.data(), 1);
    }
    written = written && PngEnd(&png);
    // Runs after a failed write as well, with written telling CloseOutput whether the file is
    // whole.
    if (!CloseOutput(&out, written, error))
        return false;
    if (!written)
        *error = "Could not write " + path + ".";
    return written;
}
