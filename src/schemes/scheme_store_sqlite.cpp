// The scheme store as an SQLite database (scheme_store_file.cpp finds, checks and opens it):
// one table of values keyed by key path and value name, each with its type and bytes. A key
// lists its values in one query and serves the enumeration from that list until it writes.
#include "scheme_store.h"
#include "scheme_store_file.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// One value of a key as the listing took it; data is null for a value too long to copy,
// which is then read by its seq when asked for.
struct ListedValue {
    sqlite3_int64 seq;
    uint32_t type;
    uint32_t size;
    uint8_t *data;
};

} // namespace

struct StoreKey {
    sqlite3 *db;
    char *path;            // the key path, malloc'd
    bool readOnly;         // opened for reading only: the store cannot be written
    ListedValue *listed;   // the key's values in enumeration order, malloc'd; null when
    uint32_t listedCount;  // not listed since the key last wrote
    sqlite3_stmt *queryBy; // StoreQuery's statement, prepared once per key
};

namespace
{

// The longest value the listing copies; schemes are 1540 bytes, and a longer value is read
// when asked for.
constexpr int LISTED_VALUE_MAX = 64 * 1024;

// Prepares sql and binds the key's path to ?1 and, when name is not null, name to ?2.
sqlite3_stmt *Prepare(StoreKey *key, const char *sql, const char *name)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(key->db, sql, -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, key->path, -1, SQLITE_STATIC) != SQLITE_OK ||
        (name && sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC) != SQLITE_OK)) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// Copies size bytes of a value of the given type into the caller's buffers, as StoreQuery
// describes.
StoreResult CopyValue(uint32_t storedType, const void *bytes, uint32_t length, uint32_t *type,
                      void *data, uint32_t *size)
{
    if (type)
        *type = storedType;
    const uint32_t room = *size;
    *size = length;
    if (length > room)
        return STORE_MORE_DATA;
    if (length > 0)
        memcpy(data, bytes, length);
    return STORE_OK;
}

// The type column of the row st stands on, as the store's type codes.
uint32_t ColumnType(sqlite3_stmt *st, int column)
{
    const sqlite3_int64 stored = sqlite3_column_int64(st, column);
    return stored >= 0 && stored <= 0xffffffff ? uint32_t(stored) : STORE_NONE;
}

// Copies the type and data columns of the row st stands on into the caller's buffers.
StoreResult CopyRow(sqlite3_stmt *st, uint32_t *type, void *data, uint32_t *size)
{
    const void *bytes = sqlite3_column_blob(st, 1);
    const int length = sqlite3_column_bytes(st, 1);
    if (length < 0)
        return STORE_FAILED;
    return CopyValue(ColumnType(st, 0), bytes, uint32_t(length), type, data, size);
}

// Steps a prepared query that yields at most one row and copies that row.
StoreResult QueryRow(sqlite3_stmt *st, StoreResult noRow, uint32_t *type, void *data,
                     uint32_t *size)
{
    if (!st)
        return STORE_FAILED;
    int rc = sqlite3_step(st);
    StoreResult result = rc == SQLITE_ROW    ? CopyRow(st, type, data, size)
                         : rc == SQLITE_DONE ? noRow
                                             : STORE_FAILED;
    sqlite3_finalize(st);
    return result;
}

void ForgetListing(StoreKey *key)
{
    for (uint32_t i = 0; i < key->listedCount; ++i)
        free(key->listed[i].data);
    free(key->listed);
    key->listed = nullptr;
    key->listedCount = 0;
}

// Appends the row st stands on (seq, type, data) to the key's listing; false when memory
// runs out. *capacity is the room of the listing's array.
bool ListRow(StoreKey *key, sqlite3_stmt *st, uint32_t *capacity)
{
    if (key->listedCount == *capacity) {
        if (*capacity > (1u << 26))
            return false;
        const uint32_t grown = *capacity ? *capacity * 2 : 64;
        ListedValue *larger =
            static_cast<ListedValue *>(realloc(key->listed, size_t(grown) * sizeof(ListedValue)));
        if (!larger)
            return false;
        key->listed = larger;
        *capacity = grown;
    }
    ListedValue value = {sqlite3_column_int64(st, 0), ColumnType(st, 1), 0, nullptr};
    const void *bytes = sqlite3_column_blob(st, 2);
    const int length = sqlite3_column_bytes(st, 2);
    if (length < 0)
        return false;
    value.size = uint32_t(length);
    if (length <= LISTED_VALUE_MAX) {
        // One byte at least, so that a listed empty value is told from one left unread.
        value.data = static_cast<uint8_t *>(malloc(size_t(length) + 1));
        if (!value.data)
            return false;
        if (length > 0)
            memcpy(value.data, bytes, size_t(length));
    }
    key->listed[key->listedCount++] = value;
    return true;
}

// Lists all the key's values in one query, in the order of their seq; false when the store
// cannot be read (the key is then not listed).
bool ListValues(StoreKey *key)
{
    ForgetListing(key);
    sqlite3_stmt *st = Prepare(
        key, "SELECT seq, type, data FROM store_values WHERE key_path = ?1 ORDER BY seq", nullptr);
    if (!st)
        return false;
    // An empty listing still needs an array, which tells a listed key from one that is not.
    uint32_t capacity = 0;
    int rc = SQLITE_DONE;
    bool ok = true;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
        ok = ListRow(key, st, &capacity);
    sqlite3_finalize(st);
    if (ok && rc == SQLITE_DONE && !key->listed)
        key->listed = static_cast<ListedValue *>(malloc(sizeof(ListedValue)));
    if (!ok || rc != SQLITE_DONE || !key->listed) {
        ForgetListing(key);
        return false;
    }
    return true;
}

