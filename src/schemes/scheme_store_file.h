// The SQLite file of the scheme store outside Windows: where it lives, how it is checked and
// how it is opened. The database runs in write-ahead-log mode with full syncs, so a process
// killed while it writes loses at most the update it was making, and readers in other
// processes never wait for a writer. A store that cannot be written is opened for reading
// (the journal mode is set only on a store opened for writing), and one that fails its
// integrity check is set aside for a fresh one rather than written into.
#ifndef GELVANE_SCHEME_STORE_FILE_H
#define GELVANE_SCHEME_STORE_FILE_H

#include <sqlite3.h>

#include <string>

// How long a read waits for another process's write before it fails: short, so that a
// store held by another process never freezes the start or a dialog for long.
constexpr int READ_WAIT_MS = 200;
// How long a write waits: a little longer, since the user asked for it and is told when
// it fails.
constexpr int WRITE_WAIT_MS = 1000;

// Runs a statement without parameters to its end; true when it completed.
bool RunStatement(sqlite3 *db, const char *sql);

// Opens settings.db in the user's configuration folder, making the folder when it is
// missing: for writing, with the values' table made, or, when the store cannot be written,
// for reading (*readOnly is then true). A database that fails PRAGMA quick_check, or that
// SQLite finds damaged, is first renamed with a time stamp and a fresh one started. Null
// when no configuration folder is known, another process holds the store, or it can be
// opened neither way.
sqlite3 *OpenStoreFile(bool *readOnly);

// Opens the store's file for reading only, creating nothing; null when there is no file or
// it cannot be read.
sqlite3 *OpenStoreFileForReading();

// The path under which OpenStoreFile last set a damaged store aside; given once, "" after
// that and when none was.
std::string TakeSetAsideStoreFile();

#endif
