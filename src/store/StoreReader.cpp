#include "store/StoreReader.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "store/Sqlite.hpp"

#include <filesystem>

namespace morvale {

using namespace sqlite;

namespace {

std::int32_t IndexOfName(const std::string& name, bool landscape)
{
    const std::size_t count = landscape ? ResourceGeneratorCount : MoveRuleCount;
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        if ((landscape ? LandscapeCliName(index) : MoveCliName(index)) == name) {
            return index;
        }
    }
    return 0;
}

} // namespace

StoreReader::StoreReader(const std::string& path) : path_(path)
{
    if (!std::filesystem::is_regular_file(path)) {
        throw StoreError("cannot open the store " + path + ": no such file");
    }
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
    const Statement select(db_, "SELECT * FROM runs ORDER BY point, replicate", path_);
    sqlite3_stmt* s = select.Get();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s)) == SQLITE_ROW) {
        StoredRun stored;
        RunRecord& row = stored.row;
        PlanPoint& p = row.values;
        RunFigures& o = row.outcome;
        int column = 0;
        auto integer = [&] { return sqlite3_column_int64(s, column++); };
        auto int32 = [&] { return static_cast<std::int32_t>(sqlite3_column_int64(s, column++)); };
        row.point = integer();
        row.replicate = int32();
        stored.landscape = Text(s, column++);
        stored.move = Text(s, column++);
        p.landscape = IndexOfName(stored.landscape, true);
        p.move = IndexOfName(stored.move, false);
        p.population = int32();
        p.ration = int32();
        p.patches = int32();
        p.width = int32();
        for (std::string& picture : p.pictures) {
            picture = Text(s, column++);
        }
        o.seed = integer();
        o.beginFood = int32();
        o.presentFood = int32();
        o.efficiency = int32();
        o.iterations = int32();
        o.days = int32();
        o.meanSurvival = integer();
        o.stddevSurvival = integer();
        o.maxFood = int32();
        o.minFood = int32();
        o.hitMaxIterations = integer() != 0;
        o.error = Text(s, column++);
        o.wallSeconds = sqlite3_column_double(s, column++);
        visit(stored);
    }
    if (code != SQLITE_DONE) {
        Fail(db_, code, path_, "read");
    }
}

} // namespace morvale
