// The keyboard accelerators of the menu commands. Virtual-key entries match a key with no
// modifier held and act instead of the key press; character entries match the character a
// key types (so the keypad digits act like the others) and act after the key press.
#ifndef GELVANE_VIEWER_ACCELERATORS_H
#define GELVANE_VIEWER_ACCELERATORS_H

#include <QString>
#include <Qt>

// The command of the virtual-key accelerator for key (a Qt::Key code), or 0.
int VirtualKeyCommand(int key, Qt::KeyboardModifiers modifiers);

// The command of the character accelerator for a key press that typed text, or 0.
int CharacterCommand(int key, Qt::KeyboardModifiers modifiers, const QString &text);

#endif
