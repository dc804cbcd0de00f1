/*
 * Connects a native Win32 window to the viewer core: input and commands go in, and FX_ bits come
 * back that say what the window must update. A MainWindow holds the state from WM_NCCREATE to
 * WM_NCDESTROY and is found through the window's user data. Drawing takes two steps: RedrawMap has
 * the core render into a DIB section through view.bits, and Paint copies that to the screen and
 * adds the markers. WM_SIZE replaces the buffer and lays out the controls again. The class must be
 * registered before a window is created.
 */
#include "main_window.h"

#include "map_view.h"
#include "progress_bar.h"
#include "resource_ids.h"
#include "scheme_dialogs.h"
#include "scheme_menu.h"
#include "scheme_store.h"
#include "text_prompt.h"
#include "view_commands.h"
#include "view_export.h"
#include "wide_text.h"
#include "world_list.h"

#include "find_block.h"
#include "menu_table.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <windowsx.h>

#include <cstring>
#include <iterator>

namespace
{

// Right edges of the readout, progress and message parts; -1 stretches the last one to the end of
// the bar.
const int STATUS_PARTS[] = {STATUS_PART0_RIGHT, STATUS_PART1_RIGHT, -1};
constexpr int STATUS_READOUT = 0;
constexpr int STATUS_MESSAGE = 2;
// Size in UTF-16 units of the buffer for resource strings, closing NUL included; a longer string
// is cut.
constexpr int TITLE_UNITS = 100;

// What one main window holds beside the core: its controls and its back buffer.
struct MainWindow {
    Viewer viewer;
    HWND window = nullptr;
    HWND slider = nullptr;
    HWND label = nullptr;
    HWND statusBar = nullptr;
    HWND progress = nullptr;
    HBITMAP buffer = nullptr;       // the back buffer; viewer.view.bits points at its pixels
    HDC memory = nullptr;           // holds the back buffer selected; made on the first paint
    HGDIOBJ memoryBitmap = nullptr; // the bitmap the memory context came with
    // Handed out for WM_CTLCOLORSTATIC, so it has to live as long as the label.
    HBRUSH labelBrush = nullptr;
    WorldPicker picker = nullptr;
    WorldPicker folderPicker = nullptr;
    WorldPicker savePicker = nullptr;
    const char *settingsKey = nullptr; // where the settings are kept; null keeps none
};

// Gives null before WM_NCCREATE and after WM_NCDESTROY. The functions at the end that take a
// window use the result directly, so they need a live window of this class.
MainWindow *StateOf(HWND window)
{
    return reinterpret_cast<MainWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The progress bar that the running DrawMap call moves and the position it shows; set by
// RedrawMap for the length of the call, null otherwise.
HWND drawProgress = nullptr;
int drawPosition = 0;

// DrawMap's progress callback. The window handles no messages until DrawMap returns, so the
// bar is painted at once, but only when its position changed. Returns its previous position.
int UpdateProgress(float fraction)
{
    if (drawProgress == nullptr)
        return 0;
    const int previous = drawPosition;
    if (MoveProgress(&drawPosition, fraction)) {
        SendMessageW(drawProgress, PBM_SETPOS, WPARAM(drawPosition), 0);
        UpdateWindow(drawProgress);
    }
    return previous;
}

void SetStatusText(MainWindow &w, int part, const std::string &text)
{
    const std::wstring wide = WideText(text);
    SendMessageW(w.statusBar, SB_SETTEXTW, WPARAM(part), LPARAM(wide.c_str()));
}

bool PickLevelFile(HWND owner, std::string *path)
{
    // The dialog reads this buffer as the initial file name, so it must start out empty.
    wchar_t file[MAX_PATH] = {};
    std::wstring folder = WideText(SavesFolder());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The list holds pairs of a name and a pattern and ends with two NULs; the second is the
    // literal's own.
    dialog.lpstrFilter = L"Minecraft World\0level.dat\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&dialog))
        return false;
    *path = Utf8Text(file);
    return true;
}

bool PickPngFile(HWND owner, std::string *path)
{
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"PNG picture\0*.png\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = L"Export as PNG";
    // Completes a name typed without an extension, so "map" becomes "map.png".
    dialog.lpstrDefExt = L"png";
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&dialog))
        return false;
    *path = Utf8Text(file);
    return true;
}

