/*
 * Builds the SQL for the store's tables and checks files and open databases against that same
 * layout. The runs statements and checks are generated from RecordColumns, those for series and
 * agents from their column name lists, so creating, writing, reading and checking follow one list.
 * Most statement texts are built on first use in a function's static and handed out by reference.
 * CheckStorePath looks at the file system alone and belongs before the open; CheckStoreLayout
 * needs the open connection. Refuse reports a store that breaks a rule, Fail an SQLite error code.
 */
#include "store/StoreSchema.hpp"

#include "records/SeriesColumns.hpp"
#include "store/Sqlite.hpp"

#include <filesystem>
#include <set>
#include <unistd.h>

namespace morvale::sqlite {

namespace {

// The CHECK on the primary key limits the table to a single row, which is why its readers ask for
// id = 1. ended_at may be NULL, so the row can exist before an end is known.
constexpr const char* ExperimentTable = R"(
CREATE TABLE experiment (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    plan_text TEXT NOT NULL,
    plan_hash TEXT NOT NULL,
    program_version TEXT NOT NULL,
    started_at TEXT NOT NULL,
    ended_at TEXT,
    host TEXT NOT NULL,
    workers INTEGER NOT NULL,
    run_count INTEGER NOT NULL);
)";

// One row per run, keyed by its point and replicate.
std::string RunsTable()
{
    std::string sql = "CREATE TABLE runs (\n";
    for (const RecordColumn& column : RecordColumns()) {
        sql += "    " + std::string(column.name) + ' ' + SqlType(column.kind) + " NOT NULL,\n";
    }
    // WITHOUT ROWID stores the rows in key order, so reading them by point and replicate needs no
    // separate sort.
    return sql + "    PRIMARY KEY (point, replicate)) WITHOUT ROWID;\n";
}

// Kept by hand: a column added to ExperimentTable must be added here too, or CheckStoreLayout will
// not notice when it is missing.
const std::vector<const char*> ExperimentColumns{
    "id",       "plan_text", "plan_hash", "program_version", "started_at",
    "ended_at", "host",      "workers",   "run_count"};

[[noreturn]] void Refuse(const std::string& path, const std::string& problem)
{
    throw StoreError("the store " + path + " cannot be used: " + problem);
}

// The table's column names, empty when there is no such table.
std::set<std::string> ColumnsOf(sqlite3* db, const std::string& table, const std::string& path)
{
    const Statement columns(db, "SELECT name FROM pragma_table_info(?)", path);
    sqlite3_bind_text(columns.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::set<std::string> names;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(columns.Get())) == SQLITE_ROW) {
        names.insert(Text(columns.Get(), 0));
    }
    if (code != SQLITE_DONE) {
        Fail(db, code, path, "read");
    }
    return names;
}

void CheckTable(sqlite3* db, const std::string& table, const std::vector<std::string>& expected,
                const std::string& path)
{
    const std::set<std::string> present = ColumnsOf(db, table, path);
    if (present.empty()) {
        Refuse(path, "it has no table '" + table + "' (damaged, or made by another program)");
    }
    // Only missing columns count; a table with extra ones passes.
    for (const std::string& column : expected) {
        if (!present.contains(column)) {
            Refuse(path, "its table '" + table + "' has no column '" + column +
                             "' (damaged, or made by another program)");
        }
    }
}

// "point, replicate, ...": the runs table's columns by name, so that statements never depend on
// the order in which a table holds them.
std::string ColumnNames()
{
    std::string names;
    for (const RecordColumn& column : RecordColumns()) {
        names += (names.empty() ? "" : ", ") + std::string(column.name);
    }
    return names;
}

std::string FolderOf(const std::string& path)
{
    // "run.db" has an empty parent path and gives ".", while "out/run.db" gives "out".
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

template <std::size_t N>
std::string ObservationTable(const char* table, const std::array<std::string_view, N>& columns,
                             std::string_view realColumn, std::string_view nullableColumn,
                             std::string_view keyColumn)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table) +
                      " (\n    point INTEGER NOT NULL,\n    replicate INTEGER NOT NULL,\n";
    for (const std::string_view column : columns) {
        // In the series table mean_food_under_living comes out as REAL NOT NULL, and in the agents
        // table died_at as INTEGER that may be NULL.
        sql += "    " + std::string(column) + (column == realColumn ? " REAL" : " INTEGER") +
               (column == nullableColumn ? "" : " NOT NULL") + ",\n";
    }
    return sql + "    PRIMARY KEY (point, replicate, " + std::string(keyColumn) +
           ")) WITHOUT ROWID;\n";
}

