/*
 * Merges run stores in two passes: the first opens each input through the reader and settles that
 * plan and program version agree, the second attaches the inputs in turn to an in-memory database
 * and copies over the runs it lacks. Temporary tables in that database remember which input each
 * run came from, so a disagreement can name both stores. An input's overlap with the runs already
 * held is compared before its rows are copied. The output path is checked at the start for clashes
 * and again at the end for runs that would be lost, and the finished image is written to disk
 * last.
 */
#include "store/StoreMerge.hpp"

#include "export/AtomicFile.hpp"
#include "store/RunStore.hpp"
#include "store/Sqlite.hpp"
#include "store/StoreReader.hpp"
#include "store/StoreSchema.hpp"
#include "store/StoreShard.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace morvale {

using namespace sqlite;

namespace {

// What a store's row holds that is measured rather than computed: two runs of one plan by one
// program agree in everything else, so a store that differs elsewhere is damaged or changed.
bool Measured(const std::string& column)
{
    // CheckOverlap leaves this column out of its comparison. When two stores hold the same run,
    // the row copied first stays, so the wall time kept is that of the earlier store in the
    // argument list.
    return column == "wall_seconds";
}

// An input store as its reader sees it, read once before the merge.
struct InputStore {
    std::string path;
    std::string planText;
    std::string planHash;
    std::string version;
    // Empty when the reader finds no shard in the store. Such a store is merged like the others,
    // but it has no part in choosing the slices that MissingByShard reports or the plan path in
    // the report.
    std::optional<StoreShard> shard;
    std::vector<ProvenanceField> provenance;
};

// The inputs' provenance in one: each field once, in the order first met, with every input's
// value that differs from those before it, joined by " | " (the hosts of several machines).
std::vector<ProvenanceField> CombinedProvenance(const std::vector<InputStore>& inputs)
{
    std::vector<ProvenanceField> combined;
    // Runs parallel to `combined`: seen[i] lists the separate values already joined into
    // combined[i].value. Comparing against this list and not the joined text keeps a value from
    // being dropped because it is part of a longer one. Values "a", "b", "a" from three inputs
    // give "a | b".
    std::vector<std::vector<std::string>> seen;
    for (const InputStore& input : inputs) {
        for (const ProvenanceField& field : input.provenance) {
            auto at = std::find_if(combined.begin(), combined.end(),
                                   [&](const ProvenanceField& f) { return f.name == field.name; });
            if (at == combined.end()) {
                combined.push_back(field);
                seen.push_back({field.value});
                continue;
            }
            std::vector<std::string>& values =
                seen[static_cast<std::size_t>(at - combined.begin())];
            if (std::find(values.begin(), values.end(), field.value) == values.end()) {
                values.push_back(field.value);
                at->value += " | " + field.value;
            }
        }
    }
    return combined;
}

// An SQLite connection closed on every way out.
class Connection {
public:
    // Takes ownership of the handle. As a member of MergedStore it is complete before that
    // constructor's body runs, so the database is closed even when a statement in the body throws.
    // Copying is deleted because two owners would close one handle twice.
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* Get() const { return db_; }

private:
    sqlite3* db_;
};

// The plan a store was made by, parsed: TOML unless its text is a JSON object.
Plan StoredPlan(const InputStore& store)
{
    try {
        return ParsePlan(store.planText, StoredPlanName(store.planText, "plan"));
    } catch (const PlanError& error) {
        // Rethrown as a StoreError so that the message names the store; the parser sees only the
        // text and cannot know which file it came from.
        throw StoreError("the store " + store.path +
                         " holds a plan this program cannot read: " + error.what());
    }
}

// Opens every store with the reader's checks (layout, types and ranges of every row, within the
// plan's runs) and refuses one of another plan or program version, naming it.
std::vector<InputStore> ReadInputs(const std::vector<std::string>& paths, Plan& plan)
{
    std::vector<InputStore> inputs;
    for (const std::string& path : paths) {
        const StoreReader reader(path);
        InputStore input{path,
                         reader.PlanText(),
                         reader.PlanHash(),
                         reader.ProgramVersion(),
                         reader.HeldShard(),
                         reader.Provenance()};
        // Only the first store's text is parsed. Later stores must carry the same plan hash, so
        // the one Plan serves for checking their runs too.
        if (inputs.empty()) {
            plan = StoredPlan(input);
        }
        // The first store is compared with itself and passes; each later one is compared with the
        // first. `first` may refer to `input`, so it must not be used after the move at the end of
        // the loop.
        const InputStore& first = inputs.empty() ? input : inputs.front();
        if (input.planHash != first.planHash) {
            throw StoreError("the store " + path + " was made by another plan (hash " +
                             input.planHash + ") than " + first.path + " (hash " + first.planHash +
                             "); merge only the stores of one plan");
        }
        if (input.version != first.version) {
            throw StoreError("the store " + path + " was made by morvale-cli " + input.version +
                             ", " + first.path + " by " + first.version +
                             "; merge only stores of one program version, whose runs agree");
        }
        // MissingRuns turns point and replicate into a vector index without checking them again,
        // so this range check is what keeps that index within bounds. Points count from 0 and
        // replicates from 1: with 4 points and 3 replicates, point 3 replicate 3 is the last run
        // accepted.
        const std::int64_t points = PointCount(plan);
        reader.ForEachRun([&](const StoredRun& run) {
            if (run.row.point < 0 || run.row.point >= points || run.row.replicate < 1 ||
                run.row.replicate > plan.replicates) {
                throw StoreError("the store " + path + " holds the run at point " +
                                 std::to_string(run.row.point) + ", replicate " +
                                 std::to_string(run.row.replicate) +
                                 ", which its plan does not make (damaged)");
            }
        });
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// The tables of `schema` keyed by a run, besides `runs`: those with the columns point and
// replicate (a run's time series, its agents), in the order they were made.
std::vector<std::string> KeyedTables(sqlite3* db, const std::string& schema,
                                     const std::string& path)
{
    const Statement tables(db,
                           ("SELECT name FROM " + schema +
                            ".sqlite_master WHERE type = 'table' AND name NOT IN "
                            "('runs', 'experiment', '" +
                            ShardTable + "') AND name NOT LIKE 'sqlite_%' ORDER BY rowid")
                               .c_str(),
                           path);
    std::vector<std::string> keyed;
    while (sqlite3_step(tables.Get()) == SQLITE_ROW) {
        const std::string name = Text(tables.Get(), 0);
        const Statement key(db,
                            "SELECT count(*) FROM pragma_table_info(?, ?) WHERE name IN "
                            "('point', 'replicate')",
                            path);
        sqlite3_bind_text(key.Get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(key.Get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
        // The count is 2 only when both columns are there; a table with just one of them is not
        // keyed by a run and is left out of the copy.
        if (sqlite3_step(key.Get()) == SQLITE_ROW && sqlite3_column_int64(key.Get(), 0) == 2) {
            keyed.push_back(name);
        }
    }
    return keyed;
}

// A table's columns by name, in the merged store's order.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& table, const std::string& path)
{
    const Statement columns(db, "SELECT name FROM pragma_table_info(?, 'main')", path);
    sqlite3_bind_text(columns.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> names;
    while (sqlite3_step(columns.Get()) == SQLITE_ROW) {
        names.push_back(Text(columns.Get(), 0));
    }
    return names;
}

// Makes a column list for SQL: the names "a" and "b" with the prefix "s." give "s.a, s.b", and no
// names give an empty string.
std::string Joined(const std::vector<std::string>& names, const std::string& prefix = "")
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + prefix + name;
    }
    return text;
}

// The merged store being built, in memory, with the input stores attached one at a time.
class MergedStore {
public:
    // Leaves a transaction open, which the first Add continues. The plan must be the one
    // ReadInputs checked the runs against, since the run numbers are worked out from its
    // replicates.
    MergedStore(const std::string& outPath, const Plan& plan)
        : out_(outPath), db_(Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)),
          replicates_(plan.replicates), total_(RunCount(plan))
    {
        // One growing image that is written out as it is, without a copy.
        const int code =
            sqlite3_deserialize(db_.Get(), "main", nullptr, 0, 0,
                                SQLITE_DESERIALIZE_RESIZEABLE | SQLITE_DESERIALIZE_FREEONCLOSE);
        if (code != SQLITE_OK) {
            Fail(db_.Get(), code, out_, "make");
        }
        // Comes before BEGIN and before the temporary tables: SQLite refuses to change this
        // setting inside a transaction, and changing it drops the temporary tables that exist.
        Execute("PRAGMA temp_store=MEMORY");
        Execute("BEGIN");
        Execute(CreateTablesSql());
        Execute("PRAGMA application_id=" + std::to_string(ApplicationId));
        Execute("PRAGMA user_version=" + std::to_string(StoreLayoutVersion));
        // `origin` maps each merged run to the index in `inputs` of the store it was copied from,
        // for naming that store when a later one disagrees. `fresh` holds the runs new in the
        // current input and is emptied at the end of each Add.
        Execute("CREATE TEMP TABLE origin (point INTEGER, replicate INTEGER, source INTEGER, "
                "PRIMARY KEY (point, replicate)) WITHOUT ROWID");
        Execute("CREATE TEMP TABLE fresh (point INTEGER, replicate INTEGER, "
                "PRIMARY KEY (point, replicate)) WITHOUT ROWID");
    }

    // Adds the runs of `inputs[source]` that are new, after checking those already held.
    void Add(const std::vector<InputStore>& inputs, std::size_t source, MergeReport& report)
    {
        const InputStore& input = inputs[source];
        Attach(input.path);
        ReadExperimentRow(input.path);
        // The keyed tables are brought into line before the overlap check, because that check and
        // the copy below name each of main's keyed tables in `shard` as well.
        AddKeyedTablesOf(input.path);
        CheckOverlap(inputs, source);
        // NOT EXISTS, where NOT IN over a pair of columns would scan the merged runs per row.
        Execute("INSERT INTO temp.fresh SELECT point, replicate FROM shard.runs AS s WHERE NOT "
                "EXISTS (SELECT 1 FROM main.runs AS m WHERE m.point = s.point AND "
                "m.replicate = s.replicate)");
        // Read at once, since this is the row count of the latest INSERT and the copies below
        // would replace it.
        const std::int64_t fresh = sqlite3_changes64(db_.Get());
        // The new runs are looked up in `fresh` and not worked out again for each table: `runs` is
        // copied first, and from then on none of these runs would look new to the tables after it.
        // Naming the columns on both sides matches them by name, so the two stores may hold them
        // in different orders.
        for (const std::string& table : Tables()) {
            const std::string columns = Joined(ColumnsOf(db_.Get(), table, out_));
            Execute("INSERT INTO main." + table + " (" + columns + ") SELECT " + columns +
                    " FROM shard." + table +
                    " WHERE (point, replicate) IN (SELECT point, replicate FROM temp.fresh)");
        }
        Execute("INSERT INTO temp.origin SELECT point, replicate, " + std::to_string(source) +
                " FROM temp.fresh");
        Execute("DELETE FROM temp.fresh");
        // A store of 100 runs of which 10 were already held gives fresh = 90, so merged grows by
        // 90 and duplicates by 100 - 90 = 10.
        report.merged += fresh;
        report.duplicates +=
            QueryInteger(db_.Get(), "SELECT count(*) FROM shard.runs", out_) - fresh;
        // SQLite will not detach a database that an open transaction has read, so the transaction
        // ends first. The BEGIN after it opens the one that the next Add, or the provenance and
        // experiment rows, are written in.
        Execute("COMMIT");
        Execute("DETACH DATABASE shard");
        Execute("BEGIN");
    }

    // The run numbers no input held, ascending.
    std::vector<std::int64_t> MissingRuns() const
    {
        // Indexed by run number, point * replicates + replicate - 1. With 3 replicates, point 2
        // replicate 1 is 2 * 3 + 1 - 1 = 6, and the numbers 0 to 5 belong to points 0 and 1.
        std::vector<bool> held(static_cast<std::size_t>(total_), false);
        const Statement runs(db_.Get(), "SELECT point, replicate FROM main.runs", out_);
        while (sqlite3_step(runs.Get()) == SQLITE_ROW) {
            held[static_cast<std::size_t>(sqlite3_column_int64(runs.Get(), 0) * replicates_ +
                                          sqlite3_column_int64(runs.Get(), 1) - 1)] = true;
        }
        std::vector<std::int64_t> missing;
        for (std::int64_t run = 0; run < total_; ++run) {
            if (!held[static_cast<std::size_t>(run)]) {
                missing.push_back(run);
            }
        }
        return missing;
    }

    // Where the inputs' runs were computed (each store's latest session), in one table.
    void WriteProvenanceOf(const std::vector<InputStore>& inputs)
    {
        WriteProvenance(db_.Get(), out_, CombinedProvenance(inputs));
    }

    // The plan's row: the first store's plan, the earliest start, the hosts and workers of all,
    // and an end time only when every run is held (the last store's end, or now).
    void WriteExperimentRow(const InputStore& first, bool complete)
    {
        // The values go in by position, so the order of the binds must follow the order of the
        // table's columns; the leading 1 is the id that ReadExperimentRow looks for when the
        // merged store is itself an input later.
        const Statement insert(db_.Get(), "INSERT INTO main.experiment VALUES (1,?,?,?,?,?,?,?,?)",
                               out_);
        sqlite3_stmt* s = insert.Get();
        std::string hosts;
        for (const std::string& host : hosts_) {
            hosts += (hosts.empty() ? "" : ", ") + host;
        }
        const std::string ended = endedAt_.empty() ? UtcNow() : endedAt_;
        sqlite3_bind_text(s, 1, first.planText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, first.planHash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, first.version.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, startedAt_.c_str(), -1, SQLITE_TRANSIENT);
        if (complete) {
            sqlite3_bind_text(s, 5, ended.c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(s, 5);
        }
        sqlite3_bind_text(s, 6, hosts.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 7, workers_);
        sqlite3_bind_int64(s, 8, total_);
        if (const int step = sqlite3_step(s); step != SQLITE_DONE) {
            Fail(db_.Get(), step, out_, "make");
        }
        // Ends the transaction begun by the last Add. It has to be closed before CheckReplaceable
        // attaches and detaches the old file and before WriteTo takes the image, so no rows may be
        // added after this.
        Execute("COMMIT");
    }

    // Refuses to replace a file at the merged store's path unless it is a store of this plan
    // whose every run the merge holds.
    void CheckReplaceable(const std::string& planHash)
    {
        std::error_code error;
        if (!std::filesystem::exists(out_, error)) {
            return;
        }
        const std::string keep = "; merge replaces only a store of the same plan whose runs it "
                                 "all holds: name a new file, and the old one among the stores";
        try {
            const StoreReader old(out_);
            // Thrown inside the try on purpose: the handler below gives this refusal the same
            // opening and closing words as an error from the reader itself.
            if (old.PlanHash() != planHash) {
                throw StoreError("it was made by another plan (hash " + old.PlanHash() + ")");
            }
        } catch (const StoreError& refused) {
            throw StoreError("cannot replace " + out_ + ": " + refused.what() + keep);
        }
        // Reuses the name `shard`, which is free because each Add detached its input. One run of
        // the old file that the merge lacks is enough to refuse, hence the LIMIT 1.
        Attach(out_);
        const Statement lost(db_.Get(),
                             "SELECT point, replicate FROM shard.runs AS s WHERE NOT EXISTS "
                             "(SELECT 1 FROM main.runs AS m WHERE m.point = s.point AND "
                             "m.replicate = s.replicate) LIMIT 1",
                             out_);
        if (sqlite3_step(lost.Get()) == SQLITE_ROW) {
            throw StoreError("cannot replace " + out_ + ": it holds the run at point " +
                             std::to_string(sqlite3_column_int64(lost.Get(), 0)) + ", replicate " +
                             std::to_string(sqlite3_column_int64(lost.Get(), 1)) +
                             ", which none of the stores to merge holds" + keep);
        }
        // Ends the statement's read of the attached file; while it is still active, SQLite reports
        // the database as locked and the DETACH fails.
        sqlite3_reset(lost.Get());
        Execute("DETACH DATABASE shard");
    }

    // The finished store, checked as any store is when opened, written whole.
    void WriteTo(AtomicFile& file)
    {
        CheckStoreLayout(db_.Get(), out_);
        sqlite3_int64 size = 0;
        // With NOCOPY the pointer is to the connection's own memory. It must not be freed here,
        // and it holds good only while the database stays open and unchanged, so it is written out
        // straight away.
        unsigned char* image = sqlite3_serialize(db_.Get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
        if (image == nullptr) {
            throw StoreError("cannot make the store " + out_ + ": out of memory");
        }
        file.Write(
            std::string_view(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size)));
        file.Commit();
    }

private:
    void Execute(const std::string& sql) { ExecuteOn(db_.Get(), sql, out_, "make"); }

    void Attach(const std::string& path)
    {
        // The path is bound as a parameter, so quotes in a file name need no escaping. Only one
        // database can be called `shard` at a time, so each Attach needs its DETACH before the
        // next. A failure names the file being attached, not the output.
        const Statement attach(db_.Get(), "ATTACH DATABASE ? AS shard", out_);
        sqlite3_bind_text(attach.Get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
        if (const int step = sqlite3_step(attach.Get()); step != SQLITE_DONE) {
            Fail(db_.Get(), step, path, "read");
        }
    }

    void ReadExperimentRow(const std::string& path)
    {
        const Statement read(db_.Get(),
                             "SELECT started_at, ended_at, host, workers FROM shard.experiment "
                             "WHERE id = 1",
                             path);
        if (sqlite3_step(read.Get()) != SQLITE_ROW) {
            return;
        }
        const std::string started = Text(read.Get(), 0);
        const std::string ended = Text(read.Get(), 1);
        // Times are compared as text, which follows time only while the stores write them in one
        // fixed-width form, largest unit first. An empty end time sorts before any other, so it
        // never replaces one already found.
        startedAt_ = startedAt_.empty() ? started : std::min(startedAt_, started);
        endedAt_ = std::max(endedAt_, ended);
        if (std::find(hosts_.begin(), hosts_.end(), Text(read.Get(), 2)) == hosts_.end()) {
            hosts_.push_back(Text(read.Get(), 2));
        }
        workers_ += sqlite3_column_int64(read.Get(), 3);
    }

    // Tables keyed by a run that the attached store has and the merged one lacks yet.
    void AddKeyedTablesOf(const std::string& path)
    {
        const std::vector<std::string> held = KeyedTables(db_.Get(), "main", out_);
        // For the first input this makes all its keyed tables, as far as CreateTablesSql has not
        // made them already; for later ones it adds just those not seen before.
        for (const std::string& table : KeyedTables(db_.Get(), "shard", path)) {
            if (std::find(held.begin(), held.end(), table) != held.end()) {
                continue;
            }
            // In descending order 'table' comes before 'index', so the table exists when its
            // indexes are made. Indexes that SQLite makes itself for a key have no SQL text and
            // come with the table. The stored text names no schema, so it creates them in main.
            const Statement made(db_.Get(),
                                 "SELECT sql FROM shard.sqlite_master WHERE tbl_name = ? AND "
                                 "sql IS NOT NULL ORDER BY type DESC, rowid",
                                 path);
            sqlite3_bind_text(made.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(made.Get()) == SQLITE_ROW) {
                Execute(Text(made.Get(), 0));
            }
        }
        // Main now has at least the attached store's keyed tables. One that the store lacks is
        // refused here by name, before a later query on shard's table would fail with a plain SQL
        // error.
        for (const std::string& table : KeyedTables(db_.Get(), "main", out_)) {
            const std::vector<std::string> there = KeyedTables(db_.Get(), "shard", path);
            if (std::find(there.begin(), there.end(), table) == there.end()) {
                throw StoreError("the store " + path + " has no table '" + table +
                                 "', which the other stores have; merge only stores of one "
                                 "program version");
            }
        }
    }

    // `runs` and every other table keyed by a run.
    std::vector<std::string> Tables() const
    {
        std::vector<std::string> tables{"runs"};
        for (const std::string& table : KeyedTables(db_.Get(), "main", out_)) {
            tables.push_back(table);
        }
        return tables;
    }

    // Compares the runs that both the attached store and the merged one hold, first in `runs`
    // column by column and then in each other keyed table, and throws at the first difference.
    // Runs held by one side only never join and so pass.
    void CheckOverlap(const std::vector<InputStore>& inputs, std::size_t source)
    {
        std::vector<std::string> compared;
        for (const std::string& column : ColumnsOf(db_.Get(), "runs", out_)) {
            if (!Measured(column)) {
                compared.push_back(column);
            }
        }
        std::string differs;
        for (const std::string& column : compared) {
            // IS NOT counts two NULLs as equal and a NULL against a value as different. With <>
            // such a comparison would yield NULL, and the difference would go unnoticed.
            differs += (differs.empty() ? "" : " OR ") + ("s." + column + " IS NOT m." + column);
        }
        const Statement runs(
            db_.Get(),
            ("SELECT s.point, s.replicate, o.source FROM shard.runs AS s JOIN main.runs AS m "
             "USING (point, replicate) JOIN temp.origin AS o USING (point, replicate) WHERE " +
             differs + " ORDER BY s.point, s.replicate LIMIT 1")
                .c_str(),
            out_);
        if (sqlite3_step(runs.Get()) == SQLITE_ROW) {
            RefuseDiffering(inputs, source, runs.Get(), "runs", compared);
        }
        for (const std::string& table : KeyedTables(db_.Get(), "main", out_)) {
            CheckOverlapOf(inputs, source, table);
        }
    }

    // A keyed table's rows of the runs both hold, compared as sets.
    void CheckOverlapOf(const std::vector<InputStore>& inputs, std::size_t source,
                        const std::string& table)
    {
        const std::string columns = Joined(ColumnsOf(db_.Get(), table, out_));
        // EXCEPT is taken both ways, since one direction alone misses a row that only the other
        // side has. If the shard holds 0.5 where main holds 0.6, each half yields one row. Both
        // halves keep to runs held on both sides, or each run new to the merge would count as a
        // difference.
        const std::string sql =
            "SELECT d.point, d.replicate, o.source FROM (SELECT point, replicate FROM (SELECT " +
            columns + " FROM shard." + table +
            " WHERE (point, replicate) IN (SELECT point, replicate FROM main.runs) EXCEPT SELECT " +
            columns + " FROM main." + table + ") UNION ALL SELECT point, replicate FROM (SELECT " +
            columns + " FROM main." + table +
            " WHERE (point, replicate) IN (SELECT point, replicate FROM shard.runs) EXCEPT "
            "SELECT " +
            columns + " FROM shard." + table +
            ")) AS d JOIN temp.origin AS o USING (point, replicate) LIMIT 1";
        const Statement rows(db_.Get(), sql.c_str(), out_);
        if (sqlite3_step(rows.Get()) == SQLITE_ROW) {
            RefuseDiffering(inputs, source, rows.Get(), table, {});
        }
    }

    // Expects `found` to stand on a row of point, replicate and the index of the store the run was
    // merged from. With `columns` given it looks for the first that differs, to quote both values;
    // for the other keyed tables the list is empty and the message names the table.
    [[noreturn]] void RefuseDiffering(const std::vector<InputStore>& inputs, std::size_t source,
                                      sqlite3_stmt* found, const std::string& table,
                                      const std::vector<std::string>& columns)
    {
        const std::int64_t point = sqlite3_column_int64(found, 0);
        const std::int64_t replicate = sqlite3_column_int64(found, 1);
        const auto other = static_cast<std::size_t>(sqlite3_column_int64(found, 2));
        std::string what = "the rows of the table '" + table + "'";
        for (const std::string& column : columns) {
            // quote() writes a value as an SQL literal, so a NULL prints as NULL and stays
            // distinct from the text 'NULL'.
            const Statement values(db_.Get(),
                                   ("SELECT quote(s." + column + "), quote(m." + column +
                                    ") FROM shard.runs AS s JOIN main.runs AS m USING (point, "
                                    "replicate) WHERE point = ? AND replicate = ?")
                                       .c_str(),
                                   out_);
            sqlite3_bind_int64(values.Get(), 1, point);
            sqlite3_bind_int64(values.Get(), 2, replicate);
            if (sqlite3_step(values.Get()) == SQLITE_ROW &&
                Text(values.Get(), 0) != Text(values.Get(), 1)) {
                // Main's value comes first because the message names the earlier store first.
                what = column + " " + Text(values.Get(), 1) + " and " + Text(values.Get(), 0);
                break;
            }
        }
        throw StoreError("the stores " + inputs[other].path + " and " + inputs[source].path +
                         " hold different results for the run at point " + std::to_string(point) +
                         ", replicate " + std::to_string(replicate) + " (" + what +
                         "); one of them is damaged or was changed, and nothing was merged");
    }

    std::string out_;
    Connection db_;
    std::int64_t replicates_;
    std::int64_t total_;
    // These four are gathered by ReadExperimentRow as inputs are added, and written once by
    // WriteExperimentRow after the last one.
    std::string startedAt_;
    std::string endedAt_;
    std::vector<std::string> hosts_;
    std::int64_t workers_ = 0;
};

// The missing runs by slice of the first shard's count, with the store that holds that slice.
std::vector<MissingShard> MissingByShard(const Plan& plan, const std::vector<InputStore>& inputs,
                                         const std::vector<std::int64_t>& missing)
{
    // Stores cut into different numbers of slices can be merged together, but missing runs are
    // reported by one count only, that of the first sharded input. With no sharded input the whole
    // plan is a single slice, 1 of 1.
    std::int32_t count = 1;
    for (const InputStore& input : inputs) {
        if (input.shard) {
            count = input.shard->shard.count;
            break;
        }
    }
    std::vector<MissingShard> shards(static_cast<std::size_t>(count));
    for (std::int32_t index = 1; index <= count; ++index) {
        shards[static_cast<std::size_t>(index - 1)].shard = {index, count};
    }
    for (const InputStore& input : inputs) {
        // A store of another count is skipped, since its index means a different set of runs.
        // Shard indexes start at 1 and the vector at 0; when two inputs hold the same slice, the
        // first is named.
        if (input.shard && input.shard->shard.count == count) {
            std::string& store =
                shards[static_cast<std::size_t>(input.shard->shard.index - 1)].store;
            store = store.empty() ? input.path : store;
        }
    }
    if (!missing.empty()) {
        // Gives each run number its slice, counted from 0. With 4 slices, a missing run whose
        // entry is 2 adds one to shards[2], which is reported as slice 3 of 4.
        const std::vector<std::int32_t> slice = SliceOfEveryRun(plan, count);
        for (const std::int64_t run : missing) {
            ++shards[static_cast<std::size_t>(slice[static_cast<std::size_t>(run)])].runs;
        }
    }
    // Done last, because until here an element's position in the vector is its slice number.
    std::erase_if(shards, [](const MissingShard& shard) { return shard.runs == 0; });
    return shards;
}

// Before any work: the merged store may not be one of its inputs, nor a store in use.
void CheckTarget(const std::string& outPath, const std::vector<std::string>& stores)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const std::string& store : stores) {
        // Compares the files themselves, so a link or another spelling of the same path is caught
        // as well. With the error argument, an output that does not exist yet gives false and not
        // an exception.
        if (fs::equivalent(outPath, store, error)) {
            throw StoreError("the merged store " + outPath + " is one of the stores to merge (" +
                             store + "); name a new file for it, first");
        }
    }
    // SQLite finds these files by the database's name alone, so a log left beside the path would
    // be taken as belonging to the new store put there.
    for (const std::string suffix : {"-wal", "-shm"}) {
        if (fs::exists(outPath + suffix, error)) {
            throw StoreError("cannot replace " + outPath + ": its log " + outPath + suffix +
                             " lies beside it (a store in use, or one not closed); name a new "
                             "file for the merged store");
        }
    }
}

} // namespace

// The order of the calls matters: all inputs are added before the missing runs are counted, that
// count decides whether an end time is written, and the check on the old file needs both the full
// set of runs and the closed transaction. Any exception before WriteTo leaves the output
// uncommitted.
MergeReport MergeStores(const std::string& outPath, const std::vector<std::string>& stores)
{
    CheckTarget(outPath, stores);
    Plan plan;
    const std::vector<InputStore> inputs = ReadInputs(stores, plan);
    // Made now, so that a folder that cannot take the file is refused before the work.
    AtomicFile file(outPath);
    MergedStore merged(outPath, plan);
    MergeReport report;
    report.total = RunCount(plan);
    for (std::size_t source = 0; source < inputs.size(); ++source) {
        merged.Add(inputs, source, report);
    }
    const std::vector<std::int64_t> missing = merged.MissingRuns();
    // Stores of 60 and 50 runs that share 15, from a plan of 100, give merged = 60 + 35 = 95,
    // duplicates = 15 and missing = 5; merged and missing add up to total.
    report.missing = static_cast<std::int64_t>(missing.size());
    merged.WriteProvenanceOf(inputs);
    merged.WriteExperimentRow(inputs.front(), missing.empty());
    merged.CheckReplaceable(inputs.front().planHash);
    merged.WriteTo(file);
    // Taken from the first sharded input, the same one whose count MissingByShard uses, so the
    // path and the slices in the report belong together.
    for (const InputStore& input : inputs) {
        if (input.shard) {
            report.planPath = input.shard->planPath;
            break;
        }
    }
    report.missingShards = MissingByShard(plan, inputs, missing);
    return report;
}

} // namespace morvale
