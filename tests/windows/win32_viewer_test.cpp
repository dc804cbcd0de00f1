// The native viewer's window driven with messages as the system would send them: its
// resources against the core's tables, the layout, the back buffer against the pixels that
// DrawMap gives for the same view, navigation, the depth slider, the commands, the progress
// and status bars and the Colors menu. The world is the sample world named by
// GELVANE_SAMPLE_WORLD; the windows need a display.
#include "accelerators.h"
#include "color_scheme.h"
#include "find_block.h"
#include "keys.h"
#include "main_window.h"
#include "menu_table.h"
#include "png_reader.h"
#include "resource_ids.h"
#include "scheme_dialogs.h"
#include "scheme_menu.h"
#include "view_commands.h"

#include "gelvane.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

// Drives a real main window and checks it from two sides: the state that MainWindowViewer exposes,
// and the back buffer, compared pixel by pixel with a separate DrawMap call. The fixture makes a
// new window for each test, and input goes in through SendMessageW, so its effect can be checked
// as soon as the call returns. Modal dialogs block that call, so a script is armed on a timer
// first and runs inside the dialog's own message loop. The tests share a registry branch, the
// library's map palette and a few globals that hand data to scripts and pickers, so they can't run
// side by side.
const char *const TEST_SCHEME_KEY =
    "Software\\Brontwell\\Gelvane\\Tests\\Win32Viewer\\ColorSchemes";
// Parent of the scheme key and also of the Settings key that the last test uses, so deleting this
// one tree clears both.
const wchar_t *const TEST_SCHEME_PARENT = L"Software\\Brontwell\\Gelvane\\Tests\\Win32Viewer";

// Commands of the core's menu table that the native shell does not offer.
const std::set<int> NOT_OFFERED = {IDM_EXPORT_AREA};

// Gives an empty string when the variable is unset, since building a std::string from a null
// pointer is undefined; openSample reports that case as a failure.
std::string SampleWorld()
{
    const char *world = std::getenv("GELVANE_SAMPLE_WORLD");
    return world ? world : "";
}

// The buffer starts zeroed, so a null window or a failed call reads as empty text; text over 255
// characters is cut.
std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// SB_GETTEXTW takes no buffer size, so the array here must be larger than any text the window puts
// in a part.
std::wstring StatusText(HWND statusBar, int part)
{
    wchar_t text[512] = {};
    SendMessageW(statusBar, SB_GETTEXTW, WPARAM(part), LPARAM(text));
    return text;
}

// What the menu table's popup holds without the items the shell leaves out, the separators
// that would then stand twice or last dropped.
std::vector<std::pair<std::wstring, int>> OfferedItems(const MenuPopup &popup)
{
    std::vector<std::pair<std::wstring, int>> items;
    for (const MenuItem &item : popup.items) {
        // Left-out items go before the separator test below sees them: A, separator, Export Area,
        // separator, B becomes A, separator, B.
        if (NOT_OFFERED.count(item.command))
            continue;
        if (item.text == nullptr) {
            // Command 0 marks a separator in these pairs. One is added only after a real item, so
            // none stands first and no two stand together.
            if (!items.empty() && items.back().second != 0)
                items.push_back({L"", 0});
            continue;
        }
        std::string text = item.text;
        // Widens char by char, which is right only while the table's texts are plain ASCII.
        items.push_back({std::wstring(text.begin(), text.end()), item.command});
    }
    // The loop can leave one separator at the end, when the items after it were left out; it never
    // leaves two.
    if (!items.empty() && items.back().second == 0)
        items.pop_back();
    return items;
}

// Reads a live popup into the same (text, command) pairs that OfferedItems builds, separators as
// empty text with command 0, so that the two lists compare with ==.
std::vector<std::pair<std::wstring, int>> ResourceItems(HMENU popup)
{
    std::vector<std::pair<std::wstring, int>> items;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        // Windows overwrites cch with the length of the text it copied, so the structure is filled
        // afresh for each item.
        info.cch = 128;
        GetMenuItemInfoW(popup, UINT(i), TRUE, &info);
        int command = (info.fType & MFT_SEPARATOR) ? 0 : int(info.wID);
        // A submenu is known by its text, not its id, and takes the table's SUBMENU_ constant.
        // Anything but Recent Worlds counts as the Open World submenu, so a third submenu would
        // need a case here.
        if (info.hSubMenu)
            command = std::wstring(text) == L"&Recent Worlds" ? SUBMENU_RECENT_WORLDS
                                                              : SUBMENU_OPEN_WORLD;
        items.push_back({(info.fType & MFT_SEPARATOR) ? L"" : text, command});
    }
    return items;
}

// A script that runs inside the modal loop of the dialog of the given caption once it shows;
// it ends the dialog itself.
struct DialogScript {
    // Must equal the dialog's whole title: FindWindowW doesn't match parts, which keeps "Color
    // Scheme" apart from "Color Schemes".
    const wchar_t *caption;
    void (*run)(HWND dialog);
};
// Holds one script at a time. Arming another replaces it, which is fine from inside a running
// script, as that one has already been started.
DialogScript pendingScript;

