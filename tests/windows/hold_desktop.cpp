// Holds a window on the desktop until it is ended. Wine starts its desktop process for the
// first program that opens a window, and that process inherits the program's output
// handles: a test that started it would seem to run until the desktop process leaves,
// seconds after the test. Run first, in the background, this program starts it instead.
#include <windows.h>

int main()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"hold_desktop", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
