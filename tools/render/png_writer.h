// Writes RGBA pictures as PNG files: the container written here, the pixel data deflated
// by zlib in bands of rows, each band split among threads into one valid zlib stream.
#ifndef GELVANE_RENDER_PNG_WRITER_H
#define GELVANE_RENDER_PNG_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How rows are filtered before they are deflated; the values are the PNG filter types,
// and ROW_FILTER_ADAPTIVE picks per row the type of the smallest sum of absolute bytes.
enum RowFilter {
    ROW_FILTER_NONE,
    ROW_FILTER_SUB,
    ROW_FILTER_UP,
    ROW_FILTER_AVERAGE,
    ROW_FILTER_PAETH,
    ROW_FILTER_ADAPTIVE
};

struct PngSettings {
    int level; // zlib level, 0 to 9
    RowFilter filter;
    int threads; // threads that deflate one band, at least 1
};

// The settings chosen by measurement for speed, and those for small files.
PngSettings FastPngSettings(int threads);
PngSettings SmallPngSettings(int threads);

// One PNG being written row band by row band.
struct PngStream {
    FILE *file = nullptr;
    int width = 0, height = 0;
    int rowsWritten = 0;
    PngSettings settings{};
    unsigned long adler = 1;       // Adler-32 of the filtered rows so far
    std::vector<uint8_t> previous; // the last row written, for the filters that look up
    bool failed = false;
};

// Writes the signature and the header of a width x height 8-bit RGBA picture.
bool PngBegin(PngStream *png, FILE *file, int width, int height, const PngSettings &settings);

// Writes count rows (4 bytes a pixel, R, G, B, A) that follow those written before; the
// last row of the picture ends the zlib stream.
bool PngWriteRows(PngStream *png, const uint8_t *rows, int count);

// Writes the end of the file once every row is written, and flushes it.
bool PngEnd(PngStream *png);

// Writes a whole picture. On failure returns false and sets error.
bool WritePng(FILE *file, const uint8_t *pixels, int width, int height, const PngSettings &settings,
              std::string *error);

#endif
