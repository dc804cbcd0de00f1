/*
 * Turns input events into changes of the view's centre, zoom and depth, and names the block under
 * a pixel. The caller owns both MapView and NavState; NavState carries what must last between
 * events, namely the pan bits that KeyDown sets and KeyUp clears, and the last drag position.
 * Nothing here draws.
 */
#include "navigation.h"

#include "keys.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <algorithm>
#include <cstdio>

namespace
{

// The pan bit a key stands for, or 0.
int PanBit(int key)
{
    switch (key) {
    case KEY_UP:
    case 'W':
        return PAN_UP;
    case KEY_DOWN:
    case 'S':
        return PAN_DOWN;
    case KEY_LEFT:
    case 'A':
        return PAN_LEFT;
    case KEY_RIGHT:
    case 'D':
        return PAN_RIGHT;
    default:
        return 0;
    }
}

} // namespace

double ZoomIn(double zoom)
{
    // The step stops at 1 so that the two scales meet there: 0.5 gives 1, 0.75 also gives 1 rather
    // than 1.5, and 1 gives 1.5.
    if (zoom < 1.0)
        return zoom * 2.0 > 1.0 ? 1.0 : zoom * 2.0;
    return zoom + ZOOM_STEP > ZOOM_MAX ? ZOOM_MAX : zoom + ZOOM_STEP;
}

double ZoomOut(double zoom)
{
    // The mirror of ZoomIn: 1.3 stops at 1 rather than 0.8, and 1 itself goes on to 0.5.
    if (zoom > 1.0)
        return zoom - ZOOM_STEP < 1.0 ? 1.0 : zoom - ZOOM_STEP;
    return zoom * 0.5 < ZOOM_MIN ? ZOOM_MIN : zoom * 0.5;
}

bool KeyDown(MapView &view, NavState &nav, int key, bool ctrlDown)
{
    if (!view.loaded || ctrlDown)
        return false;
    switch (key) {
    case KEY_PAGE_UP:
    case 'E':
        view.zoom = ZoomIn(view.zoom);
        break;
    case KEY_PAGE_DOWN:
    case 'Q':
        view.zoom = ZoomOut(view.zoom);
        break;
    case KEY_HOME:
        view.zoom = ZOOM_MAX;
        break;
    case KEY_END:
        view.zoom = 1.0;
        break;
    default:
        if (int bit = PanBit(key)) {
            nav.panKeys |= bit;
            break;
        }
        // An unrelated key drops every held direction, even one whose key is still down; it pans
        // again on its next KeyDown.
        nav.panKeys = 0;
        return false;
    }
    // Every direction held pans at once, so two pan keys pan diagonally and a zoom key
    // pressed while a pan key is held also pans.
    if (nav.panKeys != 0) {
        // Dividing by the zoom keeps the step at 10 screen pixels: 5 blocks at zoom 2, 20 at zoom
        // 0.5. A zoom key has already changed the zoom by now, so the new value counts.
        double step = PAN_STEP_PIXELS / view.zoom;
        if (nav.panKeys & PAN_UP)
            view.centerZ -= step;
        if (nav.panKeys & PAN_DOWN)
            view.centerZ += step;
        if (nav.panKeys & PAN_LEFT)
            view.centerX -= step;
        if (nav.panKeys & PAN_RIGHT)
            view.centerX += step;
    }
    return true;
}

void KeyUp(NavState &nav, int key)
{
    // For a key that does not pan, the mask is all ones and nothing changes.
    nav.panKeys &= ~PanBit(key);
}

void StartDrag(NavState &nav, int x, int y)
{
    nav.dragging = 1;
    nav.dragX = x;
    nav.dragY = y;
}

void EndDrag(NavState &nav)
{
    nav.dragging = 0;
}

void DragTo(MapView &view, NavState &nav, int x, int y)
{
    int dx = x - nav.dragX;
    int dy = y - nav.dragY;
    // Moving the reference point makes each call apply only the movement since the last one.
    nav.dragX = x;
    nav.dragY = y;
    // The centre moves against the pointer so that the map moves with it: 20 pixels to the right
    // at zoom 2 take centerX down by 10.
    view.centerZ -= dy / view.zoom;
    view.centerX -= dx / view.zoom;
}

bool TurnWheel(MapView &view, int delta)
{
    if (!view.loaded)
        return false;
    // At exactly 1 the direction decides: forward adds to the zoom, backward falls through to the
    // halving below.
    if (view.zoom > 1.0 || (view.zoom == 1.0 && delta > 0)) {
        // A part of a notch counts in proportion here, so a delta of 60 adds 0.5.
        view.zoom += delta / double(WHEEL_DELTA);
        if (view.zoom < 1.0)
            view.zoom = 1.0;
        else if (view.zoom > ZOOM_MAX)
            view.zoom = ZOOM_MAX;
    } else if (delta != 0) {
        // Only the sign of delta matters on this scale.
        view.zoom = delta > 0 ? ZoomIn(view.zoom) : ZoomOut(view.zoom);
    }
    return true;
}

std::string SetDepthFromSlider(MapView &view, int position)
{
    // The slider counts downward from the top: with heights -64 to 319, position 100 gives depth
    // 219.
    view.depth = std::clamp(view.top - position, view.bottom, view.top);
    return std::to_string(view.depth);
}

int DepthSliderEnd(const MapView &view)
{
    return view.top - view.bottom;
}

int DepthSliderPosition(const MapView &view)
{
    return std::clamp(view.top - view.depth, 0, DepthSliderEnd(view));
}

void TakeWorldHeights(MapView &view)
{
    GvWorldFormat format;
    // Kept before top is overwritten, since the test on the depth below needs the old value.
    const int oldTop = view.top;
    if (GvGetWorldFormat(view.worldPath, view.flags, &format) != GV_FORMAT_NONE &&
        format.minY <= format.maxY) {
        view.bottom = format.minY;
        view.top = format.maxY;
    } else {
        view.bottom = 0;
        view.top = 255;
    }
    // With the top going from 255 to 319, a depth of 255 becomes 319, while a depth of 60 stays
    // 60.
    view.depth = view.depth >= oldTop ? view.top : std::clamp(view.depth, view.bottom, view.top);
}

BlockUnder IdentifyBlock(const MapView &view, int px, int py)
{
    BlockUnder under;
    // Outside the map the library writes no coordinates, so there is nothing true to show.
    if (px < 0 || py < 0 || px >= view.width || py >= view.height)
        return under;
    const char *biome = "";
    const char *name = IDBlock(px, py, view.centerX, view.centerZ, view.width, view.height,
                               view.zoom, &under.x, &under.z, &biome);
    under.inside = true;
    // A std::string must not be built from a null pointer, so null becomes empty text.
    under.biome = biome ? biome : "";
    under.block = name ? name : "";
    return under;
}

std::string ReadoutText(const BlockUnder &under)
{
    if (!under.inside)
        return std::string();
    // Two ints of eleven characters each need 29 bytes with the fixed text and the NUL.
    char coordinates[40];
    std::snprintf(coordinates, sizeof coordinates, "X:%d Z:%d ", under.x, under.z);
    return coordinates + under.biome + " - " + under.block;
}

std::string ReadoutText(const MapView &view, int px, int py)
{
    return ReadoutText(IdentifyBlock(view, px, py));
}
