// The command line of gelvane-render.
#ifndef GELVANE_RENDER_OPTIONS_H
#define GELVANE_RENDER_OPTIONS_H

#include "gelvane.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int SIZE_LIMIT = 65536;   // largest side of any picture, framed or given
constexpr double ZOOM_MIN = 0.0625; // one pixel per chunk
constexpr double ZOOM_MAX = 64.0;
constexpr double COORDINATE_LIMIT = 3.0e7; // coordinates stay within the world's border
constexpr int THREAD_LIMIT = 16;           // the library loads chunks on at most this many

// The render options on unless the command line switches them off: kinds and biome
// colours, for a picture closer to what the game shows.
constexpr int DEFAULT_FLAGS = RF_BLOCK_VARIANTS | RF_BIOME_TINT;

// What replaces the pixels of chunks that cannot be read.
enum Background { BACKGROUND_CHECKER, BACKGROUND_TRANSPARENT, BACKGROUND_COLOR };

struct RenderOptions {
    std::string world;
    std::string output; // empty: no picture; "-": the standard output
    std::string tiles;  // empty: no tiles
    bool info = false;
    bool hasCentre = false;
    double x = 0.0, z = 0.0;
    bool hasSize = false;
    int width = 0, height = 0;
    bool hasArea = false;
    int area[4] = {0, 0, 0, 0}; // X0, Z0, X1, Z1, inclusive block coordinates
    double zoom = 1.0;
    bool hasDepth = false;
    int depth = 319;           // DrawMap's highest; chunks before 1.18 stop at their own top
    int flags = DEFAULT_FLAGS; // RF_ bits of gelvane.h
    Background background = BACKGROUND_CHECKER;
    uint32_t backgroundColor = 0; // 0xRRGGBB for BACKGROUND_COLOR
    bool markers = false;
    bool quiet = false;
    bool smallFiles = false; // compress harder, for smaller files at a slower pace
    int threads = 0;         // 0: the library's own choice
    std::string scheme;      // a colour scheme of the viewer's store, by name
    std::string palette;     // a file of "id RRGGBBAA" lines
    std::string colorsKey;   // names the block colours in use, for the tiles' state
};

// The threads the tool itself runs on: --threads, else the cores, at most THREAD_LIMIT.
int ToolThreads(const RenderOptions &options);

enum ParseResult { PARSE_OK, PARSE_HELP, PARSE_VERSION, PARSE_ERROR };

// Fills options from the arguments (the program's name first); on PARSE_ERROR error says what is
// wrong.
ParseResult ParseRenderOptions(const std::vector<std::string> &args, RenderOptions *options,
                               std::string *error);

// Reads a decimal number: an optional sign, digits and an optional point followed by
// digits, nothing else (no exponent, no hexadecimal, no inf or nan).
bool ParseDecimal(const std::string &text, double *out);

// The text --help prints.
const char *RenderUsage();

#endif