bool PickFolder(HWND owner, std::string *path)
{
    // The dialog of the new style needs COM on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BROWSEINFOW browse = {};
    browse.hwndOwner = owner;
    browse.lpszTitle = L"Open Folder";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    LPITEMIDLIST folder = SHBrowseForFolderW(&browse);
    wchar_t chosen[MAX_PATH] = {};
    // This fails for a chosen item that has no path in the file system, and path is then left as
    // it was.
    const bool named = folder != nullptr && SHGetPathFromIDListW(folder, chosen);
    // The shell allocated the item list and leaves freeing it to the caller; after a cancel it is
    // null, which CoTaskMemFree accepts.
    CoTaskMemFree(folder);
    // Each successful CoInitializeEx needs its CoUninitialize, also when COM was already running
    // on the thread (S_FALSE). A failed call, as on a thread of the other threading model, must
    // not be balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
    if (named)
        *path = Utf8Text(chosen);
    return named;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // TRUE lets the system give the focus to the dialog's first control.
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The place of the Recent Worlds submenu in the File popup, the first popup of the bar.
constexpr int RECENT_WORLDS_POSITION = 1;

// A menu text that shows text as it is: an ampersand would mark the next letter instead.
std::wstring MenuText(const std::string &text)
{
    std::wstring shown;
    for (wchar_t c : WideText(text)) {
        // A world called "Rock & Ore" is passed to the menu as "Rock && Ore".
        if (c == L'&')
            shown += L'&';
        shown += c;
    }
    return shown;
}

// Fills Recent Worlds with the worlds opened last, newest first; empty, it cannot be opened.
void SyncRecentWorlds(MainWindow &w)
{
    HMENU file = GetSubMenu(GetMenu(w.window), 0);
    // The submenu is found by its place, so moving it within the File popup means changing
    // RECENT_WORLDS_POSITION as well.
    HMENU recent = GetSubMenu(file, RECENT_WORLDS_POSITION);
    // Deleting moves the later items down, so position 0 is deleted until the submenu is empty.
    while (GetMenuItemCount(recent) > 0)
        DeleteMenu(recent, 0, MF_BYPOSITION);
    const std::vector<std::string> &paths = w.viewer.recent;
    // The command's offset is the path's index in viewer.recent, so the item for paths[2] is
    // IDM_RECENT_WORLD + 2. Paths past IDM_LAST_RECENT get no item, as their numbers would fall
    // outside the range.
    for (size_t i = 0; i < paths.size() && IDM_RECENT_WORLD + int(i) <= IDM_LAST_RECENT; ++i)
        AppendMenuW(recent, MF_STRING, UINT_PTR(IDM_RECENT_WORLD + int(i)),
                    MenuText(ReadableName(BaseName(paths[i]))).c_str());
    EnableMenuItem(file, RECENT_WORLDS_POSITION,
                   MF_BYPOSITION | (paths.empty() ? MF_GRAYED : MF_ENABLED));
}

// Reads the check marks and enabled states of the core's commands into the menu bar, and
// the recent worlds into their submenu.
void SyncMenu(MainWindow &w)
{
    HMENU menuBar = GetMenu(w.window);
    for (const MenuPopup &popup : MenuBarTable())
        for (const MenuItem &item : popup.items) {
            // An entry without a text or a positive command number has no state to ask the core
            // for.
            if (item.text == nullptr || item.command <= 0)
                continue;
            const UINT id = UINT(item.command);
            if (item.checkable)
                CheckMenuItem(menuBar, id,
                              MF_BYCOMMAND |
                                  (CommandChecked(w.viewer, item.command) ? MF_CHECKED : 0));
            EnableMenuItem(menuBar, id,
                           MF_BYCOMMAND |
                               (CommandEnabled(w.viewer, item.command) ? MF_ENABLED : MF_GRAYED));
        }
    SyncRecentWorlds(w);
}

void BuildWorldMenu(MainWindow &w)
{
    HMENU menuBar = GetMenu(w.window);
    w.viewer.worlds = ListWorlds(SavesFolder());
    for (size_t i = 0; i < w.viewer.worlds.size(); ++i) {
        std::wstring name = WideText(w.viewer.worlds[i].name);
        MENUITEMINFOW item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
        item.fType = MFT_STRING;
        // The number after IDM_CUSTOM_WORLD belongs to worlds[0]; IDM_CUSTOM_WORLD itself stays
        // with the item that opens the picker.
        item.wID = UINT(IDM_CUSTOM_WORLD + 1 + int(i));
        item.dwTypeData = name.data();
        item.cch = UINT(name.size());
        // Each world goes directly before the IDM_CUSTOM_WORLD item, hence after the one inserted
        // before it, which keeps the order of the list.
        InsertMenuItemW(menuBar, IDM_CUSTOM_WORLD, FALSE, &item);
    }
}

// Changes the back buffer, the progress bar and the status text; the map on screen stays until the
// next paint, which RefreshMap forces.
void RedrawMap(MainWindow &w)
{
    drawProgress = w.progress;
    // Starting from the position the bar really has lets UpdateProgress tell whether a fraction
    // moves it.
    drawPosition = int(SendMessageW(w.progress, PBM_GETPOS, 0, 0));
    const int effects = RedrawFrame(w.viewer, UpdateProgress);
    drawProgress = nullptr;
    SendMessageW(w.progress, PBM_SETPOS, 0, 0);
    if (effects & FX_STATUS)
        SetStatusText(w, STATUS_MESSAGE, w.viewer.status);
}

void RefreshMap(MainWindow &w, bool erase)
{
    RedrawMap(w);
    // The whole client area becomes invalid either way; erase decides whether EraseBackground runs
    // before the paint.
    InvalidateRect(w.window, nullptr, erase);
    // Painting now, without waiting for the message queue to run empty, keeps the map moving
    // during a drag or key repeat.
    UpdateWindow(w.window);
}

// The order counts: colours are selected before the frame that uses them is rendered, and the menu
// is read after the other effects are done.
void Apply(MainWindow &w, int effects)
{
    if (effects & FX_OPENED) {
        EnableWindow(w.slider, TRUE);
        EnableWindow(w.label, TRUE);
    }
    if (effects & FX_STATUS)
        SetStatusText(w, STATUS_MESSAGE, w.viewer.status);
    // The colours of the checked Colors item come back; the frame follows below.
    if (effects & FX_COLORS)
        SelectColorScheme(GetMenu(w.window), CheckedColorsCommand(GetMenu(w.window)));
    if (effects & FX_FRAME)
        RefreshMap(w, (effects & FX_ERASE) != 0);
    if (effects & FX_MENU)
        SyncMenu(w);
}

// Replaces the back buffer by a top-down 32-bit DIB section of the map area's size; a map
// area without pixels gets none.
void MakeBackBuffer(MainWindow &w, int width, int height)
{
    MapView &view = w.viewer.view;
    HBITMAP old = w.buffer;
    w.buffer = nullptr;
    // Cleared first, so that the core holds no pointer to the old pixels if no new bitmap is made.
    view.bits = nullptr;
    view.width = width;
    view.height = height;
    if (width > 0 && height > 0) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // The minus sign is what puts row 0 at the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        w.buffer = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        view.bits = w.buffer ? static_cast<unsigned char *>(bits) : nullptr;
    }
    // GDI does not delete a bitmap that is selected into a context, so the old one has to be
    // swapped out before DeleteObject.
    if (w.memory)
        SelectObject(w.memory, w.buffer ? HGDIOBJ(w.buffer) : w.memoryBitmap);
    if (old)
        DeleteObject(old);
}