// Called by whichever message loop dispatches the timer message, in practice the modal loop of the
// dialog it waits for. Until the dialog exists it returns and lets the timer fire again.
void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", pendingScript.caption);
    if (dialog == nullptr)
        return;
    // Stops the timer before the script runs. A script may open a nested dialog, whose loop would
    // otherwise dispatch this timer again and start a script a second time.
    KillTimer(nullptr, timer);
    pendingScript.run(dialog);
}

// Call it before the command that opens the dialog, since that command returns only once the
// dialog has closed. The script is a plain function pointer and so can't capture; data passes
// through globals such as promptAnswer and aboutVersion.
void WhenDialogShows(const wchar_t *caption, void (*run)(HWND dialog))
{
    pendingScript = {caption, run};
    // With no window the system picks the timer's id and hands it to the callback, which needs it
    // to end the timer.
    SetTimer(nullptr, 0, 20, RunPendingScript);
}

// Sends the dialog the notification a button would send and waits until it is handled. A disabled
// button isn't held back this way, so the tests check IsWindowEnabled separately.
void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// LB_SETCURSEL doesn't notify the parent, so the selection change is sent by hand; without it the
// dialog wouldn't update its buttons.
void SelectListRow(HWND dialog, int row)
{
    HWND list = GetDlgItem(dialog, IDC_SCHEME_LIST);
    SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SCHEME_LIST, LBN_SELCHANGE), LPARAM(list));
}

// LB_GETTEXT has no length limit either, so a row's text must fit the 256 characters.
std::wstring ListRowText(HWND dialog, int row)
{
    wchar_t text[256] = {};
    SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETTEXT, WPARAM(row), LPARAM(text));
    return text;
}

// LVM_GETITEMTEXTW takes the column and the buffer size from the structure; column 0 is the row's
// own label.
std::wstring CellText(HWND list, int row, int column)
{
    wchar_t text[256] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return text;
}

std::wstring ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

// Deletes the test's scheme key with everything below it.
void DeleteTestSchemes()
{
    // The result is ignored because the key is normally missing on a first run.
    RegDeleteTreeW(HKEY_CURRENT_USER, TEST_SCHEME_PARENT);
}

