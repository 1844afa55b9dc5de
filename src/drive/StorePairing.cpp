#include "drive/StorePairing.hpp"

#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"

#include <filesystem>
#include <utility>

namespace morvale::drive {

StorePlan PlanOfStore(const std::string& storePath)
{
    const StoreReader reader(storePath);
    const std::string stem = std::filesystem::path(storePath).replace_extension().string();
    const std::string beside = stem + ".toml";
    if (std::filesystem::exists(beside)) {
        PlanText file = ReadPlan(beside);
        Plan parsed = ParsePlan(file.text, file.source);
        if (parsed.hash == reader.PlanHash()) {
            return {std::move(file), std::move(parsed), beside};
        }
    }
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
        storedHash = StoreReader(storePath).PlanHash();
    } catch (const StoreError&) {
        return {StoreOwner::Unreadable, ""};
    }
    const StoreOwner owner =
        storedHash == planHash ? StoreOwner::ThisPlan : StoreOwner::AnotherPlan;
    return {owner, std::move(storedHash)};
}

} // namespace morvale::drive