void LayoutTopControls(MainWindow &w)
{
    RECT client;
    GetClientRect(w.window, &client);
    const ViewRect s = DepthSliderRect(client.right);
    const ViewRect l = DepthLabelRect(client.right);
    // SWP_NOMOVE ignores the zeros: the slider keeps its corner and changes its size, while the
    // label is also moved and raised above it.
    SetWindowPos(w.slider, nullptr, 0, 0, s.width, s.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w.label, HWND_TOP, l.x, l.y, l.width, l.height, SWP_NOACTIVATE);
}

void PlaceProgressBar(MainWindow &w)
{
    RECT part;
    // Part 1 is the middle one. The progress bar is a child of the status bar, so the rectangle
    // needs no conversion.
    SendMessageW(w.statusBar, SB_GETRECT, 1, LPARAM(&part));
    MoveWindow(w.progress, part.left, part.top, part.right - part.left, part.bottom - part.top,
               TRUE);
}

void Resized(MainWindow &w)
{
    // The status bar works out its own place from its parent on WM_SIZE, whatever the parameters.
    // It goes first because PlaceProgressBar reads the rectangle of one of its parts.
    SendMessageW(w.statusBar, WM_SIZE, 0, 0);
    PlaceProgressBar(w);
    LayoutTopControls(w);
    RECT client;
    GetClientRect(w.window, &client);
    MakeBackBuffer(w, client.right, MapAreaHeight(client.bottom));
    RedrawMap(w);
}

