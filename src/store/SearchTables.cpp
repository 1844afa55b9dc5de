/*
 * Stores a search's evaluations and its re-checked best candidates in two tables of the run store,
 * and reads them back. The tables have no fixed layout: key columns come first, then the factors,
 * then the figures the caller names, and rows are bound and read by position. CreateSql, the two
 * store functions and ReadSearchTables must therefore agree on that order. Writers go through
 * WriteInStore, which gives each call its own connection and transaction; the reader recovers the
 * figure names from the table's own columns.
 */
#include "store/SearchTables.hpp"

#include "records/RecordColumns.hpp"
#include "store/Sqlite.hpp"
#include "store/StoreSchema.hpp"

#include <functional>

namespace morvale {

using sqlite::ExecuteOn;
using sqlite::Statement;

namespace {

constexpr const char* EvaluationsTable = "search_evaluations";
constexpr const char* BestTable = "search_best";

std::string Quoted(const std::string& name)
{
    // Double quotes make SQL take the text as an identifier, so a figure's name may hold
    // characters such as dots or spaces.
    return '"' + name + '"';
}

// Key columns first, then the factors as the runs table holds them, then the figures, then
// `last` ("name TYPE, " each).
std::string CreateSql(const char* table, const std::vector<std::string>& keys,
                      const std::vector<std::string>& figures, const std::string& primaryKey,
                      const std::string& last = "")
{
    // Every part ends with a comma because the primary key always closes the list. For the best
    // table with one figure f this gives rank, point, the factors, f, f_low, f_high, replicates,
    // alike and then PRIMARY KEY (rank).
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table) + " (";
    for (const std::string& key : keys) {
        sql += Quoted(key) + " INTEGER NOT NULL, ";
    }
    for (const RecordColumn& column : FactorColumns()) {
        sql += Quoted(std::string(column.name)) + ' ' + sqlite::SqlType(column.kind) + ", ";
    }
    for (const std::string& figure : figures) {
        sql += Quoted(figure) + " REAL, ";
    }
    return sql + last + "PRIMARY KEY (" + primaryKey + "))";
}

std::string InsertSql(const char* table, std::size_t columns)
{
    // Three columns give VALUES (?,?,?). No column names are listed, so the count must equal the
    // table's. A row whose primary key is already stored is replaced, which lets the same
    // evaluation be stored again.
    std::string sql = "INSERT OR REPLACE INTO " + std::string(table) + " VALUES (";
    for (std::size_t c = 0; c < columns; ++c) {
        sql += c == 0 ? "?" : ",?";
    }
    return sql + ')';
}

// Binds the point's factor values from parameter `first` on; returns the next parameter.
int BindFactors(sqlite3_stmt* statement, int first, const PlanPoint& values)
{
    RunRecord record;
    record.values = values;
    int parameter = first;
    for (const RecordColumn& column : FactorColumns()) {
        const ColumnValue value = column.read(record);
        if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, parameter++, text->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            // Factors are either text or whole numbers; std::get would throw for a column that
            // yields a real number. FactorsAt makes the same two-way choice when reading.
            sqlite3_bind_int64(statement, parameter++, std::get<std::int64_t>(value));
        }
    }
    return parameter;
}

// Opens the store, runs `write` in one transaction, and closes it; StoreWriteError on failure.
void WriteInStore(const std::string& path, const std::function<void(sqlite3*)>& write)
{
    // Stays null if opening fails, and closing a null connection does nothing, so the handler
    // below can close it in either case.
    sqlite3* db = nullptr;
    try {
        db = sqlite::Open(path, SQLITE_OPEN_READWRITE);
        // As the run store writes: in its log, which a crash of the program never loses.
        ExecuteOn(db, "PRAGMA synchronous=NORMAL", path, "write");
        // SQLite allows one write transaction at a time, so this cannot begin while another
        // connection, such as a RunStore with rows waiting, holds one open.
        ExecuteOn(db, "BEGIN IMMEDIATE", path, "write");
        write(db);
        ExecuteOn(db, "COMMIT", path, "write");
        sqlite3_close(db);
    } catch (const StoreError& error) {
        // Closing without a commit rolls the transaction back, so a failed write leaves the tables
        // as they were.
        sqlite3_close(db);
        throw StoreWriteError(error.what());
    }
}

void Step(sqlite3* db, sqlite3_stmt* statement, const std::string& path)
{
    if (const int step = sqlite3_step(statement); step != SQLITE_DONE) {
        sqlite::Fail(db, step, path, "write");
    }
    // Makes the statement ready for the next row. A reset keeps the old bindings, so each row must
    // bind every parameter again.
    sqlite3_reset(statement);
}

