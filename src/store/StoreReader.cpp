/*
 * Opens a store through SQLite for reading, refuses it unless it passes the path and layout
 * checks, and streams its rows to callbacks as typed records. The constructor does the checks
 * once, so the later methods can rely on the tables and columns being there. Each query takes its
 * SQL from the schema code, and its columns are decoded by position: RowReader serves the runs,
 * ObservationReader the series and agents, and both throw StoreError on a value that does not fit.
 * KeepOnlyPoints sets a filter that later passes over the rows consult.
 */
#include "store/StoreReader.hpp"

#include "records/Catalog.hpp"
#include "store/Sqlite.hpp"
#include "store/StoreSchema.hpp"

#include <limits>
#include <optional>

namespace morvale {

using namespace sqlite;

namespace {

// Reads one row's columns in RecordColumns' order into a record, checking each value's type and
// range on the way, so that a damaged row is an error and never a silently wrong figure.
class RowReader {
public:
    RowReader(sqlite3_stmt* statement, const std::string& path) : statement_(statement), path_(path)
    {
    }

    // Positions are counted in step with RecordColumns, which works because SelectRunsSql and
    // SelectRunSql list their columns by walking that same list.
    RunRecord Read() const
    {
        RunRecord record;
        int index = 0;
        for (const RecordColumn& column : RecordColumns()) {
            try {
                // Value refuses a wrong type by itself; a value that write rejects arrives as
                // RecordValueError and becomes a StoreError here, its text following the column's
                // name.
                column.write(record, Value(column, index));
            } catch (const RecordValueError& error) {
                Damaged(column, error.what());
            }
            ++index;
        }
        return record;
    }

private:
    ColumnValue Value(const RecordColumn& column, int index) const
    {
        // Asked before the value is fetched, since SQLite leaves the type undefined once a fetch
        // has converted the column.
        const int found = sqlite3_column_type(statement_, index);
        switch (column.kind) {
        case ColumnKind::Integer:
            if (found == SQLITE_INTEGER) {
                return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
            }
            break;
        case ColumnKind::Text:
            if (found == SQLITE_TEXT) {
                return sqlite::Text(statement_, index);
            }
            break;
        case ColumnKind::Real:
            // A REAL column keeps whole numbers as integers when SQLite sees fit.
            if (found == SQLITE_FLOAT || found == SQLITE_INTEGER) {
                return sqlite3_column_double(statement_, index);
            }
            break;
        }
        Damaged(column, "holds a value of the wrong type");
    }
    [[noreturn]] void Damaged(const RecordColumn& column, const std::string& problem) const
    {
        throw StoreError("the store " + path_ + " cannot be used: the run at point " +
                         std::to_string(sqlite3_column_int64(statement_, 0)) + ", replicate " +
                         std::to_string(sqlite3_column_int64(statement_, 1)) + ": the column '" +
                         std::string(column.name) + "' " + problem + " (damaged)");
    }

    sqlite3_stmt* statement_;
    // Held by reference, so the path must outlive the reader; ReadStoredRun makes a reader for a
    // single row only.
    const std::string& path_;
};

// The columns of an observation row, each an integer (or NULL where it may be), or the one real.
class ObservationReader {
public:
    ObservationReader(sqlite3_stmt* statement, const char* table, const std::string& path)
        : statement_(statement), table_(table), path_(path)
    {
    }

    // NULL is refused too, where SQLite's own conversion would quietly yield 0.
    std::int64_t Integer(int index) const
    {
        if (sqlite3_column_type(statement_, index) != SQLITE_INTEGER) {
            Damaged(index);
        }
        return sqlite3_column_int64(statement_, index);
    }
    std::int32_t Int32(int index) const
    {
        const std::int64_t value = Integer(index);
        // A stored 2147483648 is one past the largest int32 and is refused, where the bare cast
        // below would wrap it to -2147483648.
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            Damaged(index);
        }
        return static_cast<std::int32_t>(value);
    }
    std::optional<std::int32_t> OptionalInt32(int index) const
    {
        // Only NULL means no value; a text or an oversized number goes on to Int32 and is still an
        // error.
        if (sqlite3_column_type(statement_, index) == SQLITE_NULL) {
            return std::nullopt;
        }
        return Int32(index);
    }
    double Real(int index) const
    {
        const int type = sqlite3_column_type(statement_, index);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
            Damaged(index);
        }
        return sqlite3_column_double(statement_, index);
    }

private:
    [[noreturn]] void Damaged(int index) const
    {
        throw StoreError("the store " + path_ + " cannot be used: its table '" + table_ +
                         "' at point " + std::to_string(sqlite3_column_int64(statement_, 0)) +
                         ", replicate " + std::to_string(sqlite3_column_int64(statement_, 1)) +
                         ": the column '" + sqlite3_column_name(statement_, index) +
                         "' holds a value of the wrong type or size (damaged)");
    }

