/*
 * Pairs a store with its plan by comparing plan hashes, since a matching file name proves nothing.
 * The path leads to a candidate plan file, and the text kept in the store is parsed only when that
 * file is absent or hashes differently. The ownership check compares hashes too, but answers with
 * a value where the store cannot be read.
 */
#include "drive/StorePairing.hpp"

#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"

#include <filesystem>
#include <optional>
#include <utility>

namespace morvale::drive {

namespace {

// The plan file's name without ".toml" for the store at `storePath`: the store's own stem, less
// the "-shard-I-of-N" that DefaultStorePath gives a shard's store, so that every shard of
// "a.toml" goes with that file.
std::string PlanStem(const std::string& storePath, const std::optional<StoreShard>& held)
{
    std::string stem = std::filesystem::path(storePath).replace_extension().string();
    if (held) {
        const std::string suffix =
            std::filesystem::path(DefaultStorePath("", held->shard)).replace_extension().string();
        // For shard 2 of 8 the suffix is "-shard-2-of-8", so "a-shard-2-of-8" becomes "a". A store
        // renamed without that ending keeps its whole stem, and the strict comparison keeps the
        // result from being empty.
        if (stem.size() > suffix.size() && stem.ends_with(suffix)) {
            stem.resize(stem.size() - suffix.size());
        }
    }
    return stem;
}

} // namespace

StorePlan PlanOfStore(const std::string& storePath)
{
    const StoreReader reader(storePath);
    const std::string beside = PlanStem(storePath, reader.HeldShard()) + ".toml";
    if (std::filesystem::exists(beside)) {
        PlanText file = ReadPlan(beside);
        Plan parsed = ParsePlan(file.text, file.source);
        if (parsed.hash == reader.PlanHash()) {
            return {std::move(file), std::move(parsed), beside};
        }
    }
    const std::string stem = std::filesystem::path(storePath).replace_extension().string();
    const std::string text = reader.PlanText();
    PlanText kept{text, StoredPlanName(text, stem)};
    Plan parsed = ParsePlan(kept.text, kept.source);
    return {std::move(kept), std::move(parsed), ""};
}

StoreOwnership WhoseStore(const std::string& storePath, const std::string& planHash)
{
    if (!std::filesystem::exists(storePath)) {
        return {StoreOwner::None, ""};
    }
    std::string storedHash;
    try {
        // The reader is a temporary, gone by the end of this statement, so the caller can then
        // move or open the store without this reader still on it.
        storedHash = StoreReader(storePath).PlanHash();
    } catch (const StoreError&) {
        return {StoreOwner::Unreadable, ""};
    }
    const StoreOwner owner =
        storedHash == planHash ? StoreOwner::ThisPlan : StoreOwner::AnotherPlan;
    return {owner, std::move(storedHash)};
}

} // namespace morvale::drive
