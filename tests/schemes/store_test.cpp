// The scheme store on whichever back end this executable is linked with.
#include "store_fixture.h"

namespace store_test
{
namespace
{

TEST_F(SchemeStore, FirstSchemeOfAnEmptyStore)
{
    EXPECT_TRUE(StoredSchemes().empty());
    EXPECT_EQ(AddScheme(u"First"), 1);

    std::vector<uint8_t> bytes;
    ASSERT_EQ(ValueType("schemeId", bytes), STORE_DWORD);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_EQ(ValueType("scheme 1", bytes), STORE_BINARY);
    ASSERT_EQ(bytes.size(), 1540u);
    // id, then the name in UTF-16LE, then Stone's slot as alpha, blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{1, 0, 0, 0, 'F', 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 520, bytes.begin() + 524),
              (std::vector<uint8_t>{0xff, 0x78, 0x78, 0x78}));

    std::vector<ColorScheme> schemes = StoredSchemes();
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_EQ(Name(schemes[0]), u"First");
}

TEST_F(SchemeStore, RecordLayoutRoundTrips)
{
    ColorScheme scheme = RecordWithId(-7, u"Gr\u00fcn \U0001F600");
    for (int i = 0; i < 256; ++i)
        scheme.colors[i] = 0x01020300u + uint32_t(i);
    scheme.colors[255] = 0xa1b2c3d4;
    std::vector<uint8_t> bytes = RecordBytes(scheme);
    ASSERT_EQ(bytes.size(), 1540u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0xf9, 0xff, 0xff, 0xff}));
    EXPECT_EQ(bytes[4 + 2 * 2], 0xfc); // u-umlaut, low byte first
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0xd4, 0xc3, 0xb2, 0xa1}));

    SchemeKey key(TestKeyPath());
    ASSERT_TRUE(WriteScheme(scheme, key));
    ColorScheme back = {};
    back.id = -7;
    ASSERT_TRUE(ReadScheme(back, key));
    EXPECT_EQ(memcmp(&back, &scheme, sizeof scheme), 0);
}

// A scheme stored before the blocks of ids 146 to 255 had rows holds 0 in their slots:
// those read as the standard colours, while a 0 below 146 and any other word stay.
TEST_F(SchemeStore, ZeroLaterSlotsReadAsTheStandardColours)
{
    ColorScheme standard = {};
    DefaultSchemeColors(standard);
    ColorScheme old = RecordWithId(3, u"old");
    old.colors[1] = 0;
    old.colors[2] = 0x112233ff;
    old.colors[200] = 0x445566ff;
    old.colors[201] = 0x00000001;
    SchemeKey key(TestKeyPath());
    ASSERT_TRUE(WriteScheme(old, key));
    ColorScheme back = {};
    back.id = 3;
    ASSERT_TRUE(ReadScheme(back, key));
    EXPECT_EQ(back.colors[1], 0u);
    EXPECT_EQ(back.colors[2], 0x112233ffu);
    EXPECT_EQ(back.colors[200], 0x445566ffu);
    EXPECT_EQ(back.colors[201], 0x00000001u);
    for (int i = 146; i < 256; ++i)
        EXPECT_EQ(back.colors[i], i == 200 || i == 201 ? old.colors[i] : standard.colors[i])
            << "slot " << i;
    EXPECT_EQ(back.colors[170], 0xa88d12ffu); // hay bale, opaque
    EXPECT_EQ(back.colors[160], 0xfefefe7fu); // stained glass pane, half alpha
}

TEST_F(SchemeStore, IdsAreNeverReused)
{
    EXPECT_EQ(AddScheme(u"a"), 1);
    EXPECT_EQ(AddScheme(u"b"), 2);
    EXPECT_EQ(AddScheme(u"c"), 3);
    {
        SchemeKey key(TestKeyPath());
        EXPECT_TRUE(DeleteScheme(3, key));
        EXPECT_FALSE(DeleteScheme(3, key));
    }
    EXPECT_EQ(AddScheme(u"d"), 4);
    EXPECT_EQ(SortedIds(StoredSchemes()), (std::vector<int32_t>{1, 2, 4}));

    // A counter that went back, or is no longer a 4-byte number, never leads to a stored
    // scheme being overwritten.
    SetRaw("schemeId", STORE_DWORD, {1, 0, 0, 0});
    EXPECT_EQ(AddScheme(u"e"), 3);
    EXPECT_EQ(Name(StoredScheme(2)), u"b");
    SetRaw("schemeId", STORE_BINARY, {9, 9});
    EXPECT_EQ(AddScheme(u"f"), 5);
    EXPECT_EQ(Name(StoredScheme(4)), u"d");
}

TEST_F(SchemeStore, EnumerationTakesOnlyWholeBinaryRecords)
{
    EXPECT_EQ(AddScheme(u"one"), 1);
    ColorScheme foreign = RecordWithId(42, u"foreign");
    std::vector<uint8_t> record = RecordBytes(foreign);
    SetRaw("something else", STORE_BINARY, record);
    SetRaw("short", STORE_BINARY, std::vector<uint8_t>(record.begin(), record.end() - 1));
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    SetRaw("long", STORE_BINARY, longer);
    SetRaw("text", 1, record);
    SetRaw("dword", STORE_DWORD, record);
    EXPECT_EQ(AddScheme(u"two"), 2);

    // "schemeId" is never a scheme; the foreign record counts with the id of its data.
    std::vector<ColorScheme> schemes = StoredSchemes();
    EXPECT_EQ(SortedIds(schemes), (std::vector<int32_t>{1, 2, 42}));
    EXPECT_EQ(Name(WithId(schemes, 42)), u"foreign");
    EXPECT_EQ(WithId(schemes, 42).colors[0], 0x11223344u);

    // A short or long value under a scheme's name is not read as that scheme.
    SetRaw("scheme 2", STORE_BINARY, std::vector<uint8_t>(100, 0));
    ColorScheme kept = RecordWithId(2, u"kept");
    SchemeKey key(TestKeyPath());
    EXPECT_FALSE(ReadScheme(kept, key));
    EXPECT_EQ(Name(kept), u"kept");
    EXPECT_EQ(kept.colors[0], 0x11223344u);
}

