#include "store/StoreReader.hpp"

#include "experiments/Catalog.hpp"
#include "store/Sqlite.hpp"
#include "store/StoreSchema.hpp"

#include <limits>

namespace morvale {

using namespace sqlite;

namespace {

// Reads one row's columns in RunColumns' order, checking each value's type and range on the way,
// so that a damaged row is an error and never a silently wrong figure.
class RowReader {
public:
    RowReader(sqlite3_stmt* statement, const std::string& path) : statement_(statement), path_(path)
    {
    }

    std::int64_t Integer(std::int64_t lowest = std::numeric_limits<std::int64_t>::min(),
                         std::int64_t highest = std::numeric_limits<std::int64_t>::max())
    {
        const int column = Next(ColumnType::Integer, SQLITE_INTEGER);
        const std::int64_t value = sqlite3_column_int64(statement_, column);
        if (value < lowest || value > highest) {
            Damaged(column, "holds " + std::to_string(value) + ", out of range");
        }
        return value;
    }
    std::int32_t Int32()
    {
        return static_cast<std::int32_t>(Integer(std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
    }
    std::string Text() { return sqlite::Text(statement_, Next(ColumnType::Text, SQLITE_TEXT)); }
    double Real()
    {
        const int column = Next(ColumnType::Real, SQLITE_FLOAT);
        return sqlite3_column_double(statement_, column);
    }
    // The index of the name just read, from the catalogue `names` (landscapes or move rules).
    std::int32_t IndexOf(const std::string& name, const NameList& names)
    {
        const std::optional<std::int32_t> index = names.Find(name);
        if (!index) {
            Damaged(column_ - 1, "names no " + names.What() + " ('" + name + "'; the " +
                                     names.What() + "s are " + names.Joined() + ")");
        }
        return *index;
    }

private:
    int Next(ColumnType type, int sqliteType)
    {
        const int column = column_++;
        const int found = sqlite3_column_type(statement_, column);
        // A REAL column keeps whole numbers as integers when SQLite sees fit.
        const bool fits =
            found == sqliteType || (type == ColumnType::Real && found == SQLITE_INTEGER);
        if (RunColumns()[static_cast<std::size_t>(column)].type != type || !fits) {
            Damaged(column, "holds a value of the wrong type");
        }
        return column;
    }
    [[noreturn]] void Damaged(int column, const std::string& problem) const
    {
        throw StoreError("the store " + path_ + " cannot be used: the run at point " +
                         std::to_string(sqlite3_column_int64(statement_, 0)) + ", replicate " +
                         std::to_string(sqlite3_column_int64(statement_, 1)) + ": the column '" +
                         RunColumns()[static_cast<std::size_t>(column)].name + "' " + problem +
                         " (damaged)");
    }

    sqlite3_stmt* statement_;
    const std::string& path_;
    int column_ = 0;
};

} // namespace

StoreReader::StoreReader(const std::string& path) : path_(path)
{
    CheckStorePath(path, StoreAccess::Read);
    const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the store " + path + ": " + message);
    }
    try {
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

void StoreReader::ForEachRun(const std::function<void(const StoredRun&)>& visit) const
{
    const Statement select(db_, SelectRunsSql().c_str(), path_);
    sqlite3_stmt* s = select.Get();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s)) == SQLITE_ROW) {
        StoredRun stored;
        RunRecord& row = stored.row;
        PlanPoint& p = row.values;
        RunFigures& o = row.outcome;
        RowReader read(s, path_);
        row.point = read.Integer(0);
        row.replicate =
            static_cast<std::int32_t>(read.Integer(1, std::numeric_limits<std::int32_t>::max()));
        stored.landscape = read.Text();
        p.landscape = read.IndexOf(stored.landscape, Landscapes());
        stored.move = read.Text();
        p.move = read.IndexOf(stored.move, Moves());
        p.population = read.Int32();
        p.ration = read.Int32();
        p.patches = read.Int32();
        p.width = read.Int32();
        for (std::string& picture : p.pictures) {
            picture = read.Text();
        }
        o.seed = read.Integer();
        o.beginFood = read.Int32();
        o.presentFood = read.Int32();
        o.efficiency = read.Int32();
        o.iterations = read.Int32();
        o.days = read.Int32();
        o.meanSurvival = read.Integer();
        o.stddevSurvival = read.Integer();
        o.maxFood = read.Int32();
        o.minFood = read.Int32();
        o.hitMaxIterations = read.Integer(0, 1) != 0;
        o.error = read.Text();
        o.wallSeconds = read.Real();
        visit(stored);
    }
    if (code != SQLITE_DONE) {
        Fail(db_, code, path_, "read");
    }
}

} // namespace morvale