std::vector<std::string> BestFigureColumns(const std::vector<std::string>& figureNames)
{
    // Two figures give six columns. StoreSearchBest binds mean, low and high in this order, and
    // ReadSearchTables steps over them in threes.
    std::vector<std::string> columns;
    for (const std::string& name : figureNames) {
        columns.push_back(name);
        columns.push_back(name + "_low");
        columns.push_back(name + "_high");
    }
    return columns;
}

} // namespace

void StoreSearchEvaluations(const std::string& storePath,
                            const std::vector<std::string>& figureNames,
                            const std::vector<SearchEvaluationRow>& rows)
{
    WriteInStore(storePath, [&](sqlite3* db) {
        // An existing table is kept, so later calls add to it and must name the same figures as
        // the first.
        ExecuteOn(db,
                  CreateSql(EvaluationsTable, {"generation", "candidate", "point"}, figureNames,
                            "generation, candidate"),
                  storePath, "write");
        // With 5 factors and 2 figures the row has 3 + 5 + 2 = 10 parameters: keys in 1 to 3,
        // factors in 4 to 8, figures in 9 and 10.
        const Statement insert(
            db,
            InsertSql(EvaluationsTable, 3 + FactorColumns().size() + figureNames.size()).c_str(),
            storePath);
        for (const SearchEvaluationRow& row : rows) {
            sqlite3_bind_int64(insert.Get(), 1, row.generation);
            sqlite3_bind_int64(insert.Get(), 2, row.candidate);
            sqlite3_bind_int64(insert.Get(), 3, row.point);
            int parameter = BindFactors(insert.Get(), 4, row.values);
            // Each row must hold as many figures as there are names; with fewer, the remaining
            // parameters would keep the previous row's values.
            for (const double figure : row.figures) {
                sqlite3_bind_double(insert.Get(), parameter++, figure);
            }
            Step(db, insert.Get(), storePath);
        }
    });
}

void StoreSearchBest(const std::string& storePath, const std::vector<std::string>& figureNames,
                     const std::vector<SearchBestRow>& rows)
{
    const std::vector<std::string> figures = BestFigureColumns(figureNames);
    WriteInStore(storePath, [&](sqlite3* db) {
        // The list is replaced as a whole, since an older one may have had more ranks or other
        // figures. Dropping and refilling share one transaction, so readers see either the old
        // list or the new one.
        ExecuteOn(db, "DROP TABLE IF EXISTS " + std::string(BestTable), storePath, "write");
        ExecuteOn(db,
                  CreateSql(BestTable, {"rank", "point"}, figures, "rank",
                            "replicates INTEGER NOT NULL, alike TEXT NOT NULL, "),
                  storePath, "write");
        // Two keys, the factors, three columns for each figure, and two closing columns: 5 factors
        // and 2 figures make 2 + 5 + 6 + 2 = 15.
        const Statement insert(
            db, InsertSql(BestTable, 2 + FactorColumns().size() + figures.size() + 2).c_str(),
            storePath);
        for (const SearchBestRow& row : rows) {
            sqlite3_bind_int64(insert.Get(), 1, row.rank);
            sqlite3_bind_int64(insert.Get(), 2, row.point);
            int parameter = BindFactors(insert.Get(), 3, row.values);
            for (const SearchFigureInterval& figure : row.figures) {
                sqlite3_bind_double(insert.Get(), parameter++, figure.mean);
                sqlite3_bind_double(insert.Get(), parameter++, figure.low);
                sqlite3_bind_double(insert.Get(), parameter++, figure.high);
            }
            sqlite3_bind_int64(insert.Get(), parameter++, row.replicates);
            sqlite3_bind_text(insert.Get(), parameter, row.alike.c_str(), -1, SQLITE_TRANSIENT);
            Step(db, insert.Get(), storePath);
        }
    });
}

namespace {

bool HasTable(sqlite3* db, const char* table, const std::string& path)
{
    const Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?",
                          path);
    // No copy is needed, because the name outlives the query.
    sqlite3_bind_text(query.Get(), 1, table, -1, SQLITE_STATIC);
    return sqlite3_step(query.Get()) == SQLITE_ROW && sqlite3_column_int64(query.Get(), 0) > 0;
}

// The factor values from column `first` on, as FactorColumns() names them.
PlanPoint FactorsAt(sqlite3_stmt* statement, int first)
{
    // The reverse of BindFactors. Result columns count from 0 and parameters from 1, so evaluation
    // factors bound from parameter 4 are read from column 3.
    RunRecord record;
    int column = first;
    for (const RecordColumn& factor : FactorColumns()) {
        if (factor.kind == ColumnKind::Text) {
            factor.write(record, sqlite::Text(statement, column++));
        } else {
            factor.write(record,
                         static_cast<std::int64_t>(sqlite3_column_int64(statement, column++)));
        }
    }
    return record.values;
}

