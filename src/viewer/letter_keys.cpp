#include "letter_keys.h"

#include <QChar>
#include <QKeyEvent>

#include <cstdint>

namespace
{

#if defined(Q_OS_WIN)
// Windows names the letter keys by virtual key, 'A' to 'Z', whatever the layout types.
int PlacedLetter(const QKeyEvent *event)
{
    const quint32 vk = event->nativeVirtualKey();
    return vk >= 'A' && vk <= 'Z' ? Qt::Key_A + int(vk - 'A') : 0;
}
#else
// The letters of a US keyboard by place: the native code of each key, in the order A to Z.
#if defined(Q_OS_MACOS)
// macOS names keys by their virtual key code, which follows the place.
constexpr uint8_t kLetterCodes[26] = {
    0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22, 0x26, 0x28, 0x25, 0x2E,
    0x2D, 0x1F, 0x23, 0x0C, 0x0F, 0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06,
};
#else
// X11 and Wayland report the kernel's key code plus 8 as the scan code.
constexpr uint8_t kLetterCodes[26] = {
    38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
    57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52,
};
#endif

int PlacedLetter(const QKeyEvent *event)
{
#if defined(Q_OS_MACOS)
    const quint32 code = event->nativeVirtualKey();
#else
    const quint32 code = event->nativeScanCode();
#endif
    for (int i = 0; i < 26; ++i)
        if (code == kLetterCodes[i])
            return Qt::Key_A + i;
    return 0;
}
#endif

} // namespace

int LetterKey(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt codes a key that types a character by that character's upper case. Only letters
    // of another script than Latin are looked up: a Latin layout's own letters, also those
    // typed with AltGr, and its symbols stay what they are.
    if (key <= 0xff || key > 0xffff)
        return key;
    const QChar c = QChar(char16_t(key));
    if (!c.isLetter() || c.script() == QChar::Script_Latin)
        return key;
    const int placed = PlacedLetter(event);
    return placed != 0 ? placed : key;
}