template <std::size_t N>
std::string InsertInto(const char* table, const std::array<std::string_view, N>& columns)
{
    std::string names = "point, replicate";
    std::string parameters = "?,?";
    // Names and parameters grow together: columns a and b give "point, replicate, a, b" and
    // "?,?,?,?", so values are bound in the list's order after the key.
    for (const std::string_view column : columns) {
        names += ", " + std::string(column);
        parameters += ",?";
    }
    return "INSERT OR REPLACE INTO " + std::string(table) + " (" + names + ") VALUES (" +
           parameters + ")";
}

template <std::size_t N>
std::string SelectFrom(const char* table, const std::array<std::string_view, N>& columns)
{
    std::string names = "point, replicate";
    for (const std::string_view column : columns) {
        names += ", " + std::string(column);
    }
    // The list's first column becomes the last sort key, so iteration and agent must stay first in
    // their lists; the order then matches the primary key.
    return "SELECT " + names + " FROM " + std::string(table) + " ORDER BY point, replicate, " +
           std::string(columns.front());
}

} // namespace

bool FolderWritable(const std::string& path)
{
    // access() asks as the user would write, so root passes where the kernel lets it write.
    const std::string folder = FolderOf(path);
    std::error_code error;
    return !std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK) == 0;
}

const std::string& CreateObservationTablesSql()
{
    static const std::string sql =
        ObservationTable("series", SeriesColumnNames, "mean_food_under_living", "", "iteration") +
        ObservationTable("agents", AgentColumnNames, "", "died_at", "agent");
    return sql;
}

const std::string& InsertSeriesRowSql()
{
    static const std::string sql = InsertInto("series", SeriesColumnNames);
    return sql;
}

const std::string& InsertAgentSql()
{
    static const std::string sql = InsertInto("agents", AgentColumnNames);
    return sql;
}

const std::string& DeleteSeriesSql()
{
    // INSERT OR REPLACE overwrites only rows with the same key. If a run first stored iterations 0
    // to 99 and is written again with 0 to 59, rows 60 to 99 would stay behind without this
    // delete.
    static const std::string sql = "DELETE FROM series WHERE point = ? AND replicate = ?";
    return sql;
}

const std::string& DeleteAgentsSql()
{
    static const std::string sql = "DELETE FROM agents WHERE point = ? AND replicate = ?";
    return sql;
}

const std::string& SelectSeriesSql()
{
    static const std::string sql = SelectFrom("series", SeriesColumnNames);
    return sql;
}

const std::string& SelectAgentsSql()
{
    static const std::string sql = SelectFrom("agents", AgentColumnNames);
    return sql;
}

bool HasObservationTables(sqlite3* db, const std::string& path)
{
    // CheckStoreLayout refuses a store with just one of these tables, so on a checked store the
    // answer means both or neither.
    return !ColumnsOf(db, "series", path).empty() && !ColumnsOf(db, "agents", path).empty();
}

const char* SqlType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return "INTEGER";
    case ColumnKind::Text:
        return "TEXT";
    case ColumnKind::Real:
        return "REAL";
    }
    return "";
}

const std::string& CreateTablesSql()
{
    // Neither statement says IF NOT EXISTS, so running this on a store that already has the tables
    // is an error.
    static const std::string sql = ExperimentTable + RunsTable();
    return sql;
}

const std::string& ProvenanceTableSql()
{
    static const std::string sql = "CREATE TABLE IF NOT EXISTS provenance (\n"
                                   "    name TEXT PRIMARY KEY,\n"
                                   "    value TEXT NOT NULL);\n";
    return sql;
}

void WriteProvenance(sqlite3* db, const std::string& path,
                     const std::vector<ProvenanceField>& fields)
{
    // The table has to exist before the INSERT is prepared, since SQLite looks up names at that
    // point. Stored names that are not among the fields stay as they are.
    ExecuteOn(db, ProvenanceTableSql(), path, "write");
    const Statement insert(db, "INSERT OR REPLACE INTO provenance VALUES (?, ?)", path);
    // Unless the caller holds a transaction open, SQLite commits each insert by itself, so a
    // failure part way keeps the fields already written.
    for (const ProvenanceField& field : fields) {
        sqlite3_reset(insert.Get());
        sqlite3_bind_text(insert.Get(), 1, field.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.Get(), 2, field.value.c_str(), -1, SQLITE_TRANSIENT);
        if (const int step = sqlite3_step(insert.Get()); step != SQLITE_DONE) {
            Fail(db, step, path, "write");
        }
    }
}

const std::string& SelectRunsSql()
{
    static const std::string sql =
        "SELECT " + ColumnNames() + " FROM runs ORDER BY point, replicate";
    return sql;
}

const std::string& SelectRunKeysSql()
{
    // The comparison gives 1 or 0, which RunKeys reads as its failed flag, so the error text
    // itself is not fetched.
    static const std::string sql = "SELECT point, replicate, error <> '' FROM runs";
    return sql;
}

