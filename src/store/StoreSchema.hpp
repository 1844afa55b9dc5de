// The run store's layout in one place: its tables (the runs table's columns are the record's,
// RecordColumns), the layout version, and the checks that a file holds that layout before
// anything reads or writes it, so that an empty, truncated, foreign, older-or-newer or half-made
// file is refused with a clear StoreError instead of read wrongly. Internal to the store
// library; no state.
#pragma once

#include "world/Provenance.hpp"

#include "records/RecordColumns.hpp"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace morvale::sqlite {

// The layout a store is written in (PRAGMA user_version). A store of a later layout is refused.
// A column added to or taken from the record changes the layout: the version goes up with it.
// The series and agents tables do not: a store gets them when its plan records (older stores
// and plans without [record] have none, which reads as no series), and a program that knows
// nothing of them reads the rest of the store as before.
inline constexpr int StoreLayoutVersion = 1;

// "INTEGER", "TEXT" or "REAL".
const char* SqlType(ColumnKind kind);

// The SQL that makes a new store's tables.
const std::string& CreateTablesSql();
// The table of where the latest session's runs were computed (name, value), made if missing:
// stores made before it have none.
const std::string& ProvenanceTableSql();
// Makes the provenance table if missing and writes `fields` into it, replacing rows of the same
// names. Throws StoreError.
void WriteProvenance(sqlite3* db, const std::string& path,
                     const std::vector<ProvenanceField>& fields);

// Every run's columns, named one by one in RecordColumns' order, in (point, replicate) order.
const std::string& SelectRunsSql();

// Every run's key and whether it failed (its error is not empty): point, replicate, failed.
const std::string& SelectRunKeysSql();
// One run's columns as SelectRunsSql names them; parameters point, replicate.
const std::string& SelectRunSql();

// Adds or replaces one run: the columns named in RecordColumns' order, one parameter each.
const std::string& InsertRunSql();

// The series and agents tables, keyed by the run (point, replicate) and the row's iteration or
// the agent; made if missing. Their columns are SeriesColumnNames and AgentColumnNames.
const std::string& CreateObservationTablesSql();
// One row: point, replicate, then the row's columns in their order, one parameter each.
const std::string& InsertSeriesRowSql();
const std::string& InsertAgentSql();
// A run's rows in both tables, before they are written again: point, replicate.
const std::string& DeleteSeriesSql();
const std::string& DeleteAgentsSql();
// Every run's rows, by point, replicate and iteration or agent (point, replicate first).
const std::string& SelectSeriesSql();
const std::string& SelectAgentsSql();
// Whether the store has the series and agents tables.
bool HasObservationTables(sqlite3* db, const std::string& path);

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