void ForEachRow(sqlite3* db, const std::string& sql, const std::string& path,
                const std::function<void(sqlite3_stmt*)>& visit)
{
    const Statement select(db, sql.c_str(), path);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.Get())) == SQLITE_ROW) {
        visit(select.Get());
    }
    // Any end other than SQLITE_DONE is an error; without this test a read that broke off would
    // pass for a complete table.
    if (step != SQLITE_DONE) {
        sqlite::Fail(db, step, path, "read");
    }
}

// The names of a table's figure columns: those after its `keys` and factor columns, every
// `stride`-th one, up to the column `last` ("" for the table's end).
std::vector<std::string> FigureNames(sqlite3* db, const char* table, int keys, int stride,
                                     const std::string& last, const std::string& path)
{
    std::vector<std::string> names;
    int column = 0;
    bool ended = false;
    // With 2 keys and 5 factors the first figure is column 7. A stride of 3 then takes columns 7,
    // 10 and 13, which are the plain names, and passes over the _low and _high ones.
    const int first = keys + static_cast<int>(FactorColumns().size());
    ForEachRow(db, "PRAGMA table_info(" + std::string(table) + ")", path, [&](sqlite3_stmt* row) {
        const std::string name = sqlite::Text(row, 1);
        // Once the closing column is met the flag stays set, so the columns after it are not taken
        // for figures.
        ended = ended || (!last.empty() && name == last);
        if (!ended && column >= first && (column - first) % stride == 0) {
            names.push_back(name);
        }
        ++column;
    });
    return names;
}

} // namespace

std::optional<SearchTables> ReadSearchTables(const std::string& storePath)
{
    sqlite::CheckStorePath(storePath, sqlite::StoreAccess::Read);
    sqlite3* db = sqlite::Open(storePath, SQLITE_OPEN_READONLY);
    try {
        // Stays without a value when there is no evaluations table, which callers read as a store
        // without a search. A missing best table only leaves the best list empty.
        std::optional<SearchTables> tables;
        if (HasTable(db, EvaluationsTable, storePath)) {
            tables.emplace();
            tables->figureNames = FigureNames(db, EvaluationsTable, 3, 1, "", storePath);
            const int factors = static_cast<int>(FactorColumns().size());
            const int figures = static_cast<int>(tables->figureNames.size());
            // SELECT * returns columns in the order CreateSql declared them, which the fixed
            // positions below depend on.
            ForEachRow(db,
                       "SELECT * FROM " + std::string(EvaluationsTable) +
                           " ORDER BY generation, candidate",
                       storePath, [&](sqlite3_stmt* row) {
                           SearchEvaluationRow& evaluation = tables->evaluations.emplace_back();
                           evaluation.generation = sqlite3_column_int64(row, 0);
                           evaluation.candidate = sqlite3_column_int64(row, 1);
                           evaluation.point = sqlite3_column_int64(row, 2);
                           evaluation.values = FactorsAt(row, 3);
                           for (int f = 0; f < figures; ++f) {
                               evaluation.figures.push_back(
                                   sqlite3_column_double(row, 3 + factors + f));
                           }
                       });
            if (HasTable(db, BestTable, storePath)) {
                tables->bestFigureNames = FigureNames(db, BestTable, 2, 3, "replicates", storePath);
                const auto bestFigures = static_cast<int>(tables->bestFigureNames.size());
                ForEachRow(db, "SELECT * FROM " + std::string(BestTable) + " ORDER BY rank",
                           storePath, [&](sqlite3_stmt* row) {
                               SearchBestRow& best = tables->best.emplace_back();
                               best.rank = sqlite3_column_int64(row, 0);
                               best.point = sqlite3_column_int64(row, 1);
                               best.values = FactorsAt(row, 2);
                               int column = 2 + factors;
                               for (int f = 0; f < bestFigures; ++f, column += 3) {
                                   best.figures.push_back({sqlite3_column_double(row, column),
                                                           sqlite3_column_double(row, column + 1),
                                                           sqlite3_column_double(row, column + 2)});
                               }
                               // The loop has left `column` just past the last figure: with 5
                               // factors and 2 figures it goes from 7 through 10 to 13, so
                               // replicates is column 13 and alike is 14.
                               best.replicates = sqlite3_column_int64(row, column);
                               best.alike = sqlite::Text(row, column + 1);
                           });
            }
        }
        sqlite3_close(db);
        return tables;
    } catch (...) {
        // Catches everything, not only store errors, so the connection is closed whatever a row's
        // reading throws.
        sqlite3_close(db);
        throw;
    }
}

} // namespace morvale
