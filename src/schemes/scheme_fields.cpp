/*
 * Converts between a scheme's stored fields and dialog text. The functions keep no state: the
 * field parsers take the old colour word and return the new one. Alpha is the word's low byte,
 * with the colour in the 24 bits above.
 */
#include "scheme_fields.h"

#include "render/block_table.h"

#include <algorithm>

QString SchemeName(const ColorScheme &scheme)
{
    // The units are copied as they stand: decoding them as UTF-16 would take a leading
    // U+FEFF for a byte order mark and drop it, so the name would not read back as typed.
    return QString(reinterpret_cast<const QChar *>(scheme.name), SchemeNameLength(scheme));
}

void SetSchemeName(ColorScheme &scheme, const QString &text, int maxUnits)
{
    // The clamp keeps the last unit free for the terminator and turns a negative maxUnits into an
    // empty name.
    int n = int(std::min<qsizetype>(text.size(), std::clamp(maxUnits, 0, SCHEME_NAME_UNITS - 1)));
    for (int i = 0; i < SCHEME_NAME_UNITS; ++i)
        scheme.name[i] = i < n ? char16_t(text[i].unicode()) : u'\0';
}

uint32_t ParseColorField(const QString &text, uint32_t slot)
{
    const qsizetype n = std::min<qsizetype>(text.size(), COLOR_FIELD_UNITS);
    return ParseColorUnits(reinterpret_cast<const char16_t *>(text.utf16()), size_t(n), slot);
}

uint32_t ParseAlphaField(const QString &text, uint32_t slot)
{
    // The number wraps rather than saturates: 300 gives alpha 44.
    return (slot & 0xffffff00) | (FieldNumber(text) & 0xff);
}

uint32_t FieldNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    uint64_t value = 0;
    qsizetype first = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so value never grows enough to overflow 64 bits, however long
        // the text.
        if (value > 0xffffffffu)
            return 0;
    }
    return i > first ? uint32_t(value) : 0;
}

QString SchemeCellText(const ColorScheme &scheme, int row, int column)
{
    if (row < 0 || row >= BLOCK_TYPE_COUNT)
        return QString();
    uint32_t slot = scheme.colors[row];
    switch (column) {
    case 0:
        return QString::number(row) + u'.';
    case 1:
        return QString::fromLatin1(DefaultBlockTable[row].name ? DefaultBlockTable[row].name : "");
    case 2:
        // A slot of 0x00ff8040 shows as #00ff80 here and as 64 in the alpha column.
        return QStringLiteral("#%1").arg(slot >> 8, 6, 16, QLatin1Char('0'));
    case 3:
        return QString::number(slot & 0xff);
    default:
        return QString();
    }
}