class Win32Viewer : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Set before any window exists, so that the windows read and write schemes under the test
        // key and not the user's own.
        SetSchemeKeyPath(TEST_SCHEME_KEY);
        DeleteTestSchemes();
        RegisterMainWindowClass(GetModuleHandleW(nullptr));
    }
    static void TearDownTestSuite() { DeleteTestSchemes(); }

    void SetUp() override
    {
        // Comes before the window is created, so that its Colors menu can't start with schemes
        // left by the test before.
        DeleteTestSchemes();
        window = CreateMainWindow(GetModuleHandleW(nullptr));
        // Skips rather than fails. GoogleTest still calls TearDown after a skip here, which is why
        // TearDown checks for a null window.
        if (window == nullptr)
            GTEST_SKIP() << "no window can be created here (no display)";
        slider = GetDlgItem(window, IDC_DEPTH_SLIDER);
        label = GetDlgItem(window, IDC_DEPTH_LABEL);
        statusBar = GetDlgItem(window, IDC_STATUS_BAR);
        // The progress bar is a child of the status bar, not of the main window, so statusBar must
        // be found first.
        progress = GetDlgItem(statusBar, IDC_PROGRESS);
    }
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        // The window's destruction posts the quit message; the next test starts afresh.
        MSG message;
        // Messages are removed without being dispatched. A quit message left in the queue would
        // end the next test's first modal loop before its script could finish.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Refers to state that belongs to the current window, so a reference kept from here must not
    // be used after the window is destroyed.
    const Viewer &core() const { return MainWindowViewer(window); }
    const MapView &view() const { return core().view; }

    // Returns when the command has been handled; for one that opens a dialog, that is after the
    // dialog closes.
    void command(int id) { SendMessageW(window, WM_COMMAND, WPARAM(id), 0); }
    // Goes straight to the window procedure, past the focus and the accelerators. The key-up
    // matters for the pan keys, which count as held until it arrives.
    void key(int code)
    {
        SendMessageW(window, WM_KEYDOWN, WPARAM(code), 0);
        SendMessageW(window, WM_KEYUP, WPARAM(code), 0);
    }

    void openSample()
    {
        const std::string world = SampleWorld();
        ASSERT_FALSE(world.empty()) << "GELVANE_SAMPLE_WORLD names no world";
        OpenWorldInWindow(window, world);
        ASSERT_EQ(view().loaded, 1);
    }

    // The back buffer must hold what DrawMap draws for the view the core holds, red and blue
    // exchanged; returns the number of pixels that differ.
    int pixelsUnlikeLibrary() const
    {
        const MapView &v = view();
        std::vector<unsigned char> expected(size_t(v.width) * size_t(v.height) * 4);
        // Draws with the palette now set in the library. A test that wants to prove which palette
        // the window used sets its own with SetMapPalette before calling this.
        DrawMap(v.worldPath, v.centerX, v.centerZ, v.depth, v.width, v.height, v.zoom,
                expected.data(), v.flags, nullptr);
        int differing = 0;
        for (size_t i = 0; i < expected.size(); i += 4) {
            const unsigned char *got = v.bits + i;
            // A library pixel 10 20 30 FF must stand in the back buffer as 30 20 10 FF. Alpha
            // counts too, and a pixel counts once however many of its bytes differ.
            if (got[0] != expected[i + 2] || got[1] != expected[i + 1] || got[2] != expected[i] ||
                got[3] != expected[i + 3])
                ++differing;
        }
        return differing;
    }

    // GetMenuState returns all bits set for an id the menu lacks, so a missing command reads as
    // checked here and as not enabled in menuEnabled.
    bool menuChecked(int id) const
    {
        return (GetMenuState(GetMenu(window), UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    bool menuEnabled(int id) const
    {
        return (GetMenuState(GetMenu(window), UINT(id), MF_BYCOMMAND) &
                (MF_GRAYED | MF_DISABLED)) == 0;
    }

    HWND window = nullptr;
    HWND slider = nullptr;
    HWND label = nullptr;
    HWND statusBar = nullptr;
    HWND progress = nullptr;
};

TEST_F(Win32Viewer, MenuResourceOffersTheCoreTableItems)
{
    HMENU menuBar = GetMenu(window);
    const auto table = MenuBarTable();
    // Must stop the test on a mismatch, because the loop uses the table's index as the position in
    // the menu bar.
    ASSERT_EQ(GetMenuItemCount(menuBar), int(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        wchar_t title[64] = {};
        GetMenuStringW(menuBar, UINT(i), title, 64, MF_BYPOSITION);
        std::string expected = table[i].title;
        EXPECT_EQ(std::wstring(title), std::wstring(expected.begin(), expected.end()));
        EXPECT_EQ(ResourceItems(GetSubMenu(menuBar, int(i))), OfferedItems(table[i]))
            << "popup " << table[i].title;
    }
}

TEST_F(Win32Viewer, AcceleratorResourceMatchesTheCoreKeys)
{
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN));
    ASSERT_NE(table, nullptr);
    // With a null buffer CopyAcceleratorTableW only returns the number of entries, which sizes the
    // vector for the second call.
    std::vector<ACCEL> entries(size_t(CopyAcceleratorTableW(table, nullptr, 0)));
    CopyAcceleratorTableW(table, entries.data(), int(entries.size()));
    std::set<int> commands;
    for (const ACCEL &a : entries) {
        commands.insert(a.cmd);
        // Turns the resource's flags into the core's modifier bits. The branches below then ask
        // the core function that handles this kind of entry whether it gives the same command.
        const int modifiers = ((a.fVirt & FCONTROL) ? KEY_MOD_CTRL : 0) |
                              ((a.fVirt & FALT) ? KEY_MOD_ALT : 0) |
                              ((a.fVirt & FSHIFT) ? KEY_MOD_SHIFT : 0);
        if ((a.fVirt & FVIRTKEY) && modifiers == KEY_MOD_CTRL) {
            // Ctrl with a letter key, which types that letter's control character.
            EXPECT_EQ(CharacterCommand(a.key, KEY_MOD_CTRL, 0), a.cmd) << "Ctrl " << char(a.key);
        } else if (a.fVirt & FVIRTKEY) {
            EXPECT_EQ(VirtualKeyCommand(a.key, modifiers), a.cmd) << "virtual key " << a.key;
        } else if (a.key < 0x20) {
            // A control character is turned back into its letter: 15 gives 'A' + 15 - 1, which is
            // 'O', so the core is asked about Ctrl+O.
            EXPECT_EQ(CharacterCommand('A' + a.key - 1, KEY_MOD_CTRL, 0), a.cmd)
                << "Ctrl " << a.key;
        } else {
            EXPECT_EQ(CharacterCommand(KEY_OTHER, modifiers, char32_t(a.key)), a.cmd)
                << "character " << char(a.key) << " flags " << int(a.fVirt);
        }
    }
    // Every accelerator the shell's menu names has an entry.
    for (int id :
         {IDM_OPEN, IDM_CLOSE, IDM_JUMP_SPAWN, IDM_JUMP_PLAYER, IDM_VIEW_NETHER, IDM_VIEW_END,
          IDM_LIGHTING, IDM_CAVE_MODE, IDM_HIDE_OBSCURED, IDM_DEPTH_SHADING, IDM_MOB_SPAWN,
          IDM_COPY_COORDINATES, IDM_RELOAD, IDM_ABOUT, IDM_GO_TO, IDM_FIND_BLOCK})
        EXPECT_TRUE(commands.count(id)) << "command " << id;
}

TEST_F(Win32Viewer, BeforeAWorldTheMapIsWhiteAndFollowsTheWindowSize)
{
    EXPECT_FALSE(IsWindowEnabled(slider));
    EXPECT_FALSE(IsWindowEnabled(label));
    EXPECT_EQ(WindowText(label), L"255");
    EXPECT_FALSE(menuEnabled(IDM_JUMP_SPAWN));
    EXPECT_FALSE(menuEnabled(IDM_JUMP_PLAYER));
    EXPECT_TRUE(menuChecked(IDM_STANDARD));
    HMENU file = GetSubMenu(GetMenu(window), 0);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 1)), 0);
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED) << "no recent world yet";

    for (const SIZE outer : {SIZE{500, 450}, SIZE{640, 300}, SIZE{300, 120}}) {
        SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(window, &client);
        ASSERT_EQ(view().width, client.right);
        // 53 is the 30 pixels above the map plus the 23 below it, the same split that
        // screenshot_view.cpp uses.
        ASSERT_EQ(view().height, client.bottom - 53);
        RECT sliderRect;
        GetWindowRect(slider, &sliderRect);
        EXPECT_EQ(sliderRect.right - sliderRect.left, client.right - 50);
        const size_t bytes = size_t(view().width) * size_t(view().height) * 4;
        std::vector<unsigned char> white(bytes, 0xFF);
        EXPECT_EQ(std::memcmp(view().bits, white.data(), bytes), 0) << outer.cx << "x" << outer.cy;
    }
    // Keys and the wheel do nothing before a world is open; options still flip.
    key(VK_PRIOR);
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // Either the key or the wheel would have changed the zoom from 1.0, as the navigation test
    // shows with a world open.
    EXPECT_EQ(view().zoom, 1.0);
    command(IDM_LIGHTING);
    EXPECT_TRUE(view().flags & RF_LIGHTING);
    EXPECT_TRUE(menuChecked(IDM_LIGHTING));
}

