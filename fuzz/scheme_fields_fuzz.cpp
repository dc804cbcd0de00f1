// The editor's field parsers over arbitrary UTF-16 text (lone surrogates and 0 units
// included): colour and alpha fields, the unsigned number rule, scheme names and cell texts.
#include "color_scheme.h"
#include "scheme_fields.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void Fail(const char *what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    uint32_t slot;
    memcpy(&slot, data, 4);
    const int maxUnits = (int(data[4]) - 64) * 2;
    QString text;
    for (size_t i = 5; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | data[i + 1] << 8)));

    if ((ParseColorField(text, slot) & 0xff) != (slot & 0xff))
        Fail("the colour field changed the alpha byte");
    const uint32_t alpha = ParseAlphaField(text, slot);
    if ((alpha & 0xffffff00) != (slot & 0xffffff00) || (alpha & 0xff) != (FieldNumber(text) & 0xff))
        Fail("the alpha field changed more than the alpha byte");
    if (FieldNumber(text + u'x') != FieldNumber(text))
        Fail("a character after the number changed it");

    // A name keeps at most 255 units, stops at the first 0 unit and is always terminated.
    ColorScheme scheme;
    memset(&scheme, 0xff, sizeof scheme);
    SetSchemeName(scheme, text, maxUnits);
    const int kept = std::clamp(maxUnits, 0, SCHEME_NAME_UNITS - 1);
    QString expected = text.left(kept);
    const qsizetype nul = expected.indexOf(QChar(u'\0'));
    if (nul >= 0)
        expected.truncate(nul);
    if (scheme.name[SCHEME_NAME_UNITS - 1] != 0 || SchemeName(scheme) != expected)
        Fail("the scheme name did not come back as it was set");

    for (int row = -1; row <= 146; row += 49)
        for (int column = 0; column < 5; column++)
            SchemeCellText(scheme, row, column);
    return 0;
}