    sqlite3_stmt* statement_;
    const char* table_;
    const std::string& path_;
};

// Steps through `sql`'s rows, handing each to `visit` with a reader of its columns.
template <typename Visit>
void ForEachObservation(sqlite3* db, const std::string& sql, const char* table,
                        const std::string& path, const Visit& visit)
{
    const Statement select(db, sql.c_str(), path);
    sqlite3_stmt* s = select.Get();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s)) == SQLITE_ROW) {
        const ObservationReader read(s, table, path);
        // The key is checked before the visitor is called. The visitor chooses which other columns
        // to read, so a row it skips has only its key checked.
        visit(read.Integer(0), read.Int32(1), read);
    }
    // The loop also ends on an error, such as a busy or corrupt database; without this test a
    // partial read would look like the end of the rows.
    if (code != SQLITE_DONE) {
        Fail(db, code, path, "read");
    }
}

} // namespace

StoreReader::StoreReader(const std::string& path) : path_(path)
{
    CheckStorePath(path, StoreAccess::Read);
    // Read-only in effect either way; a connection that may write its folder also folds the log
    // into the file and removes it when it is the last to close, as the writer does, rather
    // than leave the log files beside a finished store.
    const bool folderWritable = FolderWritable(path);
    db_ = Open(path, folderWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    // The destructor does not run for a constructor that throws, so the connection is closed here
    // before the error goes on.
    try {
        if (folderWritable) {
            ExecuteOn(db_, "PRAGMA query_only=ON", path_, "open");
        }
        // Tested before the layout, so that another program's database is turned away as no run
        // store rather than for a missing column.
        if (QueryInteger(db_, "PRAGMA application_id", path_) != ApplicationId) {
            throw StoreError(path_ + " is not a run store of morvale-cli");
        }
        CheckStoreLayout(db_, path_);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

StoreReader::~StoreReader()
{
    sqlite3_close(db_);
}

std::string StoreReader::PlanText() const
{
    const Statement read(db_, "SELECT plan_text FROM experiment WHERE id = 1", path_);
    return sqlite3_step(read.Get()) == SQLITE_ROW ? Text(read.Get(), 0) : std::string();
}

std::string StoredPlanName(const std::string& planText, const std::string& stem)
{
    // Two newlines and then a brace give first = 2 and the ending .json. Text of blanks alone
    // gives npos, which must be ruled out before indexing, and counts as TOML.
    const std::string::size_type first = planText.find_first_not_of(" \t\r\n");
    const bool json = first != std::string::npos && planText[first] == '{';
    return stem + (json ? ".json" : ".toml");
}

Plan StoreReader::ParsedPlan() const
{
    const std::string text = PlanText();
    return ParsePlan(text, StoredPlanName(text, "stored plan"));
}

std::string StoreReader::PlanHash() const
{
    const Statement read(db_, "SELECT plan_hash FROM experiment WHERE id = 1", path_);
    return sqlite3_step(read.Get()) == SQLITE_ROW ? Text(read.Get(), 0) : std::string();
}

std::string StoreReader::ProgramVersion() const
{
    const Statement read(db_, "SELECT program_version FROM experiment WHERE id = 1", path_);
    return sqlite3_step(read.Get()) == SQLITE_ROW ? Text(read.Get(), 0) : std::string();
}

std::vector<ProvenanceField> StoreReader::Provenance() const
{
    std::vector<ProvenanceField> fields;
    // Preparing a SELECT on a missing table is an error, so sqlite_master is asked first.
    const Statement exists(
        db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'provenance'",
        path_);
    if (sqlite3_step(exists.Get()) != SQLITE_ROW || sqlite3_column_int64(exists.Get(), 0) == 0) {
        return fields;
    }
    // Replacing a row gives it a new, higher rowid, so this is the order in which WriteProvenance
    // last wrote the names.
    const Statement read(db_, "SELECT name, value FROM provenance ORDER BY rowid", path_);
    while (sqlite3_step(read.Get()) == SQLITE_ROW) {
        fields.push_back({Text(read.Get(), 0), Text(read.Get(), 1)});
    }
    return fields;
}

std::optional<StoreShard> StoreReader::HeldShard() const
{
    return ReadShard(db_, path_);
}

namespace {

StoredRun ReadStoredRun(sqlite3_stmt* statement, const std::string& path)
{
    StoredRun stored;
    // The row must be read first: both names are worked out from its checked values.
    stored.row = RowReader(statement, path).Read();
    stored.landscape = LandscapeName(stored.row.values.landscape);
    stored.move = MoveName(stored.row.values.move);
    return stored;
}

} // namespace

// No set and an empty set differ: nullopt lets every row through, an empty set none. RunKeys and
// ForEachRunOf ignore the filter.
void StoreReader::KeepOnlyPoints(std::optional<std::set<std::int64_t>> points)
{
    onlyPoints_ = std::move(points);
}

void StoreReader::ForEachRun(const std::function<void(const StoredRun&)>& visit) const
{
    const Statement select(db_, SelectRunsSql().c_str(), path_);
    sqlite3_stmt* s = select.Get();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s)) == SQLITE_ROW) {
        // The whole row is decoded before its point is tested, so a damaged row stops the pass
        // even when its point is not kept. The run lives for one turn of the loop; a visitor that
        // needs it later must copy it.
        const StoredRun run = ReadStoredRun(s, path_);
        if (Kept(run.row.point)) {
            visit(run);
        }
    }
    if (code != SQLITE_DONE) {
        Fail(db_, code, path_, "read");
    }
}