TEST_F(Win32Viewer, OpeningAWorldThroughTheOpenCommandDrawsItsSpawn)
{
    SetWorldPicker(window, [](HWND, std::string *path) {
        *path = SampleWorld() + "\\level.dat";
        return true;
    });
    command(IDM_OPEN);
    ASSERT_EQ(view().loaded, 1);
    // The picker named the level.dat file, but the view must hold the folder that contains it.
    EXPECT_EQ(std::string(view().worldPath), SampleWorld());
    int x = 0, y = 0, z = 0;
    GetSpawn(view().worldPath, &x, &y, &z);
    EXPECT_EQ(view().centerX, double(x));
    EXPECT_EQ(view().centerZ, double(z));
    EXPECT_TRUE(IsWindowEnabled(slider));
    EXPECT_TRUE(IsWindowEnabled(label));
    EXPECT_TRUE(menuEnabled(IDM_JUMP_SPAWN));
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);

    // Recent Worlds lists the worlds opened, newest first, and opens them again.
    HMENU recent = GetSubMenu(GetSubMenu(GetMenu(window), 0), 1);
    const std::string other = SampleWorld() + "/region";
    OpenWorldInWindow(window, other);
    ASSERT_EQ(GetMenuItemCount(recent), 2);
    wchar_t name[64] = {};
    GetMenuStringW(recent, IDM_RECENT_WORLD, name, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(name), L"region");
    // Opens the second entry, the sample world, which moves to the front and pushes "region" down
    // to second place, as the next checks show.
    command(IDM_RECENT_WORLD + 1);
    EXPECT_EQ(std::string(view().worldPath), SampleWorld());
    GetMenuStringW(recent, IDM_RECENT_WORLD + 1, name, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(name), L"region");

    // Open Folder takes the folder itself.
    SetFolderPicker(window, [](HWND, std::string *path) {
        *path = SampleWorld() + "/DIM-1";
        return true;
    });
    command(IDM_OPEN_FOLDER);
    EXPECT_EQ(std::string(view().worldPath), SampleWorld() + "/DIM-1");
    OpenWorldInWindow(window, SampleWorld());

    // A cancelled dialog changes nothing.
    SetWorldPicker(window, [](HWND, std::string *) { return false; });
    const double centerX = view().centerX;
    // Moves 10 blocks off the spawn at zoom 1, so that a world wrongly opened again would show by
    // its centre jumping back.
    key(VK_RIGHT);
    command(IDM_OPEN);
    EXPECT_EQ(view().centerX, centerX + 10.0);
}

