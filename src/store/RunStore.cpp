/*
 * Keeps one experiment's runs in an SQLite file through a single connection and a few prepared
 * statements. The constructor checks the file before changing it, then creates or resumes the
 * store in one transaction and prepares the statements that recording needs. Record opens a
 * transaction when none is open, writes the run and its observations, and commits in batches, so
 * inTransaction_ and waiting_ must always match the connection's real state. Finish and the
 * destructor commit what is left. MoveStoreAside works on the files alone and takes the same lock,
 * so it cannot run beside an open RunStore.
 */
#include "store/RunStore.hpp"

#include "store/Sqlite.hpp"
#include "store/StoreLock.hpp"
#include "store/StoreSchema.hpp"

#include "world/Provenance.hpp"
#include "world/Version.hpp"

#include <ctime>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace morvale {

using namespace sqlite;

namespace {

constexpr int RowsPerCommit = 200;
constexpr auto CommitInterval = std::chrono::seconds(1);

// Runs `write`; a store error there is a failure during the work, not a store that cannot be used.
template <typename Write> void WhileWriting(const Write& write)
{
    // Handlers are tried in order, so a StoreWriteError leaves with its message as it is, and only
    // other store errors are turned into one.
    try {
        write();
    } catch (const StoreWriteError&) {
        throw;
    } catch (const StoreError& error) {
        throw StoreWriteError(error.what());
    }
}

} // namespace

