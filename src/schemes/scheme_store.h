// The per-user store of named values that holds the colour schemes: a registry key on
// Windows, an SQLite database elsewhere. Both back ends offer the same few operations on
// a key, and value types use the registry's type codes so records mean the same on both.
#ifndef GELVANE_SCHEME_STORE_H
#define GELVANE_SCHEME_STORE_H

#include <cstdint>

// Value types, numbered as the registry numbers them.
constexpr uint32_t STORE_NONE = 0;
constexpr uint32_t STORE_BINARY = 3;
constexpr uint32_t STORE_DWORD = 4;

enum StoreResult {
    STORE_OK,            // the call did what it was asked
    STORE_NOT_FOUND,     // no value of that name
    STORE_MORE_DATA,     // the value is larger than the buffer; nothing was copied
    STORE_NO_MORE_ITEMS, // the index lies past the last value
    STORE_FAILED,        // the store could not be read or written
};

// An open key of the store. Opaque: each back end defines it.
struct StoreKey;

// The key under which the colour schemes live.
extern const char *const SCHEME_KEY_PATH;

// Opens the key at path (parts separated by backslashes), creating it and its parents when
// missing. Returns null when the store cannot be reached; every operation accepts null and
// fails on it.
StoreKey *StoreOpen(const char *path);

// Closes a key from StoreOpen; null is allowed.
void StoreClose(StoreKey *key);

// Reads the value called name (compared without regard to case). On entry *size is the
// room in data; on STORE_OK *size is the value's length and data holds it, and *type (when
// type is not null) its type. A value longer than the room gives STORE_MORE_DATA with
// *size set to its length; data then holds nothing meaningful.
StoreResult StoreQuery(StoreKey *key, const char *name, uint32_t *type, void *data, uint32_t *size);

// Creates or replaces the value called name with size bytes of data of the given type.
// A replaced value keeps its place in the enumeration order.
StoreResult StoreSet(StoreKey *key, const char *name, uint32_t type, const void *data,
                     uint32_t size);

// Reads the value at position index of the key's values, in the order in which the store
// keeps them (the SQLite store: the order in which they were first created). On STORE_OK
// *size, data and *type are as in StoreQuery. STORE_MORE_DATA stands for a value that does
// not fit: its data is longer than *size or, on the registry, its name longer than 49
// UTF-16 units; nothing was copied, and *type and *size need not describe it. Past the
// last value the result is STORE_NO_MORE_ITEMS.
StoreResult StoreEnum(StoreKey *key, uint32_t index, uint32_t *type, void *data, uint32_t *size);

// Deletes the value called name.
StoreResult StoreDelete(StoreKey *key, const char *name);

// Make the calls between them one update that other processes sharing the store see
// whole or not at all, and that they cannot interleave with. StoreBeginUpdate returns
// false when that cannot be had (the store stays busy); the caller then writes nothing.
// StoreEndUpdate keeps the changes when commit is true and drops them all otherwise. The
// registry cannot drop changes: there the pair holds a mutex of the user's session, so
// updates take turns, and every change is kept.
bool StoreBeginUpdate(StoreKey *key);
StoreResult StoreEndUpdate(StoreKey *key, bool commit);

// Owns an open key of the scheme store for the length of one action and closes it when it
// goes out of scope.
class SchemeKey
{
  public:
    SchemeKey() : key(StoreOpen(SCHEME_KEY_PATH)) {}
    // Opens the key at path instead; the tests use it to keep clear of the user's schemes.
    explicit SchemeKey(const char *path) : key(StoreOpen(path)) {}
    ~SchemeKey() { StoreClose(key); }
    SchemeKey(const SchemeKey &) = delete;
    SchemeKey &operator=(const SchemeKey &) = delete;

    StoreKey *get() const { return key; }

  private:
    StoreKey *key;
};

#endif
