/*
 * Writes, reads and compares the one-row table that ties a store to a slice of its plan. A missing
 * table means the whole plan and becomes an empty optional, while a table without a valid row is
 * an error, so damage is not mistaken for a whole plan. CheckSameShard takes what ReadShard
 * returns and stops a resume with a different slice.
 */
#include "store/StoreShard.hpp"

#include "store/Sqlite.hpp"

namespace morvale::sqlite {

namespace {

constexpr const char* ShardTableSql = R"(
CREATE TABLE shard (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    shard_index INTEGER NOT NULL,
    shard_count INTEGER NOT NULL,
    plan_path TEXT NOT NULL);
)";

std::string Describe(const std::optional<Shard>& shard)
{
    return shard ? "shard " + ShardName(*shard) : "the whole plan";
}

} // namespace

void RecordShard(sqlite3* db, const std::string& path, const StoreShard& shard)
{
    // There is no IF NOT EXISTS, so a second call on the same store fails here instead of changing
    // its slice.
    ExecuteOn(db, ShardTableSql, path, "write to");
    const Statement insert(db, "INSERT INTO shard VALUES (1, ?, ?, ?)", path);
    sqlite3_bind_int(insert.Get(), 1, shard.shard.index);
    sqlite3_bind_int(insert.Get(), 2, shard.shard.count);
    sqlite3_bind_text(insert.Get(), 3, shard.planPath.c_str(), -1, SQLITE_TRANSIENT);
    if (const int step = sqlite3_step(insert.Get()); step != SQLITE_DONE) {
        Fail(db, step, path, "write to");
    }
}

std::optional<StoreShard> ReadShard(sqlite3* db, const std::string& path, const std::string& schema)
{
    // The schema name is joined into the text because SQL parameters cannot stand for identifiers;
    // it must come from the program itself.
    const Statement table(
        db,
        ("SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ?")
            .c_str(),
        path);
    sqlite3_bind_text(table.Get(), 1, ShardTable, -1, SQLITE_STATIC);
    if (const int step = sqlite3_step(table.Get()); step != SQLITE_ROW) {
        Fail(db, step, path, "read");
    }
    if (sqlite3_column_int64(table.Get(), 0) == 0) {
        return std::nullopt;
    }
    const Statement read(
        db,
        ("SELECT shard_index, shard_count, plan_path FROM " + schema + ".shard WHERE id = 1")
            .c_str(),
        path);
    const int step = sqlite3_step(read.Get());
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        Fail(db, step, path, "read");
    }
    // SQLite can keep text in an INTEGER column, so the stored types are tested. A missing row or
    // a wrong type leaves index and count at 0, which the range test below refuses.
    const bool integers = step == SQLITE_ROW &&
                          sqlite3_column_type(read.Get(), 0) == SQLITE_INTEGER &&
                          sqlite3_column_type(read.Get(), 1) == SQLITE_INTEGER;
    const std::int64_t index = integers ? sqlite3_column_int64(read.Get(), 0) : 0;
    const std::int64_t count = integers ? sqlite3_column_int64(read.Get(), 1) : 0;
    // Tested on the 64-bit values, before the casts could cut them down: shard 3 of 8 passes, 9 of
    // 8 and 0 of 8 do not.
    if (count < 1 || count > MostShards || index < 1 || index > count) {
        throw StoreError("the store " + path +
                         " cannot be used: its table 'shard' holds no valid shard (damaged)");
    }
    return StoreShard{{static_cast<std::int32_t>(index), static_cast<std::int32_t>(count)},
                      Text(read.Get(), 2)};
}

void CheckSameShard(const std::optional<StoreShard>& stored, const std::optional<Shard>& wanted,
                    const std::string& path)
{
    // Only the slice is compared, not the plan's path, so a plan file named differently does not
    // prevent a resume. Two empty optionals are equal: whole plan with whole plan.
    const std::optional<Shard> held =
        stored ? std::optional<Shard>(stored->shard) : std::optional<Shard>();
    if (held == wanted) {
        return;
    }
    const std::string resume = held ? "give --shard " + ShardName(*held) + " to resume it"
                                    : "leave out --shard to resume it";
    throw StoreError("the store " + path + " holds " + Describe(held) + ", not " +
                     Describe(wanted) + "; " + resume + ", or --store for another file");
}

} // namespace morvale::sqlite
