// The command line of gelvane-render.
#ifndef GELVANE_RENDER_OPTIONS_H
#define GELVANE_RENDER_OPTIONS_H

#include <string>

constexpr int AUTO_SIZE_LIMIT = 8192; // largest side of a picture framed automatically
constexpr int SIZE_LIMIT = 16384;     // largest side of any picture
constexpr double ZOOM_MIN = 0.0625;   // one pixel per chunk
constexpr double ZOOM_MAX = 64.0;
constexpr double COORDINATE_LIMIT = 3.0e7; // centre coordinates stay within the world's border

struct RenderOptions {
    std::string world;
    std::string output; // empty: no picture
    bool info = false;
    bool hasCentre = false;
    double x = 0.0, z = 0.0;
    bool hasSize = false;
    int width = 0, height = 0;
    double zoom = 1.0;
    int depth = 255;
    int flags = 0; // RF_ bits of gelvane.h
};

enum ParseResult { PARSE_OK, PARSE_HELP, PARSE_ERROR };

// Fills options from the arguments; on PARSE_ERROR error says what is wrong.
ParseResult ParseRenderOptions(int argc, char **argv, RenderOptions *options, std::string *error);

// The text --help prints.
const char *RenderUsage();

#endif
