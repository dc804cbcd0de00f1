// Sets up the running viewer's window for a screenshot, from outside as the user would work
// it: waits for the window of the viewer started on WORLD, moves and sizes it, hides the
// marks, zooms in with Page Up, sets the depth with the slider and turns on lighting. Then it
// draws the same view through gelvane.dll into OUT (R, G, B, A per pixel, rows from the top)
// and prints where the map area lies on the screen as "x y width height". With "close" it
// closes the window.
//
// Usage: screenshot_view WORLD OUT | screenshot_view close
#include "gelvane.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The numbers of the viewer's commands and controls that this program sends to.
constexpr int IDM_LIGHTING = 510;
constexpr int IDM_SHOW_MARKERS = 521;
constexpr int IDM_CLOSE = 501;
constexpr int IDC_DEPTH_SLIDER = 1001;
constexpr int MAP_TOP = 30;
constexpr int MAP_BOTTOM_ALLOWANCE = 23;

constexpr double ZOOM = 1.5;   // one Page Up from the zoom a world opens at
constexpr int DEPTH = 100;     // slider position 255 - DEPTH
constexpr int WAIT_MS = 60000; // Wine may take its time to start the viewer

HWND FindViewer()
{
    for (int waited = 0; waited < WAIT_MS; waited += 100) {
        if (HWND window = FindWindowW(L"GELVANE", nullptr))
            return window;
        Sleep(100);
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "close") == 0) {
        HWND window = FindWindowW(L"GELVANE", nullptr);
        if (window)
            SendMessageW(window, WM_COMMAND, IDM_CLOSE, 0);
        return window ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshot_view WORLD OUT | screenshot_view close\n");
        return 2;
    }
    HWND window = FindViewer();
    if (!window) {
        std::fprintf(stderr, "the viewer's window did not appear\n");
        return 1;
    }
    SetWindowPos(window, HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    SendMessageW(window, WM_COMMAND, IDM_SHOW_MARKERS, 0);
    SendMessageW(window, WM_KEYDOWN, VK_PRIOR, 0);
    SendMessageW(window, WM_KEYUP, VK_PRIOR, 0);
    HWND slider = GetDlgItem(window, IDC_DEPTH_SLIDER);
    SendMessageW(slider, TBM_SETPOS, TRUE, 255 - DEPTH);
    SendMessageW(window, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider));
    SendMessageW(window, WM_COMMAND, IDM_LIGHTING, 0);

    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, MAP_TOP};
    ClientToScreen(window, &origin);
    const int width = client.right;
    const int height = client.bottom - MAP_TOP - MAP_BOTTOM_ALLOWANCE;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "the map area is empty\n");
        return 1;
    }

    int x = 0, y = 0, z = 0;
    GetSpawn(argv[1], &x, &y, &z);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    // The viewer starts with block variants and biome colours on; Lighting was switched on.
    const int flags = RF_BLOCK_VARIANTS | RF_BIOME_TINT | RF_LIGHTING;
    DrawMap(argv[1], x, z, DEPTH, width, height, ZOOM, pixels.data(), flags, nullptr);
    FILE *out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(pixels.data(), 1, pixels.size(), out) != pixels.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%ld %ld %d %d\n", long(origin.x), long(origin.y), width, height);
    return 0;
}