void PaintMarkers(MainWindow &w, HDC dc)
{
    const std::vector<MarkerSpot> spots = VisibleMarkers(w.viewer);
    if (spots.empty())
        return;
    // One RestoreDC at the end then undoes the clipping, font and colours together.
    const int saved = SaveDC(dc);
    // Keeps a marker near the map's edge from painting over the controls above or the status bar
    // below.
    IntersectClipRect(dc, 0, MAP_TOP, w.viewer.view.width, MAP_TOP + w.viewer.view.height);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    for (const MarkerSpot &spot : spots) {
        const COLORREF fill = spot.kind == MARKER_SPAWN    ? RGB(255, 215, 0)
                              : spot.kind == MARKER_PLAYER ? RGB(0, 200, 255)
                                                           : RGB(255, 90, 200);
        HBRUSH brush = CreateSolidBrush(fill);
        HGDIOBJ previous = SelectObject(dc, brush);
        const int x = spot.x;
        const int y = MAP_TOP + spot.y;
        // Ellipse leaves out its right and bottom bounds, so x - 5 to x + 6 spans 11 pixels with x
        // in the middle.
        Ellipse(dc, x - 5, y - 5, x + 6, y + 6);
        // The brush must be out of the context before it can be deleted.
        SelectObject(dc, previous);
        DeleteObject(brush);
        const std::wstring label = WideText(spot.label);
        SIZE size;
        GetTextExtentPoint32W(dc, label.c_str(), int(label.size()), &size);
        // Half the text height is taken off, so a label 16 pixels high starts 8 above the marker's
        // centre.
        TextOutW(dc, x + 9, y - size.cy / 2, label.c_str(), int(label.size()));
    }
    RestoreDC(dc, saved);
}

void Paint(MainWindow &w)
{
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even without a buffer: they mark the area as painted, and
    // without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(w.window, &paint);
    // The context is made once and kept; from then on MakeBackBuffer selects each new bitmap into
    // it.
    if (w.memory == nullptr) {
        w.memory = CreateCompatibleDC(dc);
        w.memoryBitmap = w.buffer ? SelectObject(w.memory, w.buffer) : nullptr;
    }
    if (w.buffer) {
        BitBlt(dc, 0, MAP_TOP, w.viewer.view.width, w.viewer.view.height, w.memory, 0, 0, SRCCOPY);
        PaintMarkers(w, dc);
    }
    EndPaint(w.window, &paint);
}

