// The scheme store as an SQLite database in the user's configuration folder: one table of
// values keyed by key path and value name, each with its type and bytes. The database keeps
// a rollback journal with full syncs, so a process killed while it writes loses at most the
// update it was making; unlike a write-ahead log, the journal needs no file beside the
// database to read it, so a store whose folder cannot be written is still read. A store
// that cannot be written is opened for reading, and one that fails its integrity check is
// set aside for a fresh one rather than written into.
#include "scheme_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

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

// How long a read waits for another process's write before it fails: short, so that a
// store held by another process never freezes the start or a dialog for long.
constexpr int READ_WAIT_MS = 200;
// How long a write waits: a little longer, since the user asked for it and is told when
// it fails.
constexpr int WRITE_WAIT_MS = 1000;
// The longest value the listing copies; schemes are 1540 bytes, and a longer value is read
// when asked for.
constexpr int LISTED_VALUE_MAX = 64 * 1024;

const char *const CREATE_TABLE_SQL = "CREATE TABLE IF NOT EXISTS store_values ("
                                     " seq INTEGER PRIMARY KEY,"
                                     " key_path TEXT NOT NULL COLLATE NOCASE,"
                                     " name TEXT NOT NULL COLLATE NOCASE,"
                                     " type INTEGER NOT NULL,"
                                     " data BLOB NOT NULL,"
                                     " UNIQUE (key_path, name))";

// The name a damaged store was set aside under, until StoreTakeSetAside gives it; written by
// StoreOpen.
std::string setAsideFile;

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

// Whether an SQLite result says the file is damaged, as against busy, locked, read-only
// or out of reach.
bool IsDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

enum StoreCheck { CHECK_SOUND, CHECK_DAMAGED, CHECK_NOT_RUN };

// Runs PRAGMA quick_check on db. Damaged only when the check ran and reported a fault, or
// SQLite found the file damaged on the way; a check that could not run says nothing.
StoreCheck QuickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return IsDamage(rc) ? CHECK_DAMAGED : CHECK_NOT_RUN;
    }
    bool sound = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char *line = sqlite3_column_text(st, 0);
        if (!line || strcmp(reinterpret_cast<const char *>(line), "ok") != 0)
            sound = false;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return IsDamage(rc) ? CHECK_DAMAGED : CHECK_NOT_RUN;
    return sound ? CHECK_SOUND : CHECK_DAMAGED;
}

// Renames file and its journal files to file + ".damaged-<local time>" (and a number, should
// that name be taken), when file is still the file opened, as found by stat; true when it
// was moved or another process had moved it already. The journals go with it, since a
// write-ahead log left beside a fresh database would be replayed into it.
bool SetAside(const std::string &file, const struct stat &opened)
{
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || st.st_dev != opened.st_dev || st.st_ino != opened.st_ino)
        return true;
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local) || strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0)
        snprintf(stamp, sizeof stamp, "%lld", static_cast<long long>(now));
    std::string aside = file + ".damaged-" + stamp;
    for (int n = 2; stat(aside.c_str(), &st) == 0 && n < 100; ++n)
        aside = file + ".damaged-" + stamp + "-" + std::to_string(n);
    if (rename(file.c_str(), aside.c_str()) != 0)
        return false;
    for (const char *journal : {"-wal", "-shm", "-journal"})
        rename((file + journal).c_str(), (aside + journal).c_str());
    setAsideFile = aside;
    return true;
}

// Whether an SQLite result says that another process holds the store, so that it is
// neither to be written nor read at the moment.
bool IsBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

enum Preparation { PREPARED, PREPARE_BUSY, CANNOT_WRITE };

// Makes a database opened for writing ready to use: the write-ahead log, full syncs and the
// table. CANNOT_WRITE when the file or its folder cannot be written, so that the caller
// opens it for reading instead.
Preparation PrepareForWriting(sqlite3 *db)
{
    if (sqlite3_db_readonly(db, "main") != 0)
        return CANNOT_WRITE;
    sqlite3_stmt *st = nullptr;
    bool rollback = false;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char *mode = sqlite3_column_text(st, 0);
        rollback = mode && strcmp(reinterpret_cast<const char *>(mode), "delete") == 0;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        return IsBusy(rc) ? PREPARE_BUSY : CANNOT_WRITE;
    // The journal mode is kept in the file, and a store made with a write-ahead log is
    // turned back; should another process hold it open, the database still works safely
    // with the journal it has.
    if (!rollback)
        Run(db, "PRAGMA journal_mode = DELETE");
    if (Run(db, "PRAGMA synchronous = FULL") && Run(db, CREATE_TABLE_SQL))
        return PREPARED;
    return IsBusy(sqlite3_errcode(db)) ? PREPARE_BUSY : CANNOT_WRITE;
}

// Opens file for writing and checks it: a file that fails the check is set aside and a
// fresh one opened in its place. Null when file cannot be opened for writing or is held by
// another process (*busy is then true).
sqlite3 *OpenForWriting(const std::string &file, bool *busy)
{
    *busy = false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, READ_WAIT_MS);
    struct stat opened;
    if (stat(file.c_str(), &opened) == 0 && QuickCheck(db) == CHECK_DAMAGED) {
        sqlite3_close(db);
        db = nullptr;
        if (!SetAside(file, opened) ||
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, READ_WAIT_MS);
    }
    const Preparation prepared = PrepareForWriting(db);
    if (prepared == PREPARED)
        return db;
    *busy = prepared == PREPARE_BUSY;
    sqlite3_close(db);
    return nullptr;
}

// The URI that opens file as immutable: percent-encoded where a URI would read it otherwise.
std::string ImmutableUri(const std::string &file)
{
    std::string uri = "file:";
    for (const char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Opens file for reading. A store kept with a write-ahead log cannot be read where its
// folder allows no index file beside it; it is then read as immutable, as nothing that
// cannot write that folder can change it either.
sqlite3 *OpenForReading(const std::string &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, READ_WAIT_MS);
        if (Run(db, "PRAGMA schema_version"))
            return db;
        const int primary = sqlite3_errcode(db) & 0xff;
        if (primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN) {
            sqlite3_close(db);
            return nullptr;
        }
    }
    sqlite3_close(db);
    db = nullptr;
    if (sqlite3_open_v2(ImmutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Opens file for writing or, when it cannot be written, for reading; null when neither
// works or another process holds it.
sqlite3 *OpenDatabase(const std::string &file, bool *readOnly)
{
    bool busy = false;
    sqlite3 *db = OpenForWriting(file, &busy);
    *readOnly = !db;
    if (!db && !busy)
        db = OpenForReading(file);
    return db;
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

} // namespace

StoreKey *StoreOpen(const char *path)
{
    std::string dir = ConfigFolder();
    if (!path || dir.empty())
        return nullptr;
    dir += "/Brontwell/Gelvane";
    if (!MakeFolders(dir))
        return nullptr;
    bool readOnly = true;
    sqlite3 *db = OpenDatabase(dir + "/settings.db", &readOnly);
    if (!db)
        return nullptr;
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
    std::string aside;
    aside.swap(setAsideFile);
    return aside;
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
    const bool begun = Run(key->db, "BEGIN IMMEDIATE");
    EndWrite(key);
    return begun;
}

StoreResult StoreEndUpdate(StoreKey *key, bool commit)
{
    if (!key || sqlite3_get_autocommit(key->db) || !BeginWrite(key))
        return STORE_FAILED;
    const bool committed = commit && Run(key->db, "COMMIT");
    if (!committed)
        Run(key->db, "ROLLBACK");
    EndWrite(key);
    return committed || !commit ? STORE_OK : STORE_FAILED;
}