const std::string& SelectRunSql()
{
    static const std::string sql =
        "SELECT " + ColumnNames() + " FROM runs WHERE point = ? AND replicate = ?";
    return sql;
}

const std::string& InsertRunSql()
{
    static const std::string sql = [] {
        // One parameter per column, so three columns would give "?,?,?", matching ColumnNames one
        // for one.
        std::string parameters;
        for (std::size_t i = 0; i < RecordColumns().size(); ++i) {
            parameters += i == 0 ? "?" : ",?";
        }
        return "INSERT OR REPLACE INTO runs (" + ColumnNames() + ") VALUES (" + parameters + ")";
    }();
    return sql;
}

void CheckStorePath(const std::string& path, StoreAccess access)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool exists = fs::exists(status);
    if (!exists && access == StoreAccess::Read) {
        throw StoreError("cannot open the store " + path + ": no such file");
    }
    if (exists && fs::is_directory(status)) {
        Refuse(path, "it is a folder");
    }
    if (exists && !fs::is_regular_file(status)) {
        Refuse(path, "it is not a regular file (a device, pipe or socket)");
    }
    const bool logThere = fs::exists(path + "-wal", error);
    // Writing needs the folder in any case, reading only when there is no log: in a read-only
    // folder a store with its -wal file goes on to be read, and the same store without it is
    // refused.
    if (!FolderWritable(path) && (access == StoreAccess::Write || !logThere)) {
        Refuse(path, "its folder " + FolderOf(path) +
                         " is read-only, and a store keeps its log and index files beside it");
    }
    // Only a writer gets here without a file, and the checks below concern an existing one.
    if (!exists) {
        return;
    }
    if (access == StoreAccess::Write && ::access(path.c_str(), W_OK) != 0) {
        Refuse(path, "the file is read-only");
    }
    // SQLite takes an empty file for an empty database. A store is never empty once made (its
    // tables are committed when it is opened), but one killed between creating its file and
    // that first commit is left empty: an experiment makes its store there (nothing in the file
    // to lose), while there is nothing to read. Its log may still hold the first commit, too.
    const bool empty = fs::file_size(path, error) == 0 && !error;
    // On failure file_size returns the largest possible number, which is above 0, so only the
    // error tells that the log is missing. A file of 0 bytes with a log of 4096 bytes passes.
    const bool logHoldsData = fs::file_size(path + "-wal", error) > 0 && !error;
    if (empty && !logHoldsData && access == StoreAccess::Read) {
        Refuse(path, "the file is empty");
    }
}

void CheckStoreLayout(sqlite3* db, const std::string& path)
{
    // Settled first, because the column checks below describe this one layout. With layout 1, a
    // store marked 2 is reported as newer, and one marked 0, SQLite's default, as damaged or
    // foreign.
    const std::int64_t version = QueryInteger(db, "PRAGMA user_version", path);
    if (version > StoreLayoutVersion) {
        Refuse(path, "it was made by a newer morvale-cli (store layout " + std::to_string(version) +
                         "; this program reads layout " + std::to_string(StoreLayoutVersion) + ")");
    }
    if (version < StoreLayoutVersion) {
        Refuse(path, "its layout version is " + std::to_string(version) +
                         " (damaged, or made by another program)");
    }
    CheckTable(db, "experiment", {ExperimentColumns.begin(), ExperimentColumns.end()}, path);
    std::vector<std::string> runs;
    for (const RecordColumn& column : RecordColumns()) {
        runs.emplace_back(column.name);
    }
    CheckTable(db, "runs", runs, path);
    // Either table demands both, each with all its columns, so a half-made pair is refused; a
    // store with neither passes.
    if (!ColumnsOf(db, "series", path).empty() || !ColumnsOf(db, "agents", path).empty()) {
        std::vector<std::string> series{"point", "replicate"};
        series.insert(series.end(), SeriesColumnNames.begin(), SeriesColumnNames.end());
        CheckTable(db, "series", series, path);
        std::vector<std::string> agents{"point", "replicate"};
        agents.insert(agents.end(), AgentColumnNames.begin(), AgentColumnNames.end());
        CheckTable(db, "agents", agents, path);
    }
    if (QueryInteger(db, "SELECT count(*) FROM experiment WHERE id = 1", path) != 1) {
        Refuse(path, "it holds no plan (damaged)");
    }
    // quick_check reads through the database, so its cost grows with the store. A sound one gives
    // the single row "ok"; otherwise the rows describe problems, and the first is quoted in the
    // message.
    const Statement check(db, "PRAGMA quick_check", path);
    const int code = sqlite3_step(check.Get());
    if (code != SQLITE_ROW) {
        Fail(db, code, path, "read");
    }
    if (const std::string verdict = Text(check.Get(), 0); verdict != "ok") {
        Refuse(path, "the file is damaged (" + verdict + ")");
    }
}

} // namespace morvale::sqlite
