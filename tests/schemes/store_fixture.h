// Helpers of the scheme store tests that run on both back ends: a fresh, empty store for
// each test, and short ways to create, list, read and plant values. Each back end's test
// file defines the four functions that say where its store lives.
#ifndef GELVANE_TESTS_STORE_FIXTURE_H
#define GELVANE_TESTS_STORE_FIXTURE_H

#include "color_scheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace store_test
{

// Makes the store that TestKeyPath names exist and be empty.
void OpenTestStore();
// Removes what OpenTestStore made and everything the test stored.
void RemoveTestStore();
// The key path the tests open, clear of the user's own schemes.
const char *TestKeyPath();
// A key path whose store cannot be opened while the test runs.
const char *UnreachableKeyPath();

class SchemeStore : public ::testing::Test
{
  protected:
    void SetUp() override { OpenTestStore(); }
    void TearDown() override { RemoveTestStore(); }
};

// Sets the name field to text (at most 255 units), ended by a 0 unit and cleared after it.
inline void SetName(ColorScheme &scheme, std::u16string_view text)
{
    size_t n = std::min<size_t>(text.size(), SCHEME_NAME_UNITS - 1);
    for (size_t i = 0; i < SCHEME_NAME_UNITS; ++i)
        scheme.name[i] = i < n ? text[i] : u'\0';
}

inline std::u16string Name(const ColorScheme &scheme)
{
    return std::u16string(scheme.name, size_t(SchemeNameLength(scheme)));
}

// Creates a scheme with the standard colours and returns its id, or 0 on failure.
inline int32_t AddScheme(std::u16string_view name)
{
    SchemeKey key(TestKeyPath());
    ColorScheme scheme = {};
    SetName(scheme, name);
    return CreateScheme(scheme, key) ? scheme.id : 0;
}

// Every stored scheme, in enumeration order.
inline std::vector<ColorScheme> StoredSchemes()
{
    std::vector<ColorScheme> out;
    SchemeKey key(TestKeyPath());
    ColorScheme scheme;
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
        out.push_back(scheme);
    return out;
}

// The stored scheme with that id; id 0 when there is none.
inline ColorScheme StoredScheme(int32_t id)
{
    SchemeKey key(TestKeyPath());
    ColorScheme scheme = {};
    scheme.id = id;
    return ReadScheme(scheme, key) ? scheme : ColorScheme{};
}

// The ids of schemes, sorted: the order the back end enumerates in is its own.
inline std::vector<int32_t> SortedIds(const std::vector<ColorScheme> &schemes)
{
    std::vector<int32_t> ids;
    for (const ColorScheme &s : schemes)
        ids.push_back(s.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The scheme with that id among schemes; id 0 when there is none.
inline ColorScheme WithId(const std::vector<ColorScheme> &schemes, int32_t id)
{
    for (const ColorScheme &s : schemes)
        if (s.id == id)
            return s;
    return ColorScheme{};
}

// The type and bytes of the stored value called name; STORE_NONE when it cannot be read.
inline uint32_t ValueType(const char *name, std::vector<uint8_t> &bytes)
{
    SchemeKey key(TestKeyPath());
    bytes.assign(4096, 0);
    uint32_t type = STORE_NONE;
    uint32_t size = uint32_t(bytes.size());
    if (StoreQuery(key.get(), name, &type, bytes.data(), &size) != STORE_OK)
        return STORE_NONE;
    bytes.resize(size);
    return type;
}

// Stores a value as given, for values the scheme code would never write.
inline void SetRaw(const char *name, uint32_t type, const std::vector<uint8_t> &bytes)
{
    SchemeKey key(TestKeyPath());
    ASSERT_EQ(StoreSet(key.get(), name, type, bytes.data(), uint32_t(bytes.size())), STORE_OK);
}

inline ColorScheme RecordWithId(int32_t id, std::u16string_view name)
{
    ColorScheme scheme = {};
    scheme.id = id;
    SetName(scheme, name);
    scheme.colors[0] = 0x11223344;
    return scheme;
}

// The bytes that WriteScheme stores for scheme; the value is removed again.
inline std::vector<uint8_t> RecordBytes(const ColorScheme &scheme)
{
    std::vector<uint8_t> bytes;
    {
        SchemeKey key(TestKeyPath());
        EXPECT_TRUE(WriteScheme(scheme, key));
    }
    char name[50];
    SchemeValueName(scheme.id, name);
    ValueType(name, bytes);
    SchemeKey key(TestKeyPath());
    StoreDelete(key.get(), name);
    return bytes;
}

} // namespace store_test

#endif
