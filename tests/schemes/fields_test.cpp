#include "scheme_fields.h"

#include <gtest/gtest.h>

namespace
{

// Every case starts from the slot 0x445566a5: alpha 0xa5, colour 0x445566.
constexpr uint32_t SLOT = 0x445566a5;

struct FieldCase {
    const char *text;
    uint32_t expected; // the slot after the field was parsed
};

const FieldCase kColorCases[] = {
    {"#ff8000", 0xff8000a5},   {"ABC", 0x000abca5}, // fewer digits are right-aligned
    {"#a1b2c3d4", 0xb2c3d4a5},                      // the last six digits count
    {"ff 00 00", 0xff0000a5},                       // blanks are skipped
    {"", 0x000000a5},          {"#", 0x000000a5},
    {"g1h2z", 0x000012a5}, // letters past f are skipped
    {"#FfEeDd", 0xffeedda5},
};

TEST(ColorField, KeepsAlphaAndTakesTheLastSixHexDigits)
{
    for (const FieldCase &c : kColorCases)
        EXPECT_EQ(ParseColorField(QString::fromLatin1(c.text), SLOT), c.expected) << c.text;
    // Only the first 254 units are read.
    QString longText = QString(253, u'0') + "12";
    EXPECT_EQ(ParseColorField(longText, SLOT), 0x000001a5u);
}

const FieldCase kAlphaCases[] = {
    {"300", 0x4455662c}, // low 8 bits
    {"256", 0x44556600},        {"", 0x44556600},     {"abc", 0x44556600},
    {"255", 0x445566ff},        {"  77", 0x4455664d}, // leading blanks are skipped
    {"12abc", 0x4455660c},      {"-5", 0x44556600},   {"4294967295", 0x445566ff},
    {"4294967296", 0x44556600}, // beyond 32 bits: no number
};

TEST(AlphaField, KeepsColourAndTakesTheLowByteOfTheNumber)
{
    for (const FieldCase &c : kAlphaCases)
        EXPECT_EQ(ParseAlphaField(QString::fromLatin1(c.text), SLOT), c.expected) << c.text;
}

TEST(SchemeNameField, CutsAtTheLimitAndClearsTheRest)
{
    ColorScheme scheme;
    for (char16_t &unit : scheme.name)
        unit = u'z';
    SetSchemeName(scheme, QString(300, u'n'), 254);
    EXPECT_EQ(SchemeNameLength(scheme), 254);
    EXPECT_EQ(scheme.name[255], 0);
    SetSchemeName(scheme, "Color Scheme", 255);
    EXPECT_EQ(SchemeName(scheme), "Color Scheme");
    EXPECT_EQ(scheme.name[13], 0);
}

TEST(EditorCells, FormatTheRowAndItsSlot)
{
    ColorScheme scheme = {};
    scheme.colors[8] = 0x295dfe88;
    scheme.colors[145] = 0x0000ff01;
    struct Cell {
        int row, column;
        const char *text;
    } cells[] = {
        {0, 0, "0."},      {145, 0, "145."},  {8, 1, "Water"},          {36, 1, ""},
        {145, 1, "Anvil"}, {8, 2, "#295dfe"}, {145, 2, "#0000ff"},      {8, 3, "136"},
        {145, 3, "1"},     {0, 2, "#000000"}, {159, 1, "Stained Clay"}, {255, 0, "255."},
        {256, 0, ""},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(SchemeCellText(scheme, c.row, c.column), c.text)
            << "row " << c.row << " column " << c.column;
}

} // namespace
