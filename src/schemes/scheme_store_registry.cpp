// The scheme store as a registry key under the current user. Value names arrive as UTF-8
// and are widened for the registry's UTF-16 calls.
#include "scheme_store.h"

#include <windows.h>

#include <cstdlib>

static_assert(STORE_NONE == REG_NONE && STORE_BINARY == REG_BINARY && STORE_DWORD == REG_DWORD,
              "store types are the registry's type codes");

struct StoreKey {
    HKEY key;
    HANDLE update; // the update mutex while this key holds it, null otherwise
};

namespace
{

// Room for the longest value name or key path the registry allows, and its terminator.
constexpr int NAME_UNITS = 16384;

// Room for the value names that the enumeration reads, terminator included: any
// "scheme <id>" fits, and a longer name is no scheme's.
constexpr DWORD ENUM_NAME_UNITS = 50;

// Widens UTF-8 text into out; false when it does not fit or is not UTF-8.
bool Widen(const char *text, wchar_t *out)
{
    return text &&
           MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, NAME_UNITS) > 0;
}

StoreResult FromError(LONG rc)
{
    switch (rc) {
    case ERROR_SUCCESS:
        return STORE_OK;
    case ERROR_FILE_NOT_FOUND:
        return STORE_NOT_FOUND;
    case ERROR_MORE_DATA:
        return STORE_MORE_DATA;
    case ERROR_NO_MORE_ITEMS:
        return STORE_NO_MORE_ITEMS;
    default:
        return STORE_FAILED;
    }
}

// The wide-name buffer of the calls below; the store is used from the window thread only.
wchar_t wideName[NAME_UNITS];

// The registry groups no calls, so the user's processes take turns at updates through
// this mutex; without it two of them read the same id counter and the later scheme
// overwrites the earlier one.
const wchar_t *const UPDATE_MUTEX_NAME = L"Local\\Brontwell.Gelvane.SchemeStoreUpdate";

// How long an update waits for another process's before it gives up.
constexpr DWORD UPDATE_WAIT_MS = 10000;

void ReleaseUpdate(StoreKey *key)
{
    ReleaseMutex(key->update);
    CloseHandle(key->update);
    key->update = nullptr;
}

} // namespace

StoreKey *StoreOpen(const char *path)
{
    HKEY handle = nullptr;
    if (!Widen(path, wideName) ||
        RegCreateKeyExW(HKEY_CURRENT_USER, wideName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return nullptr;
    StoreKey *key = static_cast<StoreKey *>(malloc(sizeof(StoreKey)));
    if (!key) {
        RegCloseKey(handle);
        return nullptr;
    }
    key->key = handle;
    key->update = nullptr;
    return key;
}

void StoreClose(StoreKey *key)
{
    if (!key)
        return;
    if (key->update)
        ReleaseUpdate(key);
    RegCloseKey(key->key);
    free(key);
}

StoreResult StoreQuery(StoreKey *key, const char *name, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !size || !Widen(name, wideName))
        return STORE_FAILED;
    DWORD valueType = REG_NONE;
    DWORD length = *size;
    LONG rc = RegQueryValueExW(key->key, wideName, nullptr, &valueType, static_cast<BYTE *>(data),
                               &length);
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA)
        *size = length;
    if (rc == ERROR_SUCCESS && type)
        *type = valueType;
    return FromError(rc);
}

StoreResult StoreSet(StoreKey *key, const char *name, uint32_t type, const void *data,
                     uint32_t size)
{
    if (!key || !Widen(name, wideName))
        return STORE_FAILED;
    return FromError(
        RegSetValueExW(key->key, wideName, 0, type, static_cast<const BYTE *>(data), size));
}

StoreResult StoreEnum(StoreKey *key, uint32_t index, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !size)
        return STORE_FAILED;
    // A name longer than the buffer gives ERROR_MORE_DATA as a value too large for data
    // does; either way nothing was copied and the caller moves on to the next index.
    wchar_t name[ENUM_NAME_UNITS];
    DWORD nameUnits = ENUM_NAME_UNITS;
    DWORD valueType = REG_NONE;
    DWORD length = *size;
    LONG rc = RegEnumValueW(key->key, index, name, &nameUnits, nullptr, &valueType,
                            static_cast<BYTE *>(data), &length);
    if (rc == ERROR_SUCCESS) {
        *size = length;
        if (type)
            *type = valueType;
    }
    return FromError(rc);
}

StoreResult StoreDelete(StoreKey *key, const char *name)
{
    if (!key || !Widen(name, wideName))
        return STORE_FAILED;
    return FromError(RegDeleteValueW(key->key, wideName));
}

bool StoreBeginUpdate(StoreKey *key)
{
    if (!key || key->update)
        return false;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, UPDATE_MUTEX_NAME);
    if (!mutex)
        return false;
    // An abandoned mutex belonged to a process that ended inside its update; what it left
    // is whole values, and the id allocation steps over any scheme it managed to store.
    const DWORD waited = WaitForSingleObject(mutex, UPDATE_WAIT_MS);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    key->update = mutex;
    return true;
}

StoreResult StoreEndUpdate(StoreKey *key, bool)
{
    if (!key || !key->update)
        return STORE_FAILED;
    ReleaseUpdate(key);
    return STORE_OK;
}
