/*
 * Translates Qt's key codes, modifiers and typed text into the core's values, by arithmetic where
 * codes run in the same order and by a switch elsewhere. The functions keep no state, so they can
 * be called in any order.
 */
#include "qt_keys.h"

#include "keys.h"

int CoreKey(int qtKey)
{
    // Qt codes letters and digits by their upper-case character, as the core does.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // The offset from F1 carries over, so F3 gives KEY_F1 + 2; F7 and above end as KEY_OTHER.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F6)
        return KEY_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_PageUp:
        return KEY_PAGE_UP;
    case Qt::Key_PageDown:
        return KEY_PAGE_DOWN;
    case Qt::Key_Home:
        return KEY_HOME;
    case Qt::Key_End:
        return KEY_END;
    case Qt::Key_Left:
        return KEY_LEFT;
    case Qt::Key_Up:
        return KEY_UP;
    case Qt::Key_Right:
        return KEY_RIGHT;
    case Qt::Key_Down:
        return KEY_DOWN;
    case Qt::Key_Shift:
        return KEY_SHIFT;
    case Qt::Key_Control:
        return KEY_CONTROL;
    default:
        return KEY_OTHER;
    }
}

int CoreModifiers(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= KEY_MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        bits |= KEY_MOD_CTRL;
    if (modifiers & Qt::AltModifier)
        bits |= KEY_MOD_ALT;
    return bits;
}

char32_t TypedCharacter(int qtKey, const QString &text)
{
    // A character outside the basic plane takes two units, so it is not read from the text here.
    if (text.size() == 1)
        return text.at(0).unicode();
    if (qtKey == Qt::Key_Question)
        return U'?';
    if (qtKey == Qt::Key_Slash)
        return U'/';
    return 0;
}