// Only the strip above the map and what the map leaves below it are erased: the map is
// covered by the next paint, so a redraw never flashes the background colour.
void EraseBackground(MainWindow &w, HDC dc)
{
    RECT client;
    GetClientRect(w.window, &client);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    RECT strip = {0, 0, client.right, MAP_TOP};
    FillRect(dc, &strip, brush);
    // Starts right under the map: with a map 400 pixels high, at MAP_TOP + 400.
    RECT below = {0, MAP_TOP + w.viewer.view.height, client.right, client.bottom};
    FillRect(dc, &below, brush);
    DeleteObject(brush);
}

void CopyCoordinates(MainWindow &w)
{
    const std::wstring text = WideText(CoordinatesText(w.viewer));
    if (text.empty() || !OpenClipboard(w.window))
        return;
    EmptyClipboard();
    // CF_UNICODETEXT needs the closing NUL, so a text of 7 units takes 8 * 2 = 16 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once accepted, the memory belongs to the clipboard and must not be freed here; after a
        // refusal it is still ours.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void AskGoTo(MainWindow &w)
{
    std::string text;
    // The field starts with the same text that CopyCoordinates copies, so an entry can be edited
    // instead of typed anew.
    if (!PromptForText(w.window, "Go to", "Block coordinates x and z:", CoordinatesText(w.viewer),
                       &text))
        return;
    if (GoTo(w.viewer, text)) {
        RefreshMap(w, false);
        return;
    }
    w.viewer.status = "Not block coordinates: \"" + text + "\"";
    Apply(w, FX_STATUS);
}

void AskFindBlock(MainWindow &w)
{
    std::string text;
    if (!PromptForText(w.window, "Find Block", "Blocks to show, separated by commas:",
                       BlockNames(w.viewer.searched), &text))
        return;
    const BlockSearch search = ParseBlockSearch(text);
    // One unknown name refuses the whole search, even when other names were found, and the message
    // names the first unknown one. An entry that yields no block at all is refused too.
    if (!search.unknown.empty() || search.ids.empty()) {
        w.viewer.status =
            search.unknown.empty() ? "No block named" : "No block named " + search.unknown.front();
        Apply(w, FX_STATUS);
        return;
    }
    Apply(w, SetSearch(w.viewer, search.ids));
}

void ExportView(MainWindow &w)
{
    std::string path;
    if (!w.savePicker(w.window, &path))
        return;
    std::string error;
    // A failure takes the same way as a success: the text from ExportViewPng appears in the status
    // bar in place of the path.
    w.viewer.status = ExportViewPng(w.viewer.view, path, &error) ? "Saved " + path : error;
    Apply(w, FX_STATUS);
}

void OnColorsCommand(MainWindow &w, int command)
{
    HMENU menuBar = GetMenu(w.window);
    // A scheme's colours replace those of a search, which then ends.
    if (!w.viewer.searched.empty()) {
        w.viewer.searched.clear();
        w.viewer.status.clear();
        SetStatusText(w, STATUS_MESSAGE, w.viewer.status);
    }
    if (command == IDM_COLOR_SCHEMES) {
        // The dialog may change the list of schemes, and an item number may then stand for another
        // scheme. The submenu is therefore rebuilt and Standard selected.
        RunSchemesDialog(w.window);
        RebuildSchemeMenu(menuBar);
        command = IDM_STANDARD;
    }
    SelectColorScheme(menuBar, command);
    RefreshMap(w, true);
    SyncMenu(w);
}

void OpenWithPicker(MainWindow &w, WorldPicker picker)
{
    std::string path;
    if (picker(w.window, &path))
        Apply(w, OpenWorldFolder(w.viewer, path));
    SyncMenu(w);
}

// Carries out a menu or accelerator command; false for a command that is not the viewer's.
bool RunCommand(MainWindow &w, int command)
{
    if (command >= IDM_STANDARD && command <= IDM_LAST_SCHEME) {
        OnColorsCommand(w, command);
        return true;
    }
    // FX_SHELL marks a command that the core leaves to the window; any other result is carried out
    // by Apply alone.
    const int effects = RunViewCommand(w.viewer, command);
    if (!(effects & FX_SHELL)) {
        Apply(w, effects);
        return true;
    }
    switch (command) {
    case IDM_CUSTOM_WORLD:
    case IDM_OPEN:
        OpenWithPicker(w, w.picker);
        return true;
    case IDM_OPEN_FOLDER:
        OpenWithPicker(w, w.folderPicker);
        return true;
    case IDM_ABOUT:
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), w.window,
                        AboutDialogProc, 0);
        SyncMenu(w);
        return true;
    case IDM_CLOSE:
        // DestroyWindow handles WM_DESTROY and WM_NCDESTROY before it returns, which deletes the
        // state behind w. Nothing may touch w after this call.
        DestroyWindow(w.window);
        return true;
    case IDM_COLOR_SCHEMES:
        OnColorsCommand(w, command);
        return true;
    case IDM_COPY_COORDINATES:
        CopyCoordinates(w);
        return true;
    case IDM_GO_TO:
        AskGoTo(w);
        return true;
    case IDM_EXPORT_VIEW:
        ExportView(w);
        return true;
    case IDM_FIND_BLOCK:
        AskFindBlock(w);
        return true;
    default:
        return false;
    }
}

