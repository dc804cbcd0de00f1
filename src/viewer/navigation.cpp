/*
 * Turns key, mouse and wheel input into changes of the view's centre, zoom and depth, and
 * describes the block under a map pixel. NavState carries what has to last between calls: the pan
 * keys held, which KeyDown sets and KeyUp clears, and the last drag position, which StartDrag must
 * set before DragTo is used. Nothing is drawn here; where a function returns a bool, true tells
 * the caller that the view needs rendering.
 */
#include "navigation.h"

#include "gelvane.h"

#include <Qt>

namespace
{

// The pan bit a key stands for, or 0.
int PanBit(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_W:
        return PAN_UP;
    case Qt::Key_Down:
    case Qt::Key_S:
        return PAN_DOWN;
    case Qt::Key_Left:
    case Qt::Key_A:
        return PAN_LEFT;
    case Qt::Key_Right:
    case Qt::Key_D:
        return PAN_RIGHT;
    default:
        return 0;
    }
}

} // namespace

bool KeyDown(MapView &view, NavState &nav, int key, bool ctrlDown)
{
    if (!view.loaded || ctrlDown)
        return false;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_E:
        view.zoom += ZOOM_STEP;
        if (view.zoom > ZOOM_MAX)
            view.zoom = ZOOM_MAX;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Q:
        view.zoom -= ZOOM_STEP;
        if (view.zoom < ZOOM_MIN)
            view.zoom = ZOOM_MIN;
        break;
    case Qt::Key_Home:
        view.zoom = ZOOM_MAX;
        break;
    case Qt::Key_End:
        view.zoom = ZOOM_MIN;
        break;
    default:
        if (int bit = PanBit(key)) {
            nav.panKeys |= bit;
            break;
        }
        // Any other key also forgets the directions held, so panning resumes when a pan key is
        // next pressed.
        nav.panKeys = 0;
        return false;
    }
    // Every direction held pans at once, so two pan keys pan diagonally and a zoom key
    // pressed while a pan key is held also pans.
    if (nav.panKeys != 0) {
        // Dividing by the zoom, already changed by a zoom key, keeps the step equally long on
        // screen: at zoom 4 the centre moves by PAN_STEP_PIXELS / 4 blocks.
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
    nav.dragX = x;
    nav.dragY = y;
    // The centre moves against the pointer so that the map follows it: 10 pixels to the right at
    // zoom 2 lowers centerX by 5.
    view.centerZ -= dy / view.zoom;
    view.centerX -= dx / view.zoom;
}

bool TurnWheel(MapView &view, int delta)
{
    if (!view.loaded)
        return false;
    // The division is in floating point, so a fine wheel's half notch counts as 0.5 instead of
    // being lost.
    view.zoom += delta / double(WHEEL_DELTA);
    if (view.zoom < ZOOM_MIN)
        view.zoom = ZOOM_MIN;
    else if (view.zoom > ZOOM_MAX)
        view.zoom = ZOOM_MAX;
    return true;
}

QString SetDepthFromSlider(MapView &view, int position)
{
    // The slider runs against the depth: position 0 is depth 255, position 55 is depth 200.
    view.depth = 255 - position;
    return QString::number(view.depth);
}

QString ReadoutText(const MapView &view, int px, int py)
{
    // Outside the map the library writes no coordinates, so there is nothing true to show.
    if (px < 0 || py < 0 || px >= view.width || py >= view.height)
        return QString();
    int blockX = 0;
    int blockZ = 0;
    const char *biome = "";
    const char *name = IDBlock(px, py, view.centerX, view.centerZ, view.width, view.height,
                               view.zoom, &blockX, &blockZ, &biome);
    return QStringLiteral("X:%1 Z:%2 %3 - %4")
        .arg(blockX)
        .arg(blockZ)
        .arg(QLatin1String(biome ? biome : ""), QLatin1String(name ? name : ""));
}
