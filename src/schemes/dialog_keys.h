// Keys shared by the scheme dialogs.
#ifndef GELVANE_DIALOG_KEYS_H
#define GELVANE_DIALOG_KEYS_H

#include <QKeyEvent>

// Return or Enter (the keypad's included) without a modifier: it ends a scheme dialog like
// Esc, since there is nothing to confirm or to throw away.
inline bool IsPlainEnter(const QKeyEvent *event)
{
    bool plain = event->modifiers() == Qt::NoModifier ||
                 (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    return plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

#endif
