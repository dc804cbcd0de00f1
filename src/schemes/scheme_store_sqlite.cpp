// The scheme store as an SQLite database in the user's configuration folder: one table of
// values keyed by key path and value name, each with its type and bytes. The database runs
// in write-ahead-log mode with full syncs, so a process killed while it writes loses at
// most the update it was making, and readers in other processes never wait for a writer.
#include "scheme_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

struct StoreKey {
    sqlite3 *db;
    char *path; // the key path, malloc'd
};

namespace
{

// How long a statement waits for another process's write to finish before it fails.
constexpr int BUSY_TIMEOUT_MS = 5000;

const char *const CREATE_TABLE_SQL = "CREATE TABLE IF NOT EXISTS store_values ("
                                     " seq INTEGER PRIMARY KEY,"
                                     " key_path TEXT NOT NULL COLLATE NOCASE,"
                                     " name TEXT NOT NULL COLLATE NOCASE,"
                                     " type INTEGER NOT NULL,"
                                     " data BLOB NOT NULL,"
                                     " UNIQUE (key_path, name))";

// Makes the folder dir and its parents, readable by the user only; true when it exists.
bool MakeFolders(const std::string &dir)
{
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's configuration folder; empty when no home folder is known.
std::string ConfigFolder()
{
#if defined(__APPLE__)
    const char *home = getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/Library/Application Support";
#else
    // A relative XDG_CONFIG_HOME is invalid and is ignored.
    const char *config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config);
    const char *home = getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/.config";
#endif
}

// Runs a statement without parameters to its end; true when it completed.
bool Run(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    int rc;
    do {
        rc = sqlite3_step(st);
    } while (rc == SQLITE_ROW);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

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

// Copies the type and data columns of the row st stands on into the caller's buffers.
StoreResult CopyRow(sqlite3_stmt *st, uint32_t *type, void *data, uint32_t *size)
{
    sqlite3_int64 storedType = sqlite3_column_int64(st, 0);
    const void *bytes = sqlite3_column_blob(st, 1);
    int length = sqlite3_column_bytes(st, 1);
    if (length < 0)
        return STORE_FAILED;
    if (type)
        *type = storedType >= 0 && storedType <= 0xffffffff ? uint32_t(storedType) : STORE_NONE;
    uint32_t room = *size;
    *size = uint32_t(length);
    if (uint32_t(length) > room)
        return STORE_MORE_DATA;
    if (length > 0)
        memcpy(data, bytes, size_t(length));
    return STORE_OK;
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

} // namespace

StoreKey *StoreOpen(const char *path)
{
    std::string dir = ConfigFolder();
    if (!path || dir.empty())
        return nullptr;
    dir += "/Brontwell/Gelvane";
    if (!MakeFolders(dir))
        return nullptr;
    std::string file = dir + "/settings.db";

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // The journal mode is kept in the file; should another process hold it busy, the
    // database still works safely with whatever journal it has.
    Run(db, "PRAGMA journal_mode = WAL");
    StoreKey *key = static_cast<StoreKey *>(malloc(sizeof(StoreKey)));
    char *pathCopy = strdup(path);
    if (!key || !pathCopy || !Run(db, "PRAGMA synchronous = FULL") || !Run(db, CREATE_TABLE_SQL)) {
        free(key);
        free(pathCopy);
        sqlite3_close(db);
        return nullptr;
    }
    key->db = db;
    key->path = pathCopy;
    return key;
}

void StoreClose(StoreKey *key)
{
    if (!key)
        return;
    sqlite3_close(key->db);
    free(key->path);
    free(key);
}

StoreResult StoreQuery(StoreKey *key, const char *name, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !name || !size)
        return STORE_FAILED;
    sqlite3_stmt *st =
        Prepare(key, "SELECT type, data FROM store_values WHERE key_path = ?1 AND name = ?2", name);
    return QueryRow(st, STORE_NOT_FOUND, type, data, size);
}

StoreResult StoreSet(StoreKey *key, const char *name, uint32_t type, const void *data,
                     uint32_t size)
{
    static const unsigned char empty = 0;
    if (!key || !name || (size > 0 && !data) || size > 0x7fffffff)
        return STORE_FAILED;
    sqlite3_stmt *st =
        Prepare(key,
                "INSERT INTO store_values (key_path, name, type, data) VALUES (?1, ?2, ?3, ?4)"
                " ON CONFLICT (key_path, name) DO UPDATE SET type = excluded.type,"
                " data = excluded.data",
                name);
    if (!st)
        return STORE_FAILED;
    StoreResult result = STORE_FAILED;
    if (sqlite3_bind_int64(st, 3, type) == SQLITE_OK &&
        sqlite3_bind_blob(st, 4, size > 0 ? data : &empty, int(size), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_DONE)
        result = STORE_OK;
    sqlite3_finalize(st);
    return result;
}

StoreResult StoreEnum(StoreKey *key, uint32_t index, uint32_t *type, void *data, uint32_t *size)
{
    if (!key || !size)
        return STORE_FAILED;
    sqlite3_stmt *st = Prepare(key,
                               "SELECT type, data FROM store_values WHERE key_path = ?1"
                               " ORDER BY seq LIMIT 1 OFFSET ?2",
                               nullptr);
    if (st && sqlite3_bind_int64(st, 2, index) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return QueryRow(st, STORE_NO_MORE_ITEMS, type, data, size);
}

StoreResult StoreDelete(StoreKey *key, const char *name)
{
    if (!key || !name)
        return STORE_FAILED;
    sqlite3_stmt *st =
        Prepare(key, "DELETE FROM store_values WHERE key_path = ?1 AND name = ?2", name);
    if (!st)
        return STORE_FAILED;
    StoreResult result = STORE_FAILED;
    if (sqlite3_step(st) == SQLITE_DONE)
        result = sqlite3_changes(key->db) > 0 ? STORE_OK : STORE_NOT_FOUND;
    sqlite3_finalize(st);
    return result;
}

bool StoreBeginUpdate(StoreKey *key)
{
    // IMMEDIATE takes the write lock at once, so two processes reading and then writing
    // the same counter cannot both read its old value.
    return key && Run(key->db, "BEGIN IMMEDIATE");
}

StoreResult StoreEndUpdate(StoreKey *key, bool commit)
{
    if (!key || sqlite3_get_autocommit(key->db))
        return STORE_FAILED;
    if (commit && Run(key->db, "COMMIT"))
        return STORE_OK;
    Run(key->db, "ROLLBACK");
    return commit ? STORE_FAILED : STORE_OK;
}
