// The keyboard accelerators of the menu commands. Virtual-key entries match a key with no
// modifier held and act instead of the key press; character entries match the character a
// key types (so the keypad digits act like the others) and act after the key press.
#ifndef GELVANE_VIEWER_ACCELERATORS_H
#define GELVANE_VIEWER_ACCELERATORS_H

// The command of the virtual-key accelerator for key (a KEY_ code) with the KEY_MOD_ bits held,
// or 0.
int VirtualKeyCommand(int key, int modifiers);

// The command of the character accelerator for a key press (a KEY_ code with the KEY_MOD_ bits
// held) that typed the character typed (0 when it typed none), or 0.
int CharacterCommand(int key, int modifiers, char32_t typed);

#endif
