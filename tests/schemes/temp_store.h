// Helpers of the scheme tests: a scheme store in a fresh configuration folder, and short
// ways to create and list schemes.
#ifndef GELVANE_TESTS_TEMP_STORE_H
#define GELVANE_TESTS_TEMP_STORE_H

#include "color_scheme.h"
#include "fixture.h"
#include "scheme_fields.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Points the store at a new, empty configuration folder while it lives.
struct TempStore {
    TempStore() : dir(fixture::TempDir("gelvane-schemes"))
    {
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~TempStore() { std::filesystem::remove_all(dir); }
    TempStore(const TempStore &) = delete;
    TempStore &operator=(const TempStore &) = delete;

    std::string file() const { return dir + "/Brontwell/Gelvane/settings.db"; }

    std::string dir;
};

// Creates a scheme with the standard colours and returns its id, or 0 on failure.
inline int32_t AddScheme(const QString &name)
{
    SchemeKey key;
    ColorScheme scheme = {};
    SetSchemeName(scheme, name, 255);
    return CreateScheme(scheme, key) ? scheme.id : 0;
}

// Every stored scheme, in enumeration order.
inline std::vector<ColorScheme> StoredSchemes()
{
    std::vector<ColorScheme> out;
    SchemeKey key;
    ColorScheme scheme;
    for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
        out.push_back(scheme);
    return out;
}

// The stored scheme with that id; id 0 when there is none.
inline ColorScheme StoredScheme(int32_t id)
{
    SchemeKey key;
    ColorScheme scheme = {};
    scheme.id = id;
    return ReadScheme(scheme, key) ? scheme : ColorScheme{};
}

#endif
