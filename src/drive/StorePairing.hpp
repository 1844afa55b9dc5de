// What a front end needs to know about a store before it runs a plan into it or shows it: the
// plan that goes with a store (the plan file beside it, or the text the store keeps), and whose
// store a path holds. The lab asks its user and shows; these decide. Free functions; they read
// files only. Any thread.
#pragma once

#include "drive/StoredPlan.hpp"
#include "plans/Plan.hpp"

#include <string>

namespace morvale::drive {

struct StorePlan {
    PlanText plan; // the text to resume the store with, under the name it parses as
    Plan parsed;   // that text, parsed
    // The plan file that goes with the store: "a.sqlite", and a shard's "a-shard-2-of-8.sqlite",
    // have "a.toml" beside them, which counts only while it still holds the store's plan. ""
    // when there is none: the plan is the store's own text, and a front end that saves it must
    // ask where.
    std::string planFile;
};

// The plan of the store at `storePath`. Throws StoreError for a store that cannot be read,
// PlanError for a plan that does not parse.
StorePlan PlanOfStore(const std::string& storePath);

enum class StoreOwner {
    None,        // no file there: a new store is made
    ThisPlan,    // a store of this plan: it resumes
    AnotherPlan, // a store of another plan: the driver refuses it unless it is moved aside
    Unreadable   // not a store that can be read: the driver refuses it with its own words
};

struct StoreOwnership {
    StoreOwner owner = StoreOwner::None;
    std::string storedHash; // the store's plan hash (ThisPlan, AnotherPlan)
};

// Whose store the file at `storePath` is, for a plan of hash `planHash`.
StoreOwnership WhoseStore(const std::string& storePath, const std::string& planHash);

} // namespace morvale::drive
