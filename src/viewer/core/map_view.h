// The view state that every frame is drawn from, and the arithmetic of the window's layout.
#ifndef GELVANE_VIEWER_MAP_VIEW_H
#define GELVANE_VIEWER_MAP_VIEW_H

#include "gelvane.h"

#include <cstddef>

// Client y of the map area's top edge; the strip above holds the depth slider and its label.
constexpr int MAP_TOP = 30;
// Pixels at the bottom of the client area counted as status bar, whatever its real height.
constexpr int STATUS_BAR_ALLOWANCE = 23;
// Size of MapView::worldPath, terminating NUL included.
constexpr int WORLD_PATH_SIZE = 260;
// Right edges of the status bar's two parts: the readout, then the progress bar. The
// messages of the viewer take the rest of the bar.
constexpr int STATUS_PART0_RIGHT = 300;
constexpr int STATUS_PART1_RIGHT = 400;

// The render options a view starts with: blocks coloured by their kind and by their
// biome, which make a truer first picture than the library's plain colours.
constexpr int START_FLAGS = RF_BLOCK_VARIANTS | RF_BIOME_TINT;

// A rectangle of client pixels.
struct ViewRect {
    int x, y, width, height;
};

// What the map shows and where; the main window owns one for its whole life.
struct MapView {
    char worldPath[WORLD_PATH_SIZE] = {}; // folder of the open world as bytes, for the library
    double centerX = 0.0;                 // world x at the horizontal centre of the map area
    double centerZ = 0.0;                 // world z at the vertical centre of the map area
    double zoom = 1.0;                    // screen pixels per block, ZOOM_MIN to ZOOM_MAX
    int depth = 255;                      // highest block level drawn
    int bottom = 0, top = 255; // lowest and highest y of the dimension shown: the slider's span
    int flags = START_FLAGS;   // RF_ bits passed to DrawMap
    int loaded = 0;            // 1 once a world has been opened; never cleared
    int spawnX = 0, spawnY = 0, spawnZ = 0;
    int playerX = 0, playerY = 0, playerZ = 0;
    int width = 0, height = 0;     // size of the map area and of the back buffer, in pixels
    unsigned char *bits = nullptr; // back buffer: height rows of width pixels, 4 bytes each
};

// Height of the map area for a client area of the given height; never negative.
int MapAreaHeight(int clientHeight);

// Where the depth slider and its label stand in a client area of the given width.
ViewRect DepthSliderRect(int clientWidth);
ViewRect DepthLabelRect(int clientWidth);

// Exchanges bytes 0 and 2 of every 4-byte pixel, turning R, G, B, A into B, G, R, A.
void SwapRedBlue(unsigned char *bits, size_t byteCount);

// Renders the current view into view.bits in the byte order R, G, B, A: the world through
// DrawMap once one is open, an opaque white map before. progress receives DrawMap's calls.
void DrawView(const MapView &view, int (*progress)(float));

// Number of bytes in the back buffer of a view.
size_t BackBufferBytes(const MapView &view);

#endif