std::vector<RunKey> StoreReader::RunKeys() const
{
    const Statement select(db_, SelectRunKeysSql().c_str(), path_);
    sqlite3_stmt* s = select.Get();
    std::vector<RunKey> keys;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s)) == SQLITE_ROW) {
        keys.push_back(
            {sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2) != 0});
    }
    if (code != SQLITE_DONE) {
        Fail(db_, code, path_, "read");
    }
    return keys;
}

void StoreReader::ForEachRunOf(const std::vector<RunKey>& runs,
                               const std::function<void(const StoredRun&)>& visit) const
{
    const Statement select(db_, SelectRunSql().c_str(), path_);
    sqlite3_stmt* s = select.Get();
    for (const RunKey& run : runs) {
        // SQLite refuses to bind to a statement that was stepped and not reset, so this comes
        // before the binds; on the first turn it changes nothing.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, run.point);
        sqlite3_bind_int(s, 2, run.replicate);
        // Point and replicate are the table's primary key, so one step finds the only possible
        // row, and SQLITE_DONE means that the store lacks the run.
        const int code = sqlite3_step(s);
        if (code == SQLITE_ROW) {
            visit(ReadStoredRun(s, path_));
        } else if (code != SQLITE_DONE) {
            Fail(db_, code, path_, "read");
        }
    }
}

bool StoreReader::HasObservations() const
{
    return HasObservationTables(db_, path_);
}

void StoreReader::ForEachSeriesRow(
    const std::function<void(std::int64_t, std::int32_t, const SeriesRow&)>& visit) const
{
    // Without the tables the SELECT could not even be prepared.
    if (!HasObservations()) {
        return;
    }
    ForEachObservation(
        db_, SelectSeriesSql(), "series", path_,
        [this, &visit](std::int64_t point, std::int32_t replicate, const ObservationReader& read) {
            if (!Kept(point)) {
                return;
            }
            SeriesRow row;
            // Places 0 and 1 hold the key, so the row's own columns start at 2, in the order of
            // SeriesColumnNames; a change to that list has to be matched here.
            row.iteration = read.Int32(2);
            row.day = read.Int32(3);
            row.living = read.Int32(4);
            row.totalFood = read.Integer(5);
            row.foodEaten = read.Integer(6);
            row.deaths = read.Int32(7);
            row.season = read.Int32(8);
            row.meanFoodUnderLiving = read.Real(9);
            visit(point, replicate, row);
        });
}

void StoreReader::ForEachAgent(
    const std::function<void(std::int64_t, std::int32_t, const AgentRecord&)>& visit) const
{
    if (!HasObservations()) {
        return;
    }
    ForEachObservation(
        db_, SelectAgentsSql(), "agents", path_,
        [this, &visit](std::int64_t point, std::int32_t replicate, const ObservationReader& read) {
            if (!Kept(point)) {
                return;
            }
            AgentRecord agent;
            // Numbered like the series row, but following AgentColumnNames.
            agent.agent = read.Int32(2);
            agent.startX = read.Int32(3);
            agent.startY = read.Int32(4);
            agent.endX = read.Int32(5);
            agent.endY = read.Int32(6);
            // died_at is created without NOT NULL, so it needs the optional read; Int32 would
            // report the first NULL as damage.
            agent.diedAt = read.OptionalInt32(7);
            agent.foodEaten = read.Integer(8);
            agent.cellsMoved = read.Integer(9);
            visit(point, replicate, agent);
        });
}

} // namespace morvale