// Readies the key for a write: drops its listing, which the write makes stale, and lets the
// write wait a little longer for another process. False for a key that cannot write.
bool BeginWrite(StoreKey *key)
{
    if (!key || key->readOnly)
        return false;
    ForgetListing(key);
    sqlite3_busy_timeout(key->db, WRITE_WAIT_MS);
    return true;
}

void EndWrite(StoreKey *key)
{
    sqlite3_busy_timeout(key->db, READ_WAIT_MS);
}

// A key over db at path, or null (db closed) when no memory is left.
StoreKey *KeyOver(sqlite3 *db, const char *path, bool readOnly)
{
    StoreKey *key = static_cast<StoreKey *>(calloc(1, sizeof(StoreKey)));
    char *pathCopy = strdup(path);
    if (!key || !pathCopy) {
        free(key);
        free(pathCopy);
        sqlite3_close(db);
        return nullptr;
    }
    key->db = db;
    key->path = pathCopy;
    key->readOnly = readOnly;
    return key;
}

} // namespace

StoreKey *StoreOpen(const char *path)
{
    bool readOnly = true;
    sqlite3 *db = path ? OpenStoreFile(&readOnly) : nullptr;
    return db ? KeyOver(db, path, readOnly) : nullptr;
}

StoreKey *StoreOpenForReading(const char *path)
{
    sqlite3 *db = path ? OpenStoreFileForReading() : nullptr;
    return db ? KeyOver(db, path, true) : nullptr;
}

void StoreClose(StoreKey *key)
{
    if (!key)
        return;
    ForgetListing(key);
    sqlite3_finalize(key->queryBy);
    sqlite3_close(key->db);
    free(key->path);
    free(key);
}

bool StoreIsReadOnly(StoreKey *key)
{
    return key && key->readOnly;
}

std::string StoreTakeSetAside()
{
    return TakeSetAsideStoreFile();
}

StoreResult StoreQuery(StoreKey *key, const char *name, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !name || !size)
        return STORE_FAILED;
    // The enumeration asks once for each scheme it lists, so the statement is kept.
    if (!key->queryBy) {
        key->queryBy = Prepare(
            key, "SELECT type, data FROM store_values WHERE key_path = ?1 AND name = ?2", nullptr);
        if (!key->queryBy)
            return STORE_FAILED;
    }
    sqlite3_stmt *st = key->queryBy;
    StoreResult result = STORE_FAILED;
    if (sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC) == SQLITE_OK) {
        const int rc = sqlite3_step(st);
        result = rc == SQLITE_ROW    ? CopyRow(st, type, data, size)
                 : rc == SQLITE_DONE ? STORE_NOT_FOUND
                                     : STORE_FAILED;
    }
    sqlite3_reset(st);
    return result;
}

StoreResult StoreSet(StoreKey *key, const char *name, uint32_t type, const void *data,
                     uint32_t size)
{
    static const unsigned char empty = 0;
    if (!key || !name || (size > 0 && !data) || size > 0x7fffffff || !BeginWrite(key))
        return STORE_FAILED;
    sqlite3_stmt *st =
        Prepare(key,
                "INSERT INTO store_values (key_path, name, type, data) VALUES (?1, ?2, ?3, ?4)"
                " ON CONFLICT (key_path, name) DO UPDATE SET type = excluded.type,"
                " data = excluded.data",
                name);
    StoreResult result = STORE_FAILED;
    if (st && sqlite3_bind_int64(st, 3, type) == SQLITE_OK &&
        sqlite3_bind_blob(st, 4, size > 0 ? data : &empty, int(size), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_DONE)
        result = STORE_OK;
    sqlite3_finalize(st);
    EndWrite(key);
    return result;
}

StoreResult StoreEnum(StoreKey *key, uint32_t index, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !size)
        return STORE_FAILED;
    if ((index == 0 || !key->listed) && !ListValues(key))
        return STORE_FAILED;
    if (index >= key->listedCount)
        return STORE_NO_MORE_ITEMS;
    const ListedValue &value = key->listed[index];
    if (value.data)
        return CopyValue(value.type, value.data, value.size, type, data, size);
    sqlite3_stmt *st = Prepare(
        key, "SELECT type, data FROM store_values WHERE key_path = ?1 AND seq = ?2", nullptr);
    if (st && sqlite3_bind_int64(st, 2, value.seq) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return QueryRow(st, STORE_FAILED, type, data, size);
}

StoreResult StoreDelete(StoreKey *key, const char *name)
{
    if (!key || !name || !BeginWrite(key))
        return STORE_FAILED;
    sqlite3_stmt *st =
        Prepare(key, "DELETE FROM store_values WHERE key_path = ?1 AND name = ?2", name);
    StoreResult result = STORE_FAILED;
    if (st && sqlite3_step(st) == SQLITE_DONE)
        result = sqlite3_changes(key->db) > 0 ? STORE_OK : STORE_NOT_FOUND;
    sqlite3_finalize(st);
    EndWrite(key);
    return result;
}

bool StoreBeginUpdate(StoreKey *key)
{
    // IMMEDIATE takes the write lock at once, so two processes reading and then writing
    // the same counter cannot both read its old value.
    if (!BeginWrite(key))
        return false;
    const bool begun = RunStatement(key->db, "BEGIN IMMEDIATE");
    EndWrite(key);
    return begun;
}

StoreResult StoreEndUpdate(StoreKey *key, bool commit)
{
    if (!key || sqlite3_get_autocommit(key->db) || !BeginWrite(key))
        return STORE_FAILED;
    const bool committed = commit && RunStatement(key->db, "COMMIT");
    if (!committed)
        RunStatement(key->db, "ROLLBACK");
    EndWrite(key);
    return committed || !commit ? STORE_OK : STORE_FAILED;
}
