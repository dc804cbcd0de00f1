/*
 * Shows the stored colour schemes in a list box and edits one at a time through the shared
 * editScheme. Each list row carries its scheme's id as item data, which is how a selected row
 * finds its way back to the store. EditScheme loads editScheme before it runs the editor and
 * writes it back afterwards, so the editor's own handlers never touch the store. In the editor,
 * the block list holds no colours itself: it asks for cell text as it draws, and a changed field
 * updates editScheme and then redraws the row.
 */
#include "scheme_dialogs.h"

#include "resource_ids.h"
#include "scheme_menu.h"

#include "render/block_table.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <iterator>

ColorScheme editScheme = {};
int editRow = 0;

namespace
{

// The most units that the name and colour fields are read with, terminator included.
constexpr int FIELD_UNITS = 255;

// The text the editor hands the list view for a cell; the list view reads it after the
// notification returns, so it outlives the notification.
wchar_t cellText[256];

// The array reference fixes the buffer at one unit more than the longest name, so a name that
// fills all SCHEME_NAME_UNITS still gets its terminator. The result points into the caller's
// buffer.
const wchar_t *SchemeNameText(const ColorScheme &scheme, wchar_t (&text)[SCHEME_NAME_UNITS + 1])
{
    const int length = SchemeNameLength(scheme);
    for (int i = 0; i < length; ++i)
        text[i] = wchar_t(scheme.name[i]);
    text[length] = L'\0';
    return text;
}

// The row that LB_ADDSTRING returns is where the list box really put the string, so the id lands
// on the right row even in a sorted list. A negative result means nothing was added.
void AddRow(HWND list, const ColorScheme &scheme)
{
    wchar_t name[SCHEME_NAME_UNITS + 1];
    const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, LPARAM(SchemeNameText(scheme, name)));
    if (row >= 0)
        SendMessageW(list, LB_SETITEMDATA, WPARAM(row), LPARAM(scheme.id));
}

// LB_GETCURSEL gives -1 when no row is selected, which disables both buttons. Callers run this
// after changing rows themselves, as the list box sends no selection notification for that.
void UpdateSchemeButtons(HWND dialog)
{
    const bool selected = SendDlgItemMessageW(dialog, IDC_SCHEME_LIST, LB_GETCURSEL, 0, 0) >= 0;
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_SCHEME), selected);
    EnableWindow(GetDlgItem(dialog, IDC_REMOVE_SCHEME), selected);
}

void AddScheme(HWND dialog)
{
    SchemeKey key(SchemeKeyPath());
    ColorScheme scheme = {};
    const char16_t name[] = u"Color Scheme";
    // std::size counts the terminator, so 13 units are copied for the 12 letters.
    for (size_t i = 0; i < std::size(name); ++i)
        scheme.name[i] = name[i];
    if (CreateScheme(scheme, key))
        AddRow(GetDlgItem(dialog, IDC_SCHEME_LIST), scheme);
    UpdateSchemeButtons(dialog);
}

void RemoveScheme(HWND dialog)
{
    SchemeKey key(SchemeKeyPath());
    HWND list = GetDlgItem(dialog, IDC_SCHEME_LIST);
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (row >= 0) {
        // The id has to be read before the row goes, because its item data is deleted with it.
        DeleteScheme(int32_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(row), 0)), key);
        SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
    }
    UpdateSchemeButtons(dialog);
}

