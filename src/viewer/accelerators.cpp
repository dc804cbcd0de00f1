#include "accelerators.h"

#include "view_commands.h"

#include <span>

namespace
{

struct VirtualKeyAccelerator {
    int key;
    int command;
};

const VirtualKeyAccelerator kVirtualKeys[] = {
    {Qt::Key_F2, IDM_JUMP_SPAWN},
    {Qt::Key_F3, IDM_JUMP_PLAYER},
    {Qt::Key_F5, IDM_VIEW_NETHER},
    {Qt::Key_F6, IDM_VIEW_END},
};

// Characters typed without Alt; control characters are matched through their letter key,
// since not every platform reports the character that Ctrl with a letter types.
struct CharacterAccelerator {
    char16_t character;
    int command;
};

const CharacterAccelerator kCharacters[] = {
    {u'1', IDM_LIGHTING},      {u'2', IDM_CAVE_MODE}, {u'3', IDM_HIDE_OBSCURED},
    {u'4', IDM_DEPTH_SHADING}, {u'5', IDM_MOB_SPAWN}, {0x0F, IDM_OPEN},
    {0x17, IDM_CLOSE},
};

// Keys held with Ctrl and the control character they type.
struct ControlKey {
    int key;
    char16_t character;
};

const ControlKey kControlKeys[] = {
    {Qt::Key_O, 0x0F},
    {Qt::Key_W, 0x17},
};

// Characters typed with Alt held.
const CharacterAccelerator kAltCharacters[] = {
    {u'?', IDM_ABOUT},
    {u'/', IDM_ABOUT},
};

// The character a key press typed, or 0 when it typed none.
char16_t TypedCharacter(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // With Ctrl held only the letters of the control characters type anything, and with
    // Ctrl and Alt together nothing that this table knows.
    if (modifiers & Qt::ControlModifier) {
        if (modifiers & Qt::AltModifier)
            return 0;
        for (const ControlKey &c : kControlKeys)
            if (c.key == key)
                return c.character;
        return 0;
    }
    if (text.size() == 1)
        return text.at(0).unicode();
    if (key == Qt::Key_Question)
        return u'?';
    if (key == Qt::Key_Slash)
        return u'/';
    return 0;
}

} // namespace

int VirtualKeyCommand(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return 0;
    for (const VirtualKeyAccelerator &a : kVirtualKeys)
        if (a.key == key)
            return a.command;
    return 0;
}

int CharacterCommand(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    char16_t typed = TypedCharacter(key, modifiers, text);
    if (typed == 0)
        return 0;
    std::span<const CharacterAccelerator> table(kCharacters);
    if (modifiers & Qt::AltModifier)
        table = kAltCharacters;
    for (const CharacterAccelerator &a : table)
        if (a.character == typed)
            return a.command;
    return 0;
}
