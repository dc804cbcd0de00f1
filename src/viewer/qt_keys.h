// Qt's key codes and modifiers in the viewer core's terms.
#ifndef GELVANE_VIEWER_QT_KEYS_H
#define GELVANE_VIEWER_QT_KEYS_H

#include <QString>
#include <Qt>

// The KEY_ code of a Qt::Key code; KEY_OTHER for a key the core has no code for.
int CoreKey(int qtKey);

// The KEY_MOD_ bits of Qt's modifiers (the keypad flag is no modifier).
int CoreModifiers(Qt::KeyboardModifiers modifiers);

// The character a key press typed: its one-unit text, else the character that a question
// mark or slash key stands for (Alt may keep the text from being reported), else 0.
char32_t TypedCharacter(int qtKey, const QString &text);

#endif
