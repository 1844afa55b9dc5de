// The plan that goes with a store (the file beside it while it holds the store's plan, else the
// store's own text) and whose store a file is, as the lab asks before it runs a plan.
#include "drive/StorePairing.hpp"

#include "store/RunStore.hpp"
#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace morvale::drive {
namespace {

const std::string PlanText =
    "[experiment]\nreplicates = 2\n[factors]\nlandscape = 'cone'\nration = [20, 40]\n";
const std::string OtherPlanText = PlanText + "population = 3\n";

// A store of PlanText (or of one shard of it) at `path`, with no runs.
std::string MakeStore(const std::string& path, const std::optional<Shard>& shard = std::nullopt)
{
    const RunStore store(path, ParsePlan(PlanText, "a.toml"), PlanText, 1,
                         shard ? std::optional<StoreShard>({*shard, "a.toml"}) : std::nullopt);
    return path;
}

TEST(StorePairing, ThePlanFileBesideAStoreCountsOnlyWhileItHoldsTheStoresPlan)
{
    const TemporaryFolder folder;
    const std::string store = MakeStore(folder.File("a.sqlite"));
    const std::string beside = folder.File("a.toml");
    const std::string hash = ParsePlan(PlanText, "a.toml").hash;
    struct Case {
        const char* name;
        const char* besideText; // nullptr: no file beside the store
        std::string planFile;
    };
    for (const Case& row : {Case{"no file beside", nullptr, ""},
                            Case{"the same plan beside", PlanText.c_str(), beside},
                            Case{"another plan beside", OtherPlanText.c_str(), ""}}) {
        std::filesystem::remove(beside);
        if (row.besideText != nullptr) {
            WriteBytes(beside, row.besideText);
        }
        const StorePlan found = PlanOfStore(store);
        EXPECT_EQ(found.planFile, row.planFile) << row.name;
        EXPECT_EQ(found.parsed.hash, hash) << row.name;
        EXPECT_EQ(found.plan.text, PlanText) << row.name;
        EXPECT_EQ(found.plan.source, row.planFile.empty() ? folder.File("a") + ".toml" : beside)
            << row.name;
    }
    EXPECT_THROW(PlanOfStore(folder.File("missing.sqlite")), StoreError);

    // A shard's store goes with the plan file its name came from, not with one of its own name.
    WriteBytes(beside, PlanText);
    const std::string shardStore =
        MakeStore(DefaultStorePath(folder.File("a.toml"), Shard{2, 3}), Shard{2, 3});
    EXPECT_EQ(PlanOfStore(shardStore).planFile, beside);
    // The same name without the shard table is a whole plan's store, whose file would be its own.
    const std::string named = MakeStore(folder.File("b-shard-2-of-3.sqlite"));
    WriteBytes(folder.File("b.toml"), PlanText);
    EXPECT_EQ(PlanOfStore(named).planFile, "");
}

TEST(StorePairing, SaysWhoseStoreAFileIs)
{
    const TemporaryFolder folder;
    const std::string store = MakeStore(folder.File("a.sqlite"));
    const std::string notAStore = folder.File("notes.sqlite");
    WriteBytes(notAStore, "not a store");
    const std::string hash = ParsePlan(PlanText, "a.toml").hash;
    const std::string otherHash = ParsePlan(OtherPlanText, "a.toml").hash;
    struct Case {
        std::string path;
        std::string planHash;
        StoreOwner owner;
        std::string storedHash;
    };
    for (const Case& row : {Case{folder.File("none.sqlite"), hash, StoreOwner::None, ""},
                            Case{store, hash, StoreOwner::ThisPlan, hash},
                            Case{store, otherHash, StoreOwner::AnotherPlan, hash},
                            Case{notAStore, hash, StoreOwner::Unreadable, ""}}) {
        const StoreOwnership whose = WhoseStore(row.path, row.planHash);
        EXPECT_EQ(whose.owner, row.owner) << row.path;
        EXPECT_EQ(whose.storedHash, row.storedHash) << row.path;
    }
}

} // namespace
} // namespace morvale::drive
