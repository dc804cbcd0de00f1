// The native viewer's one top-level window: the menu bar over a client area that holds the
// depth slider and its label, the map and the status bar with the progress bar. The viewer
// core keeps the view state and decides what each input and command does; the window passes
// them on, carries out the effects and paints the back buffer that each change of view
// renders into.
#ifndef GELVANE_WIN32_MAIN_WINDOW_H
#define GELVANE_WIN32_MAIN_WINDOW_H

#include "viewer.h"

#include <windows.h>

#include <string>

// Outer size of the main window when it is created.
constexpr int MAIN_WINDOW_WIDTH = 500;
constexpr int MAIN_WINDOW_HEIGHT = 450;

// Asks the user for a world's level.dat or its folder; writes the path as UTF-8 and returns
// true, or returns false when the user cancels.
using WorldPicker = bool (*)(HWND owner, std::string *path);

// Registers the class of the main window, named by string resource IDR_MAIN.
bool RegisterMainWindowClass(HINSTANCE instance);

// Creates the main window of the registered class, not yet shown; null on failure.
HWND CreateMainWindow(HINSTANCE instance);

// Offers message to the accelerators as the message loop does, with the message's own target
// window: while the depth slider has the focus they reach the slider, which ignores them.
// True when the message became a command.
bool TranslateAccelerators(HACCEL accelerators, MSG &message);

// Runs the message loop with the accelerators of resource IDR_MAIN until the quit message;
// returns its exit code.
int RunMessageLoop(HINSTANCE instance);

// The view core of a main window.
const Viewer &MainWindowViewer(HWND window);

// Replaces the open dialog of a main window, or its folder dialog (the tests answer them
// themselves).
void SetWorldPicker(HWND window, WorldPicker picker);
void SetFolderPicker(HWND window, WorldPicker picker);

// Replaces the save dialog of Export View as PNG; the picker writes the PNG file's path.
void SetSavePicker(HWND window, WorldPicker picker);

// Reads the view options and recent worlds kept from the last run from the store key at
// keyPath (text that must outlive the window) and, from then on, keeps them there when the
// window closes.
void RestoreSettings(HWND window, const char *keyPath);

// The store key of the settings that the viewer keeps for the user.
extern const char *const SETTINGS_KEY_PATH;

// Opens the world in folder (or the folder of a level.dat), given as UTF-8, as the Open
// World items and the open dialog do.
void OpenWorldInWindow(HWND window, const std::string &folder);

#endif
