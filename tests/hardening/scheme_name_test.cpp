// Scheme names read back unit for unit, whatever the units are.
#include "color_scheme.h"
#include "scheme_fields.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

TEST(SchemeNameUnits, ReadBackAsStored)
{
    // A leading U+FEFF can be consumed as a byte order mark by a text decoder, and an unpaired
    // surrogate has no valid UTF-8 form, so a name passed through such a conversion would come
    // back changed.
    const char16_t bom[] = {0xFEFF, u'A', u'b'};
    const char16_t lone[] = {u'A', 0xD800, u'B', 0xDC00};
    for (const QString &text : {QString(reinterpret_cast<const QChar *>(bom), 3),
                                QString(reinterpret_cast<const QChar *>(lone), 4)}) {
        ColorScheme scheme;
        memset(&scheme, 0, sizeof scheme);
        SetSchemeName(scheme, text, 254);
        EXPECT_EQ(SchemeName(scheme), text) << "first unit " << std::hex << int(text[0].unicode());
    }
}