// Runs the editor on the selected scheme and stores whatever it changed, however it closed;
// the row keeps its place even when the name changed.
void EditScheme(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_SCHEME_LIST);
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (row < 0)
        return;
    editScheme.id = int32_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(row), 0));
    SchemeKey key(SchemeKeyPath());
    ReadScheme(editScheme, key);
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SCHEME_EDITOR), dialog,
                    SchemeEditorProc, 0);
    WriteScheme(editScheme, key);
    wchar_t name[SCHEME_NAME_UNITS + 1];
    // A list box can't change a row's text, so the row is deleted and inserted again.
    // LB_INSERTSTRING, unlike LB_ADDSTRING, doesn't sort, which keeps the position. The new row
    // starts without item data or selection, so the id is set again and the buttons end up
    // disabled.
    SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
    const LRESULT inserted =
        SendMessageW(list, LB_INSERTSTRING, WPARAM(row), LPARAM(SchemeNameText(editScheme, name)));
    if (inserted >= 0)
        SendMessageW(list, LB_SETITEMDATA, WPARAM(inserted), LPARAM(editScheme.id));
    UpdateSchemeButtons(dialog);
}

void InitSchemesDialog(HWND dialog)
{
    SchemeKey key(SchemeKeyPath());
    ColorScheme scheme;
    HWND list = GetDlgItem(dialog, IDC_SCHEME_LIST);
    // NextScheme's result is passed back in to continue the walk; 0 both starts it and marks its
    // end.
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
        AddRow(list, scheme);
    UpdateSchemeButtons(dialog);
}

void InitEditor(HWND dialog)
{
    wchar_t name[SCHEME_NAME_UNITS + 1];
    SetDlgItemTextW(dialog, IDC_SCHEME_NAME, SchemeNameText(editScheme, name));
    // Both fields stay disabled until a row is selected, since editRow may still hold a row from
    // an earlier run of the editor.
    EnableWindow(GetDlgItem(dialog, IDC_BLOCK_COLOR), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_BLOCK_ALPHA), FALSE);
    HWND list = GetDlgItem(dialog, IDC_BLOCK_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, WPARAM(-1), LVS_EX_FULLROWSELECT);
    struct Column {
        const wchar_t *header;
        int width;
    };
    // The order must match the column numbers in FormatCell.
    static const Column columns[] = {{L"Id", 30}, {L"Name", 200}, {L"Color", 80}, {L"Alpha", 50}};
    for (int i = 0; i < int(std::size(columns)); ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = columns[i].width;
        column.pszText = const_cast<wchar_t *>(columns[i].header);
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), LPARAM(&column));
    }
    for (int row = 0; row < BLOCK_TYPE_COUNT; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        // With the callback value the list keeps no text and requests it through LVN_GETDISPINFOW.
        // The row number doubles as the index into the scheme's colours and DefaultBlockTable.
        item.pszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
    }
}

// Fills cellText for one cell; an unknown row or column leaves it empty. A slot holds the colour
// in its upper 24 bits and alpha in the low 8: 0x336699ff shows as "#336699" and "255".
void FormatCell(int row, int column)
{
    cellText[0] = L'\0';
    if (row < 0 || row >= BLOCK_TYPE_COUNT)
        return;
    const uint32_t slot = editScheme.colors[row];
    const char *name = DefaultBlockTable[row].name;
    switch (column) {
    case 0:
        std::swprintf(cellText, std::size(cellText), L"%d.", row);
        break;
    case 1:
        std::swprintf(cellText, std::size(cellText), L"%hs", name ? name : "");
        break;
    case 2:
        std::swprintf(cellText, std::size(cellText), L"#%06x", unsigned(slot >> 8));
        break;
    case 3:
        std::swprintf(cellText, std::size(cellText), L"%u", unsigned(slot & 0xff));
        break;
    default:
        break;
    }
}

void RowSelected(HWND dialog, int row)
{
    if (row < 0 || row >= BLOCK_TYPE_COUNT)
        return;
    // Must precede the SetDlgItemTextW calls: they raise EN_CHANGE, and FieldChanged then writes
    // to the slot of editRow. Set later, the previous row would receive this row's colour.
    editRow = row;
    const uint32_t slot = editScheme.colors[row];
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"#%06x", unsigned(slot >> 8));
    SetDlgItemTextW(dialog, IDC_BLOCK_COLOR, text);
    std::swprintf(text, std::size(text), L"%u", unsigned(slot & 0xff));
    SetDlgItemTextW(dialog, IDC_BLOCK_ALPHA, text);
    EnableWindow(GetDlgItem(dialog, IDC_BLOCK_COLOR), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_BLOCK_ALPHA), TRUE);
}

