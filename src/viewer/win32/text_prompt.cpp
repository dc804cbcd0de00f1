/*
 * Runs a modal dialog whose texts travel in one Prompt on the caller's stack. PromptForText
 * converts them to UTF-16, the dialog procedure fills the controls and on OK writes the field back
 * into the same Prompt, and the result returns as UTF-8.
 */
#include "text_prompt.h"

#include "resource_ids.h"
#include "wide_text.h"

namespace
{

// What the dialog shows and, once OK is chosen, what was typed.
struct Prompt {
    std::wstring title, label, text;
};

INT_PTR CALLBACK PromptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const Prompt *prompt = reinterpret_cast<const Prompt *>(lParam);
        // Only WM_INITDIALOG brings the pointer, so it is kept for the OK command. It stays valid
        // because DialogBoxParamW returns only after the dialog has ended.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, prompt->title.c_str());
        SetDlgItemTextW(dialog, IDC_PROMPT_LABEL, prompt->label.c_str());
        SetDlgItemTextW(dialog, IDC_PROMPT_TEXT, prompt->text.c_str());
        return TRUE;
    }
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return FALSE;
    if (LOWORD(wParam) == IDOK) {
        auto *prompt = reinterpret_cast<Prompt *>(GetWindowLongPtrW(dialog, DWLP_USER));
        HWND field = GetDlgItem(dialog, IDC_PROMPT_TEXT);
        // One extra unit for the terminator: "abc" needs a buffer of 4, and the resize to the 3
        // units copied drops it again.
        std::wstring text(size_t(GetWindowTextLengthW(field)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(field, text.data(), int(text.size()))));
        prompt->text = text;
    }
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

} // namespace

bool PromptForText(HWND owner, const std::string &title, const std::string &label,
                   const std::string &initial, std::string *text)
{
    Prompt prompt{WideText(title), WideText(label), WideText(initial)};
    // A dialog that cannot be created gives a result other than IDOK too, so *text stays
    // untouched.
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEXT_PROMPT), owner,
                        PromptDialogProc, LPARAM(&prompt)) != IDOK)
        return false;
    *text = Utf8Text(prompt.text);
    return true;
}
