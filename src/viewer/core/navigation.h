// Panning, zooming, dragging, the depth slider and the readout of the block under the pointer.
// Each function changes the view as one input event asks and says whether a frame is due.
#ifndef GELVANE_VIEWER_NAVIGATION_H
#define GELVANE_VIEWER_NAVIGATION_H

#include "map_view.h"

#include <string>

constexpr double ZOOM_MIN = 0.0625; // one pixel per chunk: a whole world on one screen
constexpr double ZOOM_MAX = 10.0;
constexpr double ZOOM_STEP = 0.5;   // zoom change per zoom key press from 1 upward
constexpr int PAN_STEP_PIXELS = 10; // screen pixels per pan step
constexpr int WHEEL_DELTA = 120;    // wheel delta of one notch, worth a zoom of 1.0 from 1 up

// Bits of NavState::panKeys, one per pan direction held down.
enum : int { PAN_UP = 0x1, PAN_DOWN = 0x2, PAN_LEFT = 0x4, PAN_RIGHT = 0x8 };

// Input state beside the view: the pan keys held and the drag in progress.
struct NavState {
    int panKeys = 0;
    int dragging = 0;
    int dragX = 0, dragY = 0; // pointer position at the start of the drag or at its last step
};

// The zoom one step in or out from zoom: steps of ZOOM_STEP from 1 up to ZOOM_MAX, and
// below 1 halves and doubles down to ZOOM_MIN, so that every zoom under 1 draws whole
// pixels per chunk.
double ZoomIn(double zoom);
double ZoomOut(double zoom);

// A key went down (a KEY_ code). With no world open, or with Ctrl held, nothing happens.
// Zoom keys change the zoom, pan keys set their bit, and every bit set then pans the centre
// by one step; any other key clears the pan bits. Returns true when a frame is due.
bool KeyDown(MapView &view, NavState &nav, int key, bool ctrlDown);

// A key came up: clears the pan bit of a pan key, whatever else is going on.
void KeyUp(NavState &nav, int key);

// The left button went down or up at map position (x, y), in back-buffer pixels.
void StartDrag(NavState &nav, int x, int y);
void EndDrag(NavState &nav);

// The pointer moved to (x, y) during a drag: the centre follows the pointer.
void DragTo(MapView &view, NavState &nav, int x, int y);

// The wheel turned by delta (WHEEL_DELTA per notch, positive forward): from 1 up the zoom
// changes by one per notch within ZOOM_MAX and stops at 1 on the way down; at 1 and below
// each turn halves or doubles it. Returns true when a frame is due, whenever a world is open.
bool TurnWheel(MapView &view, int delta);

// The depth slider stands at position (0 at the top, DepthSliderEnd at the bottom): sets the
// depth it stands for and returns the depth label's text.
std::string SetDepthFromSlider(MapView &view, int position);

// The depth slider's last position, and the one the view's depth puts it at.
int DepthSliderEnd(const MapView &view);
int DepthSliderPosition(const MapView &view);

// Takes the heights of the dimension shown from the library (0 to 255 where it has no
// region file): a depth at or above the old top moves to the new top, so that a view that
// showed everything still does; any other stays within the new heights.
void TakeWorldHeights(MapView &view);

// The block under back-buffer pixel (px, py), as the library names it from its cached chunks.
struct BlockUnder {
    bool inside = false; // false for a pixel outside the map area: nothing else is set
    int x = 0, z = 0;    // world block coordinates of the column
    std::string biome, block;
};
BlockUnder IdentifyBlock(const MapView &view, int px, int py);

// The status bar readout of a block: "X:%d Z:%d biome - block", or empty outside the map.
std::string ReadoutText(const BlockUnder &under);
std::string ReadoutText(const MapView &view, int px, int py);

#endif