void RedrawEditedRow(HWND dialog)
{
    SendDlgItemMessageW(dialog, IDC_BLOCK_LIST, LVM_REDRAWITEMS, WPARAM(editRow), LPARAM(editRow));
}

void FieldChanged(HWND dialog, int field)
{
    wchar_t text[FIELD_UNITS] = {};
    switch (field) {
    case IDC_SCHEME_NAME: {
        const int length = GetDlgItemTextW(dialog, IDC_SCHEME_NAME, text, FIELD_UNITS);
        // Units past the typed length are zeroed, so a shorter name leaves no tail of the old one;
        // units beyond SCHEME_NAME_UNITS are dropped.
        for (int i = 0; i < SCHEME_NAME_UNITS; ++i)
            editScheme.name[i] = i < length ? char16_t(text[i]) : u'\0';
        break;
    }
    case IDC_BLOCK_COLOR: {
        const int length = GetDlgItemTextW(dialog, IDC_BLOCK_COLOR, text, FIELD_UNITS);
        // The returned value replaces the whole slot, alpha byte included.
        editScheme.colors[editRow] = ParseColorUnits(reinterpret_cast<const char16_t *>(text),
                                                     size_t(length), editScheme.colors[editRow]);
        RedrawEditedRow(dialog);
        break;
    }
    case IDC_BLOCK_ALPHA: {
        const UINT alpha = GetDlgItemInt(dialog, IDC_BLOCK_ALPHA, nullptr, FALSE);
        // Only the low eight bits are kept, so 300 is stored as 44. Empty or non-numeric text
        // reads as 0.
        editScheme.colors[editRow] = (editScheme.colors[editRow] & 0xffffff00u) | (alpha & 0xff);
        RedrawEditedRow(dialog);
        break;
    }
    default:
        break;
    }
}

} // namespace

INT_PTR CALLBACK SchemesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        InitSchemesDialog(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_SCHEME_LIST:
        if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_SELCANCEL)
            UpdateSchemeButtons(dialog);
        return FALSE;
    case IDC_ADD_SCHEME:
        AddScheme(dialog);
        return FALSE;
    case IDC_REMOVE_SCHEME:
        RemoveScheme(dialog);
        return FALSE;
    case IDC_EDIT_SCHEME:
        EditScheme(dialog);
        return FALSE;
    case IDOK:
    case IDCANCEL:
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK SchemeEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitEditor(dialog);
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header->idFrom != IDC_BLOCK_LIST)
            return FALSE;
        if (header->code == LVN_GETDISPINFOW) {
            auto *info = reinterpret_cast<NMLVDISPINFOW *>(lParam);
            if (info->item.mask & LVIF_TEXT) {
                FormatCell(info->item.iItem, info->item.iSubItem);
                info->item.pszText = cellText;
            }
        } else if (header->code == LVN_ITEMCHANGED) {
            const auto *change = reinterpret_cast<const NMLISTVIEW *>(lParam);
            // Changing the selection also notifies for the row that loses it; only the row gaining
            // it counts.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED))
                RowSelected(dialog, change->iItem);
        }
        return FALSE;
    }
    case WM_COMMAND:
        // Either way of closing keeps the edits, because they are already in editScheme and
        // EditScheme ignores the dialog's result.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        if (HIWORD(wParam) == EN_CHANGE)
            FieldChanged(dialog, LOWORD(wParam));
        return FALSE;
    default:
        return FALSE;
    }
}

void RunSchemesDialog(HWND owner)
{
    // The list view class must be registered before the editor opens, or its dialog could not be
    // created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SCHEMES), owner,
                    SchemesDialogProc, 0);
}
