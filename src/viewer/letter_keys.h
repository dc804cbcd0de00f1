// The key a press stands for, with the letter keys known by where they lie on the keyboard
// when the layout types no Latin letter with them: under a Cyrillic or Greek layout the
// keys W, A, S, D, E, Q, O still pan, zoom and open, as the same keys do on a Latin one.
#ifndef GELVANE_VIEWER_LETTER_KEYS_H
#define GELVANE_VIEWER_LETTER_KEYS_H

class QKeyEvent;

// The Qt::Key code of event: its own, or for a key that types a letter of another script
// than Latin the letter key at that place of a US keyboard, when the platform says where.
int LetterKey(const QKeyEvent *event);

#endif