TEST_F(SchemeStore, RecordClaimingAnotherValuesIdIsLeftOut)
{
    const std::vector<uint8_t> impostor = RecordBytes(RecordWithId(2, u"impostor"));
    const std::vector<uint8_t> seven = RecordBytes(RecordWithId(7, u"seven"));
    const std::vector<uint8_t> six = RecordBytes(RecordWithId(6, u"six"));
    EXPECT_EQ(AddScheme(u"a"), 1);
    EXPECT_EQ(AddScheme(u"b"), 2);
    // Listed as scheme 2, the copy under "scheme 9" would have edits and removals land on
    // the real scheme 2, and the one under "scheme 5" on a value that is no scheme at all;
    // a record whose id names no value is still listed by that id.
    SetRaw("scheme 9", STORE_BINARY, impostor);
    SetRaw("scheme 8", STORE_BINARY, seven);
    SetRaw("scheme 6", STORE_DWORD, {6, 0, 0, 0});
    SetRaw("scheme 5", STORE_BINARY, six);

    std::vector<ColorScheme> schemes = StoredSchemes();
    EXPECT_EQ(SortedIds(schemes), (std::vector<int32_t>{1, 2, 7}));
    EXPECT_EQ(Name(WithId(schemes, 2)), u"b");
    EXPECT_EQ(Name(WithId(schemes, 7)), u"seven");
}

TEST_F(SchemeStore, ValueNamesIgnoreCase)
{
    for (const char16_t *name : {u"a", u"b", u"c"})
        AddScheme(name);
    std::vector<uint8_t> third;
    ASSERT_EQ(ValueType("scheme 3", third), STORE_BINARY);
    third[4] = 'C';
    SetRaw("SCHEME 3", STORE_BINARY, third);
    {
        SchemeKey key(TestKeyPath());
        ASSERT_TRUE(WriteScheme(RecordWithId(1, u"a renamed"), key));
        EXPECT_EQ(StoreDelete(key.get(), "Scheme 2"), STORE_OK);
    }

    std::vector<ColorScheme> schemes = StoredSchemes();
    ASSERT_EQ(SortedIds(schemes), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Name(WithId(schemes, 1)), u"a renamed");
    EXPECT_EQ(Name(WithId(schemes, 3)), u"C");
}

TEST_F(SchemeStore, NameWithoutTerminatorEndsWithTheField)
{
    ColorScheme scheme = RecordWithId(5, u"");
    for (char16_t &unit : scheme.name)
        unit = u'x';
    SchemeKey key(TestKeyPath());
    ASSERT_TRUE(WriteScheme(scheme, key));
    ColorScheme back = {};
    back.id = 5;
    ASSERT_TRUE(ReadScheme(back, key));
    EXPECT_EQ(SchemeNameLength(back), 256);
    EXPECT_EQ(Name(back), std::u16string(256, u'x'));
}

TEST_F(SchemeStore, UnreachableStoreReadsEmptyAndWritesNothing)
{
    SchemeKey key(UnreachableKeyPath());
    EXPECT_EQ(key.get(), nullptr);
    ColorScheme scheme = RecordWithId(1, u"x");
    EXPECT_EQ(NextScheme(0, scheme, key), 0);
    EXPECT_FALSE(CreateScheme(scheme, key));
    EXPECT_FALSE(WriteScheme(scheme, key));
    EXPECT_FALSE(ReadScheme(scheme, key));
    EXPECT_FALSE(DeleteScheme(1, key));
    EXPECT_EQ(Name(scheme), u"x");
}

struct StandardCase {
    int id;
    const char *name;
    uint32_t word; // 0xRRGGBBAA
};
const StandardCase kStandardCases[] = {
    {1, "Stone", 0x787878ff},
    {8, "Water", 0x295dfe88},
    {20, "Glass", 0xc0f6fe7f},
    {79, "Ice", 0x7dacfe9c},
    {143, "Wooden Button", 0x000000},
    {0, "Air", 0x00000000},
    {2, "Grass", 0x78b34dff},
    {159, "Stained Clay", 0xd1b2a1ff},
    {166, "Barrier", 0},
    {253, "no block", 0},
    {255, "Structure Block", 0x59495aff},
};

TEST(StandardColors, FromTheBuiltInTable)
{
    ColorScheme scheme = {};
    scheme.id = 9;
    SetName(scheme, u"kept");
    for (uint32_t &slot : scheme.colors)
        slot = 0xdeadbeef;
    DefaultSchemeColors(scheme);
    for (const StandardCase &c : kStandardCases)
        EXPECT_EQ(scheme.colors[c.id], c.word) << c.name;
    EXPECT_EQ(scheme.id, 9);
    EXPECT_EQ(Name(scheme), u"kept");
}

} // namespace
} // namespace store_test
