// Which slice of its plan a store holds, for a store made by `experiment --shard I/N` (a task of
// a job array): one row in a table `shard` of its own, with the plan file's path as the command
// named it (for the commands `merge --missing` prints). A store of the whole plan, merged or
// not, has no such table. The functions are internal to the store library; no state.
#pragma once

#include "plans/Shards.hpp"

#include <optional>
#include <string>

struct sqlite3;

namespace morvale {

struct StoreShard {
    Shard shard;
    std::string planPath;
};

} // namespace morvale

namespace morvale::sqlite {

// The table's name, which `merge` leaves out of the store it makes.
inline constexpr const char* ShardTable = "shard";

// Makes the table and its row in a new store.
void RecordShard(sqlite3* db, const std::string& path, const StoreShard& shard);

// The slice a store holds; none for a store of the whole plan. `schema` is "main" or the name
// an attached store goes by. Throws StoreError for a table that is damaged.
std::optional<StoreShard> ReadShard(sqlite3* db, const std::string& path,
                                    const std::string& schema = "main");

// Refuses to go on with a store of another slice than `wanted` (a whole plan's when none), with
// a message that says how to resume it.
void CheckSameShard(const std::optional<StoreShard>& stored, const std::optional<Shard>& wanted,
                    const std::string& path);

} // namespace morvale::sqlite
