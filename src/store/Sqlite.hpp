// Small helpers over SQLite's C interface shared by the run store and its reader: errors as
// StoreError naming the file, prepared statements that finalize themselves, the marker that
// tells our stores from other SQLite files. Internal to the store library; no state.
#pragma once

#include "store/StoreErrors.hpp"

#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace morvale::sqlite {

// "Morv": tells our stores from other SQLite files.
inline constexpr int ApplicationId = 0x4D6F7276;

// How long a connection waits for a lock that another connection holds for a moment (a reader
// opening while the writer closes, the log's recovery after a killed writer) before it fails.
inline constexpr int BusyTimeoutMilliseconds = 10000;

// Opens the store file with SQLite's `flags` and the busy timeout above; StoreError naming it
// and SQLite's reason otherwise.
sqlite3* Open(const std::string& path, int flags);

// Throws StoreError for `code`: locked by another program, not a store, or what SQLite says
// went wrong.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& path, const std::string& doing);

// A prepared statement, finalized on every way out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, const std::string& path);
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string Text(sqlite3_stmt* statement, int column);
std::int64_t QueryInteger(sqlite3* db, const char* sql, const std::string& path);
void ExecuteOn(sqlite3* db, const std::string& sql, const std::string& path,
               const std::string& doing);
// Now in UTC, as 2026-12-17T05:40:00Z.
std::string UtcNow();

} // namespace morvale::sqlite