TEST_F(Win32Viewer, NavigationMessagesMoveTheViewAndRenderIt)
{
    openSample();
    const double x0 = view().centerX;
    const double z0 = view().centerZ;
    // The expected values are totals since the world was opened, not changes of one step, so the
    // steps can't be reordered or removed on their own.
    struct Step {
        const char *what;
        void (*send)(HWND window, HWND slider);
        double zoom, dx, dz;
        int depth;
    };
    // A pan key moves 10 screen pixels, that is 10 / zoom blocks: at zoom 1.5, W takes about 6.67
    // off Z. W isn't released in its own step, so the D step moves both ways and brings Z to -20 /
    // 1.5.
    const Step steps[] = {
        {"Page Up", [](HWND w, HWND) { SendMessageW(w, WM_KEYDOWN, VK_PRIOR, 0); }, 1.5, 0, 0, 255},
        {"W held", [](HWND w, HWND) { SendMessageW(w, WM_KEYDOWN, 'W', 0); }, 1.5, 0, -10 / 1.5,
         255},
        {"D with W held",
         [](HWND w, HWND) {
             SendMessageW(w, WM_KEYDOWN, 'D', 0);
             SendMessageW(w, WM_KEYUP, 'D', 0);
             SendMessageW(w, WM_KEYUP, 'W', 0);
         },
         1.5, 10 / 1.5, -20 / 1.5, 255},
        {"wheel notch", [](HWND w, HWND) { SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0); },
         2.5, 10 / 1.5, -20 / 1.5, 255},
        {"drag by (+8, -4)",
         [](HWND w, HWND) {
             // The map follows the pointer, so the centre moves the other way: +8 and -4 pixels at
             // zoom 2.5 are -3.2 blocks in X and +1.6 in Z.
             SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
             SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(108, 96));
             SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(108, 96));
         },
         2.5, 10 / 1.5 - 8 / 2.5, -20 / 1.5 + 4 / 2.5, 255},
        {"slider at 191",
         [](HWND w, HWND s) {
             // TBM_SETPOS doesn't notify the parent, so the scroll message is sent by hand. The
             // slider runs against the depth: 255 - 191 = 64.
             SendMessageW(s, TBM_SETPOS, TRUE, 191);
             SendMessageW(w, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 191), LPARAM(s));
         },
         2.5, 10 / 1.5 - 8 / 2.5, -20 / 1.5 + 4 / 2.5, 64},
        {"End", [](HWND w, HWND) { SendMessageW(w, WM_KEYDOWN, VK_END, 0); }, 1.0,
         10 / 1.5 - 8 / 2.5, -20 / 1.5 + 4 / 2.5, 64},
    };
    for (const Step &step : steps) {
        step.send(window, slider);
        // The window adds up its moves one by one while the table computes sums, so the last bits
        // may differ; EXPECT_DOUBLE_EQ allows for that.
        EXPECT_DOUBLE_EQ(view().zoom, step.zoom) << step.what;
        EXPECT_DOUBLE_EQ(view().centerX, x0 + step.dx) << step.what;
        EXPECT_DOUBLE_EQ(view().centerZ, z0 + step.dz) << step.what;
        EXPECT_EQ(view().depth, step.depth) << step.what;
        EXPECT_EQ(pixelsUnlikeLibrary(), 0) << step.what;
    }
    EXPECT_EQ(WindowText(label), L"64");
    // No pan key may still count as held, now that W and D have been released.
    EXPECT_EQ(core().nav.panKeys, 0);
}

TEST_F(Win32Viewer, ViewCommandsSwitchOptionsAndDimensions)
{
    openSample();
    const double x0 = view().centerX;
    const double z0 = view().centerZ;
    command(IDM_CAVE_MODE);
    EXPECT_EQ(view().flags, START_FLAGS | RF_CAVE);
    EXPECT_TRUE(menuChecked(IDM_CAVE_MODE));
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);

    command(IDM_VIEW_NETHER);
    EXPECT_TRUE(view().flags & RF_NETHER);
    EXPECT_TRUE(menuChecked(IDM_VIEW_NETHER));
    // Nether coordinates are an eighth of the Overworld's, so the centre is scaled to stay at the
    // matching place.
    EXPECT_DOUBLE_EQ(view().centerX, x0 * 0.125);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);

    command(IDM_VIEW_END);
    // The End replaces the Nether instead of adding to it, and the centre is scaled back by 8.
    EXPECT_EQ(view().flags, START_FLAGS | RF_CAVE | RF_END);
    EXPECT_FALSE(menuChecked(IDM_VIEW_NETHER));
    EXPECT_TRUE(menuChecked(IDM_VIEW_END));
    EXPECT_DOUBLE_EQ(view().centerX, x0);
    EXPECT_DOUBLE_EQ(view().centerZ, z0);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);

    command(IDM_CAVE_MODE);
    // Choosing the dimension already shown leaves it, so the flags are back at START_FLAGS after
    // this.
    command(IDM_VIEW_END);
    // Moves off the spawn so that the jump has something to undo.
    key(VK_LEFT);
    command(IDM_JUMP_SPAWN);
    EXPECT_EQ(view().flags, START_FLAGS);
    EXPECT_DOUBLE_EQ(view().centerX, x0);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);
}

TEST_F(Win32Viewer, AcceleratorsActOnTheWindowButNotOnTheFocusedSlider)
{
    openSample();
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN));
    MSG typed = {window, WM_CHAR, '1', 0, 0, {}};
    EXPECT_TRUE(TranslateAccelerators(table, typed));
    EXPECT_TRUE(view().flags & RF_LIGHTING);
    MSG f5 = {window, WM_KEYDOWN, VK_F5, 0, 0, {}};
    EXPECT_TRUE(TranslateAccelerators(table, f5));
    EXPECT_TRUE(view().flags & RF_NETHER);

    MSG toSlider = {slider, WM_CHAR, '1', 0, 0, {}};
    TranslateAccelerators(table, toSlider);
    // Had the '1' sent to the slider acted as an accelerator, it would have switched Lighting off
    // again.
    EXPECT_TRUE(view().flags & RF_LIGHTING);
}

// Records the positions the progress bar is given.
std::vector<int> progressPositions;
// The bar's own window procedure, which RecordProgress passes every message on to so that the bar
// keeps working.
WNDPROC progressProc = nullptr;
LRESULT CALLBACK RecordProgress(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PBM_SETPOS)
        progressPositions.push_back(int(wParam));
    return CallWindowProcW(progressProc, bar, message, wParam, lParam);
}

