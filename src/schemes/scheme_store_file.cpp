#include "scheme_store_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace
{

const char *const CREATE_TABLE_SQL = "CREATE TABLE IF NOT EXISTS store_values ("
                                     " seq INTEGER PRIMARY KEY,"
                                     " key_path TEXT NOT NULL COLLATE NOCASE,"
                                     " name TEXT NOT NULL COLLATE NOCASE,"
                                     " type INTEGER NOT NULL,"
                                     " data BLOB NOT NULL,"
                                     " UNIQUE (key_path, name))";

// The name a damaged store was set aside under, until TakeSetAsideStoreFile gives it;
// written by SetAside.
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

// Looks for the values' table: SQLITE_OK with *found set, or the error that kept the
// schema from being read.
int FindTable(sqlite3 *db, bool *found)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'store_values'", -1, &st,
        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    *found = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Makes a database opened for writing ready to use: the write-ahead log, full syncs and the
// table. CANNOT_WRITE when the file or its folder cannot be written, so that the caller
// opens it for reading instead.
Preparation PrepareForWriting(sqlite3 *db)
{
    if (sqlite3_db_readonly(db, "main") != 0)
        return CANNOT_WRITE;
    sqlite3_stmt *st = nullptr;
    bool wal = false;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char *mode = sqlite3_column_text(st, 0);
        wal = mode && strcmp(reinterpret_cast<const char *>(mode), "wal") == 0;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        return IsBusy(rc) ? PREPARE_BUSY : CANNOT_WRITE;
    // The journal mode is kept in the file, so it is set only when the store has another;
    // should another process hold it busy, the database still works safely with the
    // journal it has.
    if (!wal)
        RunStatement(db, "PRAGMA journal_mode = WAL");
    if (!RunStatement(db, "PRAGMA synchronous = FULL"))
        return IsBusy(sqlite3_errcode(db)) ? PREPARE_BUSY : CANNOT_WRITE;
    bool found = false;
    const int looked = FindTable(db, &found);
    if (looked != SQLITE_OK)
        return IsBusy(looked) ? PREPARE_BUSY : CANNOT_WRITE;
    if (found)
        return PREPARED;
    // Only a store being made takes the write lock here, and it does so first: a plain
    // statement would read the schema and then meet another process making the store at
    // the same moment, a conflict SQLite reports at once instead of waiting.
    sqlite3_busy_timeout(db, WRITE_WAIT_MS);
    const bool made = RunStatement(db, "BEGIN IMMEDIATE") && RunStatement(db, CREATE_TABLE_SQL) &&
                      RunStatement(db, "COMMIT");
    rc = sqlite3_errcode(db);
    if (!made && !sqlite3_get_autocommit(db))
        RunStatement(db, "ROLLBACK");
    sqlite3_busy_timeout(db, READ_WAIT_MS);
    if (made)
        return PREPARED;
    return IsBusy(rc) ? PREPARE_BUSY : CANNOT_WRITE;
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
// folder allows no index file beside it; it is then read as immutable, as a process that
// cannot write that folder cannot change the store either.
sqlite3 *OpenForReading(const std::string &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, READ_WAIT_MS);
        if (RunStatement(db, "PRAGMA schema_version"))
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

} // namespace

bool RunStatement(sqlite3 *db, const char *sql)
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

sqlite3 *OpenStoreFile(bool *readOnly)
{
    std::string dir = ConfigFolder();
    if (dir.empty())
        return nullptr;
    dir += "/Brontwell/Gelvane";
    if (!MakeFolders(dir))
        return nullptr;
    return OpenDatabase(dir + "/settings.db", readOnly);
}

sqlite3 *OpenStoreFileForReading()
{
    const std::string dir = ConfigFolder();
    if (dir.empty())
        return nullptr;
    const std::string file = dir + "/Brontwell/Gelvane/settings.db";
    struct stat found;
    if (stat(file.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return nullptr;
    return OpenForReading(file);
}

std::string TakeSetAsideStoreFile()
{
    std::string aside;
    aside.swap(setAsideFile);
    return aside;
}