// Runs inside CreateWindowExW, on WM_CREATE. The menus come first, then the controls, and the back
// buffer last, since its first rendering already moves the progress bar and may set the status
// text.
void Create(MainWindow &w)
{
    HMENU menuBar = GetMenu(w.window);
    SyncMenu(w);
    BuildWorldMenu(w);
    RebuildSchemeMenu(menuBar);
    CheckMenuItem(menuBar, IDM_STANDARD, MF_BYCOMMAND | MF_CHECKED);

    w.labelBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RECT client;
    GetClientRect(w.window, &client);
    HINSTANCE instance = GetModuleHandleW(nullptr);

    const ViewRect s = DepthSliderRect(client.right);
    w.slider = CreateWindowExW(0, TRACKBAR_CLASSW, L"Trackbar Control",
                               WS_CHILD | WS_VISIBLE | TBS_NOTICKS, s.x, s.y, s.width, s.height,
                               w.window, HMENU(IDC_DEPTH_SLIDER), instance, nullptr);
    // The range matches the depths 0 to 255, with position 0 standing for 255, the text the label
    // starts with.
    SendMessageW(w.slider, TBM_SETRANGE, TRUE, MAKELONG(0, 255));
    SendMessageW(w.slider, TBM_SETPAGESIZE, 0, 10);
    // The slider and its label stay disabled until Apply meets FX_OPENED.
    EnableWindow(w.slider, FALSE);

    const ViewRect l = DepthLabelRect(client.right);
    w.label =
        CreateWindowExW(0, L"STATIC", L"255", WS_CHILD | WS_VISIBLE | SS_RIGHT, l.x, l.y, l.width,
                        l.height, w.window, HMENU(IDC_DEPTH_LABEL), instance, nullptr);
    EnableWindow(w.label, FALSE);

    w.statusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, -100, -100,
                        10, 10, w.window, HMENU(IDC_STATUS_BAR), instance, nullptr);
    // The parts must exist before PlaceProgressBar asks for the rectangle of part 1.
    SendMessageW(w.statusBar, SB_SETPARTS, WPARAM(std::size(STATUS_PARTS)), LPARAM(STATUS_PARTS));
    w.progress = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 w.statusBar, HMENU(IDC_PROGRESS), instance, nullptr);
    PlaceProgressBar(w);
    SendMessageW(w.progress, PBM_SETPOS, 0, 0);

    MakeBackBuffer(w, client.right, MapAreaHeight(client.bottom));
    RedrawMap(w);
}