TEST_F(Win32Viewer, TheProgressBarMovesWhileChunksAreReadAndEndsAtZero)
{
    openSample();
    progressProc = WNDPROC(SetWindowLongPtrW(progress, GWLP_WNDPROC, LONG_PTR(RecordProgress)));
    progressPositions.clear();
    command(IDM_RELOAD); // drops the cache, so every chunk of the view is read again
    // Put back before the checks, so that the recording covers the reload alone.
    SetWindowLongPtrW(progress, GWLP_WNDPROC, LONG_PTR(progressProc));
    // Three positions are the least that show movement: two rising ones and the final 0.
    ASSERT_GE(progressPositions.size(), 3u);
    EXPECT_EQ(progressPositions.back(), 0);
    // Leaves out the last position, the reset to 0, which would break the rising order.
    for (size_t i = 1; i + 1 < progressPositions.size(); ++i)
        EXPECT_GT(progressPositions[i], progressPositions[i - 1]) << "step " << i;
    EXPECT_LT(progressPositions[progressPositions.size() - 2], 100);
    EXPECT_EQ(SendMessageW(progress, PBM_GETPOS, 0, 0), 0);
}

TEST_F(Win32Viewer, TheStatusBarReadsOutTheBlockUnderThePointer)
{
    openSample();
    const int px = view().width / 2;
    const int py = view().height / 2;
    // IDBlock takes map coordinates while the message takes client ones, so 30 is added for the
    // strip above the map.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(px, py + 30));
    int blockX = 0, blockZ = 0;
    const char *biome = nullptr;
    const std::string block = IDBlock(px, py, view().centerX, view().centerZ, view().width,
                                      view().height, view().zoom, &blockX, &blockZ, &biome);
    const std::string expected = "X:" + std::to_string(blockX) + " Z:" + std::to_string(blockZ) +
                                 " " + biome + " - " + block;
    EXPECT_EQ(StatusText(statusBar, 0), std::wstring(expected.begin(), expected.end()));
    EXPECT_TRUE(menuEnabled(IDM_COPY_COORDINATES));

    // Over the strip above the map there is no block to read out.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(px, 10));
    EXPECT_EQ(StatusText(statusBar, 0), L"");
    EXPECT_FALSE(menuEnabled(IDM_COPY_COORDINATES));
}

TEST_F(Win32Viewer, TheColorsMenuAppliesStoredSchemes)
{
    {
        SchemeKey key(TEST_SCHEME_KEY);
        ColorScheme scheme = {};
        std::memcpy(scheme.name, u"Dark water", sizeof u"Dark water");
        ASSERT_TRUE(CreateScheme(scheme, key));
        // Colours are packed as 0xRRGGBBAA, so this is red 10, green 20, blue 30 in hex, fully
        // opaque.
        scheme.colors[8] = scheme.colors[9] = 0x102030FFu; // water
        ASSERT_TRUE(WriteScheme(scheme, key));
    }
    // The list is read again when the scheme dialogs close.
    WhenDialogShows(L"Color Schemes", [](HWND dialog) { Click(dialog, IDCANCEL); });
    command(IDM_COLOR_SCHEMES);
    // The standard colours take the first place and the stored scheme the second, which makes its
    // command IDM_STANDARD + 1.
    ASSERT_EQ(schemeMenuCount, 2);
    openSample();
    command(IDM_STANDARD + 1);
    EXPECT_TRUE(menuChecked(IDM_STANDARD + 1));
    EXPECT_FALSE(menuChecked(IDM_STANDARD));
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);
    const MapView &v = view();
    std::vector<unsigned char> standard(size_t(v.width) * size_t(v.height) * 4);
    ColorScheme defaults = {};
    DefaultSchemeColors(defaults);
    // Changes the library's palette without telling the window, whose back buffer still holds the
    // picture drawn with the scheme; that lets the two be compared.
    SetMapPalette(defaults.colors, SCHEME_COLOR_COUNT);
    DrawMap(v.worldPath, v.centerX, v.centerZ, v.depth, v.width, v.height, v.zoom, standard.data(),
            v.flags, nullptr);
    int changed = 0;
    for (size_t i = 0; i < standard.size(); i += 4)
        changed += v.bits[i + 2] != standard[i] || v.bits[i] != standard[i + 2];
    EXPECT_GT(changed, 0) << "the scheme's water differs from the standard's";

    command(IDM_STANDARD);
    EXPECT_TRUE(menuChecked(IDM_STANDARD));
    EXPECT_FALSE(menuChecked(IDM_STANDARD + 1));
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);
}

// Lava's row of the editor, the block that the test recolours.
constexpr int LAVA_ROW = 10;

