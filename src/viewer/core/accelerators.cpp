#include "accelerators.h"

#include "keys.h"
#include "view_commands.h"

#include <span>

namespace
{

struct VirtualKeyAccelerator {
    int key;
    int command;
};

const VirtualKeyAccelerator kVirtualKeys[] = {
    {KEY_F2, IDM_JUMP_SPAWN},
    {KEY_F3, IDM_JUMP_PLAYER},
    {KEY_F5, IDM_VIEW_NETHER},
    {KEY_F6, IDM_VIEW_END},
};

// Characters typed without Alt; control characters are matched through their letter key,
// since not every platform reports the character that Ctrl with a letter types.
struct CharacterAccelerator {
    char32_t character;
    int command;
};

const CharacterAccelerator kCharacters[] = {
    {U'1', IDM_LIGHTING},         {U'2', IDM_CAVE_MODE}, {U'3', IDM_HIDE_OBSCURED},
    {U'4', IDM_DEPTH_SHADING},    {U'5', IDM_MOB_SPAWN}, {U'6', IDM_BLOCK_VARIANTS},
    {U'7', IDM_BIOME_TINT},       {0x0F, IDM_OPEN},      {0x17, IDM_CLOSE},
    {0x03, IDM_COPY_COORDINATES}, {0x07, IDM_GO_TO},     {0x12, IDM_RELOAD},
    {0x06, IDM_FIND_BLOCK},
};

// Characters typed with Alt held.
const CharacterAccelerator kAltCharacters[] = {
    {U'?', IDM_ABOUT},
    {U'/', IDM_ABOUT},
};

// The character a key press typed, or 0 when it typed none.
char32_t TypedCharacter(int key, int modifiers, char32_t typed)
{
    // With Ctrl held a letter key types its control character, and with Ctrl and Alt
    // together nothing that these tables know.
    if (modifiers & KEY_MOD_CTRL) {
        if (modifiers & KEY_MOD_ALT)
            return 0;
        return key >= 'A' && key <= 'Z' ? char32_t(key - 'A' + 1) : 0;
    }
    return typed;
}

} // namespace

int VirtualKeyCommand(int key, int modifiers)
{
    if (modifiers & (KEY_MOD_SHIFT | KEY_MOD_CTRL | KEY_MOD_ALT))
        return 0;
    for (const VirtualKeyAccelerator &a : kVirtualKeys)
        if (a.key == key)
            return a.command;
    return 0;
}

int CharacterCommand(int key, int modifiers, char32_t typed)
{
    char32_t character = TypedCharacter(key, modifiers, typed);
    if (character == 0)
        return 0;
    std::span<const CharacterAccelerator> table(kCharacters);
    if (modifiers & KEY_MOD_ALT)
        table = kAltCharacters;
    for (const CharacterAccelerator &a : table)
        if (a.character == character)
            return a.command;
    return 0;
}
