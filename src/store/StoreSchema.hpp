// The run store's layout in one place: its tables (the runs table's columns are the record's,
// RecordColumns), the layout version, and the checks that a file holds that layout before
// anything reads or writes it, so that an empty, truncated, foreign, older-or-newer or half-made
// file is refused with a clear StoreError instead of read wrongly. Internal to the store
// library; no state.
#pragma once

#include "experiments/RecordColumns.hpp"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace morvale::sqlite {

// The layout a store is written in (PRAGMA user_version). A store of a later layout is refused.
// A column added to or taken from the record changes the layout: the version goes up with it.
inline constexpr int StoreLayoutVersion = 1;

// "INTEGER", "TEXT" or "REAL".
const char* SqlType(ColumnKind kind);

// The SQL that makes a new store's tables.
const std::string& CreateTablesSql();

// Every run's columns, named one by one in RecordColumns' order, in (point, replicate) order.
const std::string& SelectRunsSql();

// Adds or replaces one run: the columns named in RecordColumns' order, one parameter each.
const std::string& InsertRunSql();

enum class StoreAccess {
    Read,  // an export: the file must exist
    Write, // an experiment: a missing file is made, an existing one must be writable
};

// Before SQLite opens `path`: refuses a folder, a device, an empty file and a missing file for
// reading, and a file or folder that cannot be written where writing needs it. A store's log and
// index files (-wal, -shm) lie beside it: reading makes them when they are not there, so a store
// in a read-only folder is read only while its log is there (its writer runs, or was killed).
void CheckStorePath(const std::string& path, StoreAccess access);

// Whether this user may make files in the folder of `path` (true when the folder is missing: the
// open then says so).
bool FolderWritable(const std::string& path);

// On a file that SQLite opened and that carries our application id: the layout version, both
// tables with every column by name, the plan's row, and SQLite's quick integrity check.
void CheckStoreLayout(sqlite3* db, const std::string& path);

} // namespace morvale::sqlite
