/*
 * Works out the window's layout and fills the back buffer for a frame. BackBufferBytes decides
 * whether there is anything to draw: its zero, for a null buffer or an empty area, ends DrawView
 * before the library is called.
 */
#include "map_view.h"

#include "gelvane.h"

#include <algorithm>
#include <cstring>

int MapAreaHeight(int clientHeight)
{
    return std::max(0, clientHeight - STATUS_BAR_ALLOWANCE - MAP_TOP);
}

ViewRect DepthSliderRect(int clientWidth)
{
    return ViewRect{10, 0, std::max(0, clientWidth - 50), 30};
}

ViewRect DepthLabelRect(int clientWidth)
{
    return ViewRect{clientWidth - 40, 5, 30, 20};
}

void SwapRedBlue(unsigned char *bits, size_t byteCount)
{
    // A last group of fewer than four bytes is left untouched.
    for (size_t offset = 0; offset + 3 < byteCount; offset += 4)
        std::swap(bits[offset], bits[offset + 2]);
}

size_t BackBufferBytes(const MapView &view)
{
    if (view.bits == nullptr || view.width <= 0 || view.height <= 0)
        return 0;
    // Widening before multiplying keeps the product out of int, which 4 x width x height could
    // overflow.
    return size_t(view.width) * size_t(view.height) * 4;
}

void DrawView(const MapView &view, int (*progress)(float))
{
    // An empty map area has no pixels to fill, so no chunk is worth loading for it.
    size_t byteCount = BackBufferBytes(view);
    if (byteCount == 0)
        return;
    if (view.loaded)
        DrawMap(view.worldPath, view.centerX, view.centerZ, view.depth, view.width, view.height,
                view.zoom, view.bits, view.flags, progress);
    else
        std::memset(view.bits, 0xFF, byteCount);
}