TEST_F(Win32Viewer, TheSchemeDialogsAddEditAndRemoveAtOnce)
{
    openSample();
    // Switched on here to check at the end that editing schemes leaves the view's options alone.
    command(IDM_LIGHTING);
    WhenDialogShows(L"Color Schemes", [](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_EDIT_SCHEME)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_REMOVE_SCHEME)));
        Click(dialog, IDC_ADD_SCHEME);
        Click(dialog, IDC_ADD_SCHEME);
        ASSERT_EQ(SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(ListRowText(dialog, 0), L"Color Scheme");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_EDIT_SCHEME)));
        SelectListRow(dialog, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_EDIT_SCHEME)));

        // Armed from inside the outer script, whose timer is already stopped. The Edit click
        // further down opens the editor and returns only when this inner script has closed it.
        WhenDialogShows(L"Color Scheme", [](HWND editor) {
            EXPECT_EQ(ItemText(editor, IDC_SCHEME_NAME), L"Color Scheme");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(editor, IDC_BLOCK_COLOR)));
            HWND blocks = GetDlgItem(editor, IDC_BLOCK_LIST);
            EXPECT_EQ(SendMessageW(blocks, LVM_GETITEMCOUNT, 0, 0), 256);
            EXPECT_EQ(CellText(blocks, 255, 0), L"255.");
            EXPECT_EQ(CellText(blocks, LAVA_ROW, 1), L"Lava");
            LVITEMW select = {};
            select.stateMask = LVIS_SELECTED;
            select.state = LVIS_SELECTED;
            // Unlike the list box, a list view notifies its parent of a selection set by message,
            // so no notification is sent by hand.
            SendMessageW(blocks, LVM_SETITEMSTATE, LAVA_ROW, LPARAM(&select));
            EXPECT_EQ(editRow, LAVA_ROW);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(editor, IDC_BLOCK_COLOR)));
            EXPECT_EQ(ItemText(editor, IDC_BLOCK_COLOR), CellText(blocks, LAVA_ROW, 2));
            // The last six hex digits count, and the alpha's low 8 bits.
            SetDlgItemTextW(editor, IDC_BLOCK_COLOR, L"#a1b2c3d4");
            // 300 is 0x12C, and its low 8 bits, 0x2C, are 44. Setting an edit control's text
            // notifies the dialog, so the row is already changed when it is read below.
            SetDlgItemTextW(editor, IDC_BLOCK_ALPHA, L"300");
            SetDlgItemTextW(editor, IDC_SCHEME_NAME, L"Lava lit");
            EXPECT_EQ(CellText(blocks, LAVA_ROW, 2), L"#b2c3d4");
            EXPECT_EQ(CellText(blocks, LAVA_ROW, 3), L"44");
            // Esc keeps every change made.
            SendMessageW(editor, WM_COMMAND, IDCANCEL, 0);
        });
        Click(dialog, IDC_EDIT_SCHEME);
        // The renamed row keeps its place, unselected.
        EXPECT_EQ(ListRowText(dialog, 1), L"Lava lit");
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_EDIT_SCHEME)));
        // Removes the scheme that wasn't edited, so that what is left in the store must be "Lava
        // lit".
        SelectListRow(dialog, 0);
        Click(dialog, IDC_REMOVE_SCHEME);
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETCOUNT, 0, 0), 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_REMOVE_SCHEME)));
        Click(dialog, IDCANCEL);
    });
    command(IDM_COLOR_SCHEMES);

    SchemeKey key(TEST_SCHEME_KEY);
    ColorScheme stored;
    ASSERT_NE(NextScheme(0, stored, key), 0);
    EXPECT_EQ(std::u16string(stored.name), u"Lava lit");
    // The colour b2c3d4 from the edit box followed by the alpha 44 as 2c.
    EXPECT_EQ(stored.colors[LAVA_ROW], 0xb2c3d42cu);
    ColorScheme next;
    // NextScheme returns the id after the one given, or 0 at the end: the inner call finds the one
    // scheme, the outer finds none after it.
    EXPECT_EQ(NextScheme(NextScheme(0, next, key), next, key), 0) << "one scheme is left";
    // The menu lists the scheme, and the standard colours are back in use.
    EXPECT_EQ(schemeMenuCount, 2);
    EXPECT_TRUE(menuChecked(IDM_STANDARD));
    EXPECT_TRUE(view().flags & RF_LIGHTING);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);
}

// Answers the next prompt with text, as if typed and confirmed with OK.
const wchar_t *promptAnswer = nullptr;
void AnswerPrompt(HWND dialog)
{
    SetDlgItemTextW(dialog, IDC_PROMPT_TEXT, promptAnswer);
    Click(dialog, IDOK);
}