// The text of the setting called name in the store key context, empty when there is none.
std::string SettingOf(const char *name, void *context)
{
    char value[1024];
    uint32_t size = sizeof value;
    uint32_t type = STORE_NONE;
    // A value of another type is treated like a missing one.
    if (StoreQuery(static_cast<StoreKey *>(context), name, &type, value, &size) != STORE_OK ||
        type != STORE_BINARY)
        return std::string();
    // The length comes from size, so the value needs no closing NUL and may contain NULs.
    return std::string(value, size);
}

void SaveWindowSettings(const MainWindow &w)
{
    StoreKey *key = StoreOpen(w.settingsKey);
    // STORE_BINARY is the one type that SettingOf accepts when the settings are read back.
    for (const SavedSetting &s : SaveSettings(w.viewer))
        StoreSet(key, s.name, STORE_BINARY, s.value.data(), uint32_t(s.value.size()));
    StoreClose(key);
}

void Destroyed(MainWindow *w)
{
    // Putting the context's first bitmap back frees the buffer from it, so that both can be
    // deleted.
    if (w->memory) {
        SelectObject(w->memory, w->memoryBitmap);
        DeleteDC(w->memory);
    }
    if (w->buffer)
        DeleteObject(w->buffer);
    if (w->labelBrush)
        DeleteObject(w->labelBrush);
    delete w;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *state = new MainWindow;
        // The handle is stored here because WM_CREATE already needs it, before CreateWindowExW has
        // returned it.
        state->window = window;
        state->picker = PickLevelFile;
        state->folderPicker = PickFolder;
        state->savePicker = PickPngFile;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(state));
    }
    MainWindow *state = StateOf(window);
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE and find no state yet.
    if (state == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    MainWindow &w = *state;
    MapView &view = w.viewer.view;
    switch (message) {
    case WM_CREATE:
        Create(w);
        return 0;
    case WM_SIZE:
        Resized(w);
        return 0;
    case WM_SIZING:
        LayoutTopControls(w);
        return TRUE;
    case WM_PAINT:
        Paint(w);
        return 0;
    case WM_ERASEBKGND:
        EraseBackground(w, HDC(wParam));
        // A nonzero result tells the system that the background is done, so the class brush is not
        // used.
        return 1;
    case WM_CTLCOLORSTATIC:
        SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
        return LRESULT(w.labelBrush);
    case WM_KEYDOWN:
        // GetKeyState sets the top bit for a key that is down, which makes the result negative.
        if (KeyDown(view, w.viewer.nav, int(wParam), GetKeyState(VK_CONTROL) < 0))
            RefreshMap(w, false);
        return 0;
    case WM_KEYUP:
        KeyUp(w.viewer.nav, int(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        // Takes the focus back from the slider, so that the keys reach the map again.
        SetFocus(window);
        // With the mouse captured, moves and the button's release arrive even outside the window,
        // so a drag does not hang.
        SetCapture(window);
        StartDrag(w.viewer.nav, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        EndDrag(w.viewer.nav);
        ReleaseCapture();
        return 0;
    case WM_MOUSEMOVE: {
        if (!view.loaded)
            return 0;
        // The coordinates are signed: during a captured drag the pointer can be at -5, which
        // LOWORD would read as 65531.
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        if (w.viewer.nav.dragging) {
            DragTo(view, w.viewer.nav, x, y);
            RefreshMap(w, false);
            return 0;
        }
        const bool hadPointer = w.viewer.pointer.inside;
        // PointAt counts from the map's top row, so a pointer at MAP_TOP + 20 is in map row 20.
        SetStatusText(w, STATUS_READOUT, PointAt(w.viewer, x, y - MAP_TOP));
        // The menu is read again when the pointer enters or leaves the map, not on each move.
        if (hadPointer != w.viewer.pointer.inside)
            SyncMenu(w);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (TurnWheel(view, GET_WHEEL_DELTA_WPARAM(wParam)))
            RefreshMap(w, false);
        return 0;
    case WM_HSCROLL:
        if (HWND(lParam) == w.slider) {
            // The slider is asked for its position because wParam carries it just for the thumb
            // messages.
            const int position = int(SendMessageW(w.slider, TBM_GETPOS, 0, 0));
            SetWindowTextW(w.label, WideText(SetDepthFromSlider(view, position)).c_str());
            RefreshMap(w, false);
        }
        return 0;
    case WM_COMMAND:
        if (RunCommand(w, LOWORD(wParam)))
            return 0;
        break;
    case WM_DESTROY:
        // This is the last point where the state is sure to exist for saving. The key is null when
        // RestoreSettings was not called, and nothing is kept then.
        if (w.settingsKey)
            SaveWindowSettings(w);
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message finds null and goes to
        // DefWindowProcW.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Destroyed(state);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring ResourceText(HINSTANCE instance, UINT id)
{
    // Filled with zeros, so a string that cannot be loaded comes back empty.
    wchar_t text[TITLE_UNITS] = {};
    LoadStringW(instance, id, text, TITLE_UNITS);
    return text;
}

} // namespace

bool RegisterMainWindowClass(HINSTANCE instance)
{
    // CreateMainWindow finds the class by this same resource string, so the two must use one id.
    const std::wstring className = ResourceText(instance, IDR_MAIN);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // These styles invalidate the whole client area when its size changes, so Resized need only
    // render and WM_PAINT follows.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
    wc.hIconSm = HICON(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SMALL), IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                  LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_MAIN);
    wc.lpszClassName = className.c_str();
    return RegisterClassExW(&wc) != 0;
}

HWND CreateMainWindow(HINSTANCE instance)
{
    const std::wstring className = ResourceText(instance, IDR_MAIN);
    const std::wstring title = ResourceText(instance, IDS_TITLE);
    return CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr, nullptr,
                           instance, nullptr);
}

bool TranslateAccelerators(HACCEL accelerators, MSG &message)
{
    return TranslateAcceleratorW(message.hwnd, accelerators, &message) != 0;
}

int RunMessageLoop(HINSTANCE instance)
{
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_MAIN));
    MSG message;
    // The result is 0 for WM_QUIT and -1 for an error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A key used as an accelerator is not dispatched as well, or it would also reach the
        // window as a key press.
        if (TranslateAccelerators(accelerators, message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// The reference is good until the window is destroyed, which deletes the viewer.
const Viewer &MainWindowViewer(HWND window)
{
    return StateOf(window)->viewer;
}

// The picker replaces the standard dialog from the next open command on. It must not be null, as
// OpenWithPicker calls it without a test.
void SetWorldPicker(HWND window, WorldPicker picker)
{
    StateOf(window)->picker = picker;
}

void SetFolderPicker(HWND window, WorldPicker picker)
{
    StateOf(window)->folderPicker = picker;
}

void SetSavePicker(HWND window, WorldPicker picker)
{
    StateOf(window)->savePicker = picker;
}

const char *const SETTINGS_KEY_PATH = "Software\\Brontwell\\Gelvane\\Settings";

void RestoreSettings(HWND window, const char *keyPath)
{
    MainWindow &w = *StateOf(window);
    // The pointer is kept, not the text, so keyPath must stay valid until WM_DESTROY saves under
    // it.
    w.settingsKey = keyPath;
    StoreKey *key = StoreOpen(keyPath);
    LoadSettings(w.viewer, SettingOf, key);
    StoreClose(key);
    // TBM_SETPOS sends no WM_HSCROLL, so the label and the map are brought up to date here. A
    // depth of 200 puts the slider at 55.
    SendMessageW(w.slider, TBM_SETPOS, TRUE, 255 - w.viewer.view.depth);
    SetWindowTextW(w.label, std::to_wstring(w.viewer.view.depth).c_str());
    // wWinMain shows the window after this call, so filling the back buffer is enough.
    RedrawMap(w);
    SyncMenu(w);
}

void OpenWorldInWindow(HWND window, const std::string &folder)
{
    MainWindow &w = *StateOf(window);
    // Going through Apply enables the slider and renders the map just as the open commands do.
    Apply(w, OpenWorldFolder(w.viewer, folder));
}
