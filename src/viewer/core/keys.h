// The keys and modifier bits the viewer core understands. Key codes are the desktop's
// virtual-key numbers (letters and digits by their upper-case character), so a Win32 shell
// passes its own codes through and another toolkit's shell translates to them.
#ifndef GELVANE_VIEWER_KEYS_H
#define GELVANE_VIEWER_KEYS_H

enum : int {
    KEY_NONE = 0,
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_0 = 0x30, // '0' to '9' are the digit keys
    KEY_A = 0x41, // 'A' to 'Z' are the letter keys
    KEY_F1 = 0x70,
    KEY_F2 = 0x71,
    KEY_F3 = 0x72,
    KEY_F4 = 0x73,
    KEY_F5 = 0x74,
    KEY_F6 = 0x75,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_OTHER = 0xFF, // any key that has no code of its own here
};

// Modifier keys held with a key.
enum : int { KEY_MOD_SHIFT = 0x1, KEY_MOD_CTRL = 0x2, KEY_MOD_ALT = 0x4 };

#endif