TEST_F(Win32Viewer, GoToAndFindBlockAskAndShowTheirView)
{
    openSample();
    promptAnswer = L"-120, 34";
    WhenDialogShows(L"Go to", AnswerPrompt);
    command(IDM_GO_TO);
    // The view centres on the middle of the block: block -120 spans -120 to -119, so its middle is
    // -119.5.
    EXPECT_EQ(view().centerX, -119.5);
    EXPECT_EQ(view().centerZ, 34.5);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);

    promptAnswer = L"north by west";
    WhenDialogShows(L"Go to", AnswerPrompt);
    command(IDM_GO_TO);
    // Text that can't be read as coordinates leaves the view where it was and is quoted in the
    // status bar.
    EXPECT_EQ(view().centerX, -119.5);
    EXPECT_EQ(StatusText(statusBar, 2), L"Not block coordinates: \"north by west\"");

    promptAnswer = L"water, Sand";
    WhenDialogShows(L"Find Block", AnswerPrompt);
    command(IDM_FIND_BLOCK);
    ASSERT_FALSE(core().searched.empty());
    // The capital in "Sand" must make no difference to the blocks found.
    EXPECT_EQ(core().searched, ParseBlockSearch("water, sand").ids);
    EXPECT_TRUE(menuEnabled(IDM_CLEAR_FIND));
    uint32_t colors[256];
    SearchPalette(core().searched, colors);
    // Sets the palette worked out here, so that the comparison doesn't rest on the one the window
    // left in the library.
    SetMapPalette(colors, 256);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0) << "drawn with the search's palette";

    command(IDM_CLEAR_FIND);
    EXPECT_TRUE(core().searched.empty());
    EXPECT_FALSE(menuEnabled(IDM_CLEAR_FIND));
    EXPECT_TRUE(menuChecked(IDM_STANDARD));
    ColorScheme standard = {};
    DefaultSchemeColors(standard);
    SetMapPalette(standard.colors, SCHEME_COLOR_COUNT);
    EXPECT_EQ(pixelsUnlikeLibrary(), 0) << "drawn with the standard colours again";
}

// Where the export test saves its picture.
std::string exportPath;

TEST_F(Win32Viewer, ExportViewSavesTheMapAsShown)
{
    openSample();
    // Changes an option from its start value, so that an export drawn with the start flags would
    // differ.
    command(IDM_DEPTH_SHADING);
    exportPath = (std::filesystem::temp_directory_path() / "gelvane-export-view.png").string();
    // Removes a picture left by an earlier run, which could otherwise be read as this one's.
    std::filesystem::remove(exportPath);
    SetSavePicker(window, [](HWND, std::string *path) {
        *path = exportPath;
        return true;
    });
    command(IDM_EXPORT_VIEW);
    const MapView &v = view();
    std::vector<uint8_t> saved;
    ASSERT_TRUE(ReadRgbaPng(exportPath, v.width, v.height, &saved));
    std::vector<unsigned char> drawn(size_t(v.width) * size_t(v.height) * 4);
    DrawMap(v.worldPath, v.centerX, v.centerZ, v.depth, v.width, v.height, v.zoom, drawn.data(),
            v.flags, nullptr);
    // Both pictures are in R, G, B order here, so nothing is exchanged. The saved alpha must be
    // 255 whatever DrawMap gives.
    int differing = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        differing += saved[i] != drawn[i] || saved[i + 1] != drawn[i + 1] ||
                     saved[i + 2] != drawn[i + 2] || saved[i + 3] != 255;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(StatusText(statusBar, 2), L"Saved " + std::filesystem::path(exportPath).wstring());
    std::filesystem::remove(exportPath);
}

// The About box's version text, as the script read it.
std::wstring aboutVersion;

TEST_F(Win32Viewer, TheAboutBoxShowsTheVersionAndClosesOnEscape)
{
    aboutVersion.clear();
    WhenDialogShows(L"About Gelvane", [](HWND dialog) {
        // Looks through the dialog's children for one whose whole text is the version, so both
        // literals in this test must change with the release.
        for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
            if (WindowText(item) == L"1.6.3")
                aboutVersion = WindowText(item);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(IDM_ABOUT);
    EXPECT_EQ(aboutVersion, L"1.6.3");
    EXPECT_TRUE(IsWindow(window)) << "the main window stays";
}

TEST_F(Win32Viewer, OptionsAndRecentWorldsAreKeptForTheNextRun)
{
    // Lies under TEST_SCHEME_PARENT, so the fixture clears it before and after the test.
    const char *const settings = "Software\\Brontwell\\Gelvane\\Tests\\Win32Viewer\\Settings";
    // Called before anything changes, to tie the window to this key; the second window must find
    // its settings there.
    RestoreSettings(window, settings);
    openSample();
    key(VK_PRIOR);
    command(IDM_CAVE_MODE);
    SendMessageW(slider, TBM_SETPOS, TRUE, 200);
    SendMessageW(window, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider));
    DestroyWindow(window);

    // Stored in the fixture's member, so that the helpers and TearDown act on the new window. Of
    // the child handles only the slider is looked up again, as the checks below use no other.
    window = CreateMainWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    slider = GetDlgItem(window, IDC_DEPTH_SLIDER);
    RestoreSettings(window, settings);
    EXPECT_EQ(view().zoom, 1.5);
    EXPECT_EQ(view().flags, START_FLAGS | RF_CAVE);
    // Slider position 200 stands for depth 255 - 200 = 55; both must come back in step.
    EXPECT_EQ(view().depth, 55);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 200);
    EXPECT_TRUE(menuChecked(IDM_CAVE_MODE));
    ASSERT_EQ(core().recent.size(), 1u);
    EXPECT_EQ(core().recent[0], SampleWorld());
    command(IDM_RECENT_WORLD);
    EXPECT_EQ(std::string(view().worldPath), SampleWorld());
    EXPECT_EQ(pixelsUnlikeLibrary(), 0);
}

} // namespace
