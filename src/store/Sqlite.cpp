/*
 * Wraps SQLite's C calls so that a failed one ends as a StoreError naming the store's path.
 * Preparing a Statement, QueryInteger and ExecuteOn hand their result code to Fail, which picks
 * the message and never returns. Open builds its message itself, because it has to close the
 * handle before it throws.
 */
#include "store/Sqlite.hpp"

#include <ctime>

namespace morvale::sqlite {

[[noreturn]] void Fail(sqlite3* db, int code, const std::string& path, const std::string& doing)
{
    // Extended codes keep the primary one in their low byte: SQLITE_BUSY_RECOVERY is 261, and 261
    // & 0xFF gives 5, SQLITE_BUSY.
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        throw StoreError("the store " + path + " is locked by another program (for more than " +
                         std::to_string(BusyTimeoutMilliseconds / 1000) + " s)");
    }
    if (primary == SQLITE_NOTADB) {
        throw StoreError(path + " is not a run store (not an SQLite database)");
    }
    if (primary == SQLITE_CORRUPT) {
        throw StoreError("the store " + path + " cannot be used: the file is damaged (" +
                         sqlite3_errstr(code) + ")");
    }
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw StoreError("cannot " + doing + " the store " + path + ": " + message);
}

Statement::Statement(sqlite3* db, const char* sql, const std::string& path)
{
    const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) {
        Fail(db, code, path, "read");
    }
}

std::string Text(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    // SQL NULL comes back as an empty string, so callers cannot tell the two apart.
    return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

std::int64_t QueryInteger(sqlite3* db, const char* sql, const std::string& path)
{
    const Statement statement(db, sql, path);
    const int code = sqlite3_step(statement.Get());
    // A query without a row ends here too, so `sql` must yield at least one, as a plain count(*)
    // does.
    if (code != SQLITE_ROW) {
        Fail(db, code, path, "read");
    }
    return sqlite3_column_int64(statement.Get(), 0);
}

void ExecuteOn(sqlite3* db, const std::string& sql, const std::string& path,
               const std::string& doing)
{
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        Fail(db, code, path, doing);
    }
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

sqlite3* Open(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // The message is copied before the close, since its text belongs to the connection; SQLite
        // can hand back a handle even when opening fails.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        throw StoreError("cannot open the store " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMilliseconds);
    return db;
}

} // namespace morvale::sqlite
