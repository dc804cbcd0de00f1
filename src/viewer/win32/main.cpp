// The native viewer's entry point: one main window and the message loop. A world folder (or
// its level.dat) given on the command line opens at start.
#include "main_window.h"
#include "wide_text.h"

#include <windows.h>

#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    if (!RegisterMainWindowClass(instance))
        return 0;
    HWND window = CreateMainWindow(instance);
    if (window == nullptr)
        return 0;
    RestoreSettings(window, SETTINGS_KEY_PATH);
    ShowWindow(window, show);
    UpdateWindow(window);
    int argc = 0;
    if (LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        if (argc > 1)
            OpenWorldInWindow(window, Utf8Text(argv[argc - 1]));
        LocalFree(argv);
    }
    return RunMessageLoop(instance);
}
