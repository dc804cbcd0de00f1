// The scheme store's registry back end: the values as the registry itself holds them,
// the product key, and the enumeration's value-name buffer.
#include "store_fixture.h"

#include <windows.h>

#include <string>

namespace store_test
{

namespace
{

// The tests' own key, under a parent that the fixture removes whole.
const wchar_t *const TEST_PARENT = L"Software\\Brontwell\\Gelvane\\Tests";
const char *const TEST_KEY = "Software\\Brontwell\\Gelvane\\Tests\\ColorSchemes";
const wchar_t *const TEST_KEY_WIDE = L"Software\\Brontwell\\Gelvane\\Tests\\ColorSchemes";

const wchar_t *const PRODUCT_KEY = L"Software\\Brontwell\\Gelvane\\ColorSchemes";

} // namespace

void OpenTestStore()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, TEST_PARENT);
}

void RemoveTestStore()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, TEST_PARENT);
}

const char *TestKeyPath()
{
    return TEST_KEY;
}

const char *UnreachableKeyPath()
{
    // The registry refuses a key name of more than 255 units.
    static const std::string path = std::string(TEST_KEY) + "\\" + std::string(300, 'x');
    return path.c_str();
}

namespace
{

// The type and data of a value read with the registry's own calls; type REG_NONE and no
// data when it cannot be read.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

RawValue ReadRaw(const wchar_t *keyPath, const wchar_t *name)
{
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    value.data.resize(4096);
    DWORD size = DWORD(value.data.size());
    if (RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) ==
        ERROR_SUCCESS)
        value.data.resize(size);
    else
        value = RawValue();
    RegCloseKey(key);
    return value;
}

TEST_F(SchemeStore, ValuesHaveTheRegistryTypesAndSizes)
{
    EXPECT_EQ(AddScheme(u"First"), 1);
    RawValue counter = ReadRaw(TEST_KEY_WIDE, L"schemeId");
    EXPECT_EQ(counter.type, DWORD(REG_DWORD));
    EXPECT_EQ(counter.data, (std::vector<uint8_t>{1, 0, 0, 0}));
    RawValue scheme = ReadRaw(TEST_KEY_WIDE, L"scheme 1");
    EXPECT_EQ(scheme.type, DWORD(REG_BINARY));
    ASSERT_EQ(scheme.data.size(), 1540u);
    EXPECT_EQ(std::vector<uint8_t>(scheme.data.begin(), scheme.data.begin() + 6),
              (std::vector<uint8_t>{1, 0, 0, 0, 'F', 0}));
}

// Whether this process runs under Wine, whose registry is a throw-away prefix here.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(ProductKey, SchemesLiveUnderTheCurrentUser)
{
    // The product key holds a real user's schemes outside Wine, so it is left alone there.
    if (!UnderWine())
        GTEST_SKIP() << "writes the user's own scheme key; runs under Wine only";
    RegDeleteTreeW(HKEY_CURRENT_USER, PRODUCT_KEY);
    int32_t id = 0;
    {
        SchemeKey key;
        ColorScheme scheme = {};
        SetName(scheme, u"product");
        ASSERT_TRUE(CreateScheme(scheme, key));
        id = scheme.id;
    }
    EXPECT_EQ(id, 1);
    EXPECT_EQ(ReadRaw(PRODUCT_KEY, L"schemeId").type, DWORD(REG_DWORD));
    RawValue scheme = ReadRaw(PRODUCT_KEY, L"scheme 1");
    EXPECT_EQ(scheme.type, DWORD(REG_BINARY));
    EXPECT_EQ(scheme.data.size(), 1540u);
    RegDeleteTreeW(HKEY_CURRENT_USER, PRODUCT_KEY);
}

struct ForeignName {
    const char *what;
    std::string name; // UTF-8
    bool counted;     // whether the enumeration takes the record stored under it
};

TEST_F(SchemeStore, EnumerationSkipsNamesLongerThanItsBuffer)
{
    const std::string emoji = "\xf0\x9f\x98\x80"; // two UTF-16 units
    std::string emoji24;
    for (int i = 0; i < 24; ++i)
        emoji24 += emoji;
    const ForeignName names[] = {
        {"49 units and the terminator fill the buffer", std::string(49, 'a'), true},
        {"50 units do not fit", std::string(50, 'b'), false},
        {"far longer than the buffer", std::string(300, 'c'), false},
        {"48 units in 24 characters and one more", emoji24 + "d", true},
        {"50 units in 25 characters", emoji24 + emoji, false},
    };
    // Each foreign record carries its row number plus 100 as its id. The scheme created
    // after them is found only if the enumeration goes on past the names that do not fit.
    for (size_t i = 0; i < std::size(names); ++i)
        SetRaw(names[i].name.c_str(), STORE_BINARY,
               RecordBytes(RecordWithId(int32_t(100 + i), u"foreign")));
    EXPECT_EQ(AddScheme(u"own"), 1);

    std::vector<int32_t> ids = SortedIds(StoredSchemes());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], 1);
    for (size_t i = 0; i < std::size(names); ++i) {
        bool found = std::find(ids.begin(), ids.end(), int32_t(100 + i)) != ids.end();
        EXPECT_EQ(found, names[i].counted) << names[i].what;
    }
}

} // namespace
} // namespace store_test