RunStore::RunStore(const std::string& path, const Plan& plan, const std::string& planText,
                   int workers, const std::optional<StoreShard>& shard)
    : path_(path), runCount_(RunCount(plan)), replicates_(plan.replicates)
{
    CheckStorePath(path, StoreAccess::Write);
    // Held until we close: a second experiment on the same store is refused at once, while
    // readers (export, sqlite3, pandas) see every committed run meanwhile.
    lock_.emplace(path);
    db_ = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // Read before anything is written: a file that is not a usable store of ours is left
        // exactly as it was (even switching it to WAL would change its header).
        const std::int64_t owner = QueryInteger(db_, "PRAGMA application_id", path_);
        // Three cases pass or fail here: our id goes on to the layout check, id 0 with no tables
        // is a new file, and everything else is refused.
        if (owner == ApplicationId) {
            CheckStoreLayout(db_, path_);
        } else if (owner != 0 ||
                   QueryInteger(db_, "SELECT count(*) FROM sqlite_master", path_) != 0) {
            throw StoreError(path_ + " is not a run store of morvale-cli");
        }
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        // Takes the write lock at once, so that the state read next cannot change before this
        // transaction commits. The checks above ran outside a transaction, which is why the id and
        // table count are read again.
        Execute("BEGIN IMMEDIATE");
        inTransaction_ = true;
        const std::int64_t application = QueryInteger(db_, "PRAGMA application_id", path_);
        const std::int64_t tables = QueryInteger(db_, "SELECT count(*) FROM sqlite_master", path_);
        if (application == 0 && tables == 0) {
            Execute(CreateTablesSql());
            Execute("PRAGMA application_id=" + std::to_string(ApplicationId));
            Execute("PRAGMA user_version=" + std::to_string(StoreLayoutVersion));
            // The row's id is fixed at 1, which the later queries and updates rely on. The literal
            // NULL takes no parameter number, so the host after it is parameter 5.
            const Statement insert(db_, "INSERT INTO experiment VALUES (1,?,?,?,?,NULL,?,?,?)",
                                   path_);
            const std::string version(ProgramVersion());
            const std::string now = UtcNow();
            const std::string host = HostName();
            sqlite3_bind_text(insert.Get(), 1, planText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.Get(), 2, plan.hash.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.Get(), 3, version.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.Get(), 4, now.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.Get(), 5, host.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert.Get(), 6, workers);
            sqlite3_bind_int64(insert.Get(), 7, runCount_);
            if (const int step = sqlite3_step(insert.Get()); step != SQLITE_DONE) {
                Fail(db_, step, path_, "write");
            }
            if (shard) {
                RecordShard(db_, path_, *shard);
            }
        } else if (application != ApplicationId) {
            throw StoreError(path_ + " is not a run store of morvale-cli");
        } else {
            const Statement read(db_, "SELECT plan_hash FROM experiment WHERE id = 1", path_);
            const std::string stored =
                sqlite3_step(read.Get()) == SQLITE_ROW ? Text(read.Get(), 0) : std::string();
            if (stored != plan.hash) {
                throw StoreError("the store " + path_ + " was made by a different plan (its hash " +
                                 stored + ", this plan's " + plan.hash +
                                 "); give --fresh to start a new store (the old one is kept "
                                 "under a new name) or --store for another file");
            }
            // The plan's hash alone does not tell slices apart, so the stored slice is compared as
            // well, with none standing for the whole plan.
            CheckSameShard(ReadShard(db_, path_),
                           shard ? std::optional<Shard>(shard->shard) : std::nullopt, path_);
            // Clearing the end time marks a resumed experiment as unfinished until Finish(true)
            // sets it again.
            const Statement update(
                db_, "UPDATE experiment SET ended_at = NULL, host = ?, workers = ? WHERE id = 1",
                path_);
            const std::string host = HostName();
            sqlite3_bind_text(update.Get(), 1, host.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(update.Get(), 2, workers);
            if (const int step = sqlite3_step(update.Get()); step != SQLITE_DONE) {
                Fail(db_, step, path_, "write");
            }
        }
        if (plan.record) {
            Execute(CreateObservationTablesSql());
        }
        // Where this session's runs are computed, replacing an earlier session's: a store
        // resumed elsewhere names the program and machine that wrote its latest runs.
        WriteProvenance(db_, path_, Provenance(plan.hash, std::to_string(plan.seed)));
        // Tables, ids, the experiment row and the provenance become visible together; a failure
        // before this point leaves none of them.
        Commit();
        // Statements can be prepared only once their tables exist. The four observation statements
        // stay null when the plan does not record, and Write tests insertSeries_ for exactly that.
        insert_ = Prepare(InsertRunSql());
        if (plan.record) {
            insertSeries_ = Prepare(InsertSeriesRowSql());
            insertAgent_ = Prepare(InsertAgentSql());
            deleteSeries_ = Prepare(DeleteSeriesSql());
            deleteAgents_ = Prepare(DeleteAgentsSql());
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handles are
        // released here. Finalizing a null statement does nothing, and closing the connection
        // rolls back a transaction still open. The lock is a member and is released by itself.
        for (sqlite3_stmt* statement :
             {insert_, insertSeries_, insertAgent_, deleteSeries_, deleteAgents_}) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

RunStore::~RunStore()
{
    // Saves the rows still waiting. A destructor must not throw, so a failed commit is rolled back
    // without a report; callers who need to know call Commit or Finish first.
    if (inTransaction_) {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // Statements go before the connection, since sqlite3_close refuses to close while one is left.
    // The lock is released after this body, when the members are destroyed.
    for (sqlite3_stmt* statement :
         {insert_, insertSeries_, insertAgent_, deleteSeries_, deleteAgents_}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

sqlite3_stmt* RunStore::Prepare(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(db_, prepared, path_, "write");
    }
    return statement;
}

void RunStore::Execute(const std::string& sql)
{
    // Errors are worded as failures to open because the constructor is the only caller; later
    // writes use ExecuteOn with their own wording.
    ExecuteOn(db_, sql, path_, "open");
}

void RunStore::Begin()
{
    ExecuteOn(db_, "BEGIN IMMEDIATE", path_, "write to");
    inTransaction_ = true;
}

std::vector<bool> RunStore::DoneRuns() const
{
    return DoneRuns(runCount_);
}

std::vector<bool> RunStore::DoneRuns(std::int64_t runCount) const
{
    std::vector<bool> done(static_cast<std::size_t>(runCount), false);
    // Failed runs are left out and so count as not done. Rows waiting in this connection's own
    // open transaction are seen too.
    const Statement select(db_, "SELECT point, replicate FROM runs WHERE error = ''", path_);
    while (sqlite3_step(select.Get()) == SQLITE_ROW) {
        // Replicates count from 1 and points from 0: with 10 replicates, point 3 and replicate 4
        // give run 3 * 10 + 4 - 1 = 33.
        const std::int64_t run = sqlite3_column_int64(select.Get(), 0) * replicates_ +
                                 sqlite3_column_int64(select.Get(), 1) - 1;
        // A store may hold rows beyond the asked range, as when a plan has grown; they are skipped
        // rather than written outside the vector.
        if (run >= 0 && run < runCount) {
            done[static_cast<std::size_t>(run)] = true;
        }
    }
    return done;
}

void RunStore::Record(const RunRecord& row)
{
    WhileWriting([&] { Write(row); });
}

void RunStore::Write(const RunRecord& row)
{
    if (!inTransaction_) {
        Begin();
    }
    sqlite3_stmt* s = insert_;
    int parameter = 0;
    // Parameters are numbered by position, so InsertRunSql must list its columns in the order of
    // RecordColumns().
    for (const RecordColumn& column : RecordColumns()) {
        const ColumnValue value = column.read(row);
        ++parameter;
        if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLite must copy the text, because `value` is gone at the end of this pass, before
            // the statement is stepped.
            sqlite3_bind_text(s, parameter, text->c_str(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(s, parameter, *integer);
        } else {
            sqlite3_bind_double(s, parameter, std::get<double>(value));
        }
    }
    const int code = sqlite3_step(s);
    // Reset before the result is judged, so the statement can be bound again whether or not the
    // step succeeded.
    sqlite3_reset(s);
    if (code != SQLITE_DONE) {
        Fail(db_, code, path_, "write to");
    }
    if (insertSeries_ != nullptr) {
        WriteObservations(row);
    }
    ++waiting_;
    // The time is checked only when a run arrives; no timer runs. Two hundred quick runs within a
    // second share one commit, while a run that comes five seconds after the last commit is
    // committed at once. Rows left after the final run wait for Commit, Finish or the destructor.
    if (waiting_ >= RowsPerCommit ||
        std::chrono::steady_clock::now() - lastCommit_ >= CommitInterval) {
        Commit();
    }
}

namespace {

// Binds the parameters in order: integers, doubles, or an empty optional as NULL.
class Binder {
public:
    explicit Binder(sqlite3_stmt* statement) : statement_(statement) {}
    // A 32-bit integer converts equally well to the 64-bit and the double overload, which makes
    // the call ambiguous, so callers widen such values to std::int64_t first.
    void operator()(std::int64_t value) { sqlite3_bind_int64(statement_, ++next_, value); }
    void operator()(double value) { sqlite3_bind_double(statement_, ++next_, value); }
    void operator()(std::optional<std::int32_t> value)
    {
        // Counted once before the choice, so a null uses up its parameter just as a value does.
        ++next_;
        value ? sqlite3_bind_int64(statement_, next_, *value)
              : sqlite3_bind_null(statement_, next_);
    }

private:
    sqlite3_stmt* statement_;
    int next_ = 0;
};

} // namespace

void RunStore::WriteObservations(const RunRecord& row)
{
    const auto step = [this](sqlite3_stmt* statement) {
        const int code = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (code != SQLITE_DONE) {
            Fail(db_, code, path_, "write to");
        }
    };
    // A run made again (one that failed before) leaves no rows of its first try behind.
    for (sqlite3_stmt* statement : {deleteSeries_, deleteAgents_}) {
        // A fresh Binder starts again at parameter 1; both delete statements take the point and
        // then the replicate.
        Binder bind(statement);
        bind(row.point);
        bind(std::int64_t{row.replicate});
        step(statement);
    }
    for (const SeriesRow& series : row.observed.series) {
        Binder bind(insertSeries_);
        bind(row.point);
        bind(std::int64_t{row.replicate});
        // Together with the key these fill parameters 1 to 9, and the mean below is the tenth; the
        // order must match InsertSeriesRowSql.
        for (const std::int64_t value :
             {std::int64_t{series.iteration}, std::int64_t{series.day}, std::int64_t{series.living},
              series.totalFood, series.foodEaten, std::int64_t{series.deaths},
              std::int64_t{series.season}}) {
            bind(value);
        }
        bind(series.meanFoodUnderLiving);
        step(insertSeries_);
    }
    for (const AgentRecord& agent : row.observed.agents) {
        Binder bind(insertAgent_);
        bind(row.point);
        bind(std::int64_t{row.replicate});
        for (const std::int64_t value :
             {agent.agent, agent.startX, agent.startY, agent.endX, agent.endY}) {
            bind(value);
        }
        bind(agent.diedAt);
        bind(agent.foodEaten);
        bind(agent.cellsMoved);
        step(insertAgent_);
    }
}

void RunStore::Commit()
{
    // Set even when nothing is open or the commit fails, so the interval is counted from the last
    // attempt.
    lastCommit_ = std::chrono::steady_clock::now();
    if (!inTransaction_) {
        return;
    }
    const int code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // Copied before the rollback, which would replace the connection's message.
        const std::string message = sqlite3_errmsg(db_);
        // Some errors make SQLite roll back by itself; autocommit is off only while the
        // transaction is still open and needs the explicit rollback.
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Cleared before throwing, so the next Write begins a new transaction and the destructor
        // does not try to commit this one.
        inTransaction_ = false;
        waiting_ = 0;
        throw StoreWriteError("cannot write to the store " + path_ + ": " + message +
                              "; the runs committed before are kept");
    }
    inTransaction_ = false;
    waiting_ = 0;
}

void RunStore::Finish(bool complete)
{
    WhileWriting([&] {
        if (complete) {
            // The last Record may just have committed. The end time joins the transaction of any
            // waiting runs, so it is never stored without them.
            if (!inTransaction_) {
                Begin();
            }
            ExecuteOn(db_, "UPDATE experiment SET ended_at = '" + UtcNow() + "' WHERE id = 1",
                      path_, "write to");
        }
        Commit();
    });
}

std::string MoveStoreAside(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error)) {
        return "";
    }
    // Never from under a running experiment.
    const StoreLock lock(path);
    std::string stamp = UtcNow();
    for (char& c : stamp) {
        c = c == ':' ? '-' : c;
    }
    std::string target = path + ".old-" + stamp;
    // A second move with the same time stamp finds the name taken and gets -2, then -3, and so on.
    for (int n = 2; fs::exists(target, error); ++n) {
        target = path + ".old-" + stamp + "-" + std::to_string(n);
    }
    // The WAL holds committed runs not yet copied into the main file: it moves along.
    for (const std::string suffix : {"-wal", "-shm", ""}) {
        // SQLite finds a WAL by the main file's name plus its suffix, so each piece keeps its
        // suffix behind the new name. Pieces that do not exist are skipped.
        if (fs::exists(path + suffix, error)) {
            fs::rename(path + suffix, target + suffix, error);
            if (error) {
                throw StoreError("cannot move the store " + path + suffix + " aside to " + target +
                                 suffix + ": " + error.message());
            }
        }
    }
    return target;
}

} // namespace morvale
