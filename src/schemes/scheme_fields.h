// The texts of the scheme dialogs: scheme names as Qt strings, the editor's cell texts, and
// the parsing of its colour and alpha fields.
#ifndef GELVANE_SCHEME_FIELDS_H
#define GELVANE_SCHEME_FIELDS_H

#include "color_scheme.h"

#include <QString>

// The most name units the editor's name field keeps.
constexpr int SCHEME_NAME_FIELD_UNITS = 254;
// The most units of the colour field that are parsed.
constexpr int COLOR_FIELD_UNITS = 254;

// The scheme's name up to its terminator, or the whole field when it has none.
QString SchemeName(const ColorScheme &scheme);

// Stores the first maxUnits units of text (at most 255) as the scheme's name, ends it with
// a 0 unit and clears the rest of the field.
void SetSchemeName(ColorScheme &scheme, const QString &text, int maxUnits);

// The colour word slot with its red, green and blue replaced by the last six hex digits
// of text (fewer digits are right-aligned); every unit that is not a hex digit is skipped
// and the alpha byte is kept.
uint32_t ParseColorField(const QString &text, uint32_t slot);

// The colour word slot with its alpha byte replaced by the low 8 bits of text read as an
// unsigned decimal number; red, green and blue are kept.
uint32_t ParseAlphaField(const QString &text, uint32_t slot);

// Reads text as a dialog reads an unsigned number field: leading blanks are skipped and the
// decimal digits that follow are the number, up to the first other character. Text with no
// digit there, or a number above 4294967295, gives 0.
uint32_t FieldNumber(const QString &text);

// The text of the editor's cell in block row row (0 to 145) and column column: "Id", "Name",
// "Color", "Alpha".
QString SchemeCellText(const ColorScheme &scheme, int row, int column);

#endif
