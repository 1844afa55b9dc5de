// A plan as an editor holds it while the user types: every field as entered, checked field by
// field by the plan reader itself, written as the TOML that `morvale-cli experiment` reads, and
// made back from a plan file. The lab window edits one; any front end may. Plain data and free
// functions, no toolkit; any thread, one draft per thread.
#pragma once

#include "plans/Design.hpp"
#include "plans/Plan.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvale::drive {

// The fields of a draft, each of which can carry its own problem: the experiment's, the
// series', the design, the plan as one (Whole: too many runs, a design that samples nothing),
// and one per factor, numbered after the others in the order of Factor (FactorField).
enum class DraftField : std::int32_t {
    Seed,
    Replicates,
    MaxIterations,
    RecordEvery,
    Design,
    Whole,
    FirstFactor
};

constexpr DraftField FactorField(Factor factor)
{
    return static_cast<DraftField>(static_cast<std::int32_t>(DraftField::FirstFactor) +
                                   static_cast<std::int32_t>(factor));
}

struct PlanDraft {
    std::string seed = "7";
    std::string replicates = "3";
    std::string maxIterations = std::to_string(DefaultMaxIterations);
    // Indexes into Landscapes() and Moves(); an empty list is refused by the reader.
    std::vector<std::int32_t> landscapes{0};
    std::vector<std::int32_t> moves{0};
    // Numbers as "10", a list "10, 20, 30" or a range "1 to 12 step 1" (step 1 when left out).
    std::string population = "10";
    std::string patches = "1";
    std::string width = "15";
    std::string ration = "1";
    // Picture paths per season (fall, winter, spring, summer); empty: no picture.
    std::array<std::vector<std::string>, SeasonCount> pictures{};
    // The [record] table: kept only when `record` is on.
    bool record = false;
    std::string recordEvery = "500";
    bool recordAgents = false;
    // A sampling design is kept as the plan gave it; the editor shows it but does not edit it.
    PlanDesign design;
    // A search plan's [search] table, kept whole as read: the editor edits the factors it
    // searches and the experiment around it. Its replicates are the search's, so `replicates`
    // is not written for a search.
    std::optional<PlanSearch> search;
};

struct DraftProblem {
    DraftField field = DraftField::Whole;
    std::string reason;
};

struct DraftCheck {
    std::vector<DraftProblem> problems;
    // Set when there is no problem: the plan as the reader makes it.
    std::optional<Plan> plan;

    // The first problem of a field; none when it has none.
    std::optional<std::string> ProblemOf(DraftField field) const;
    // "144 runs = 48 points x 3 replicates"; the first problem when there is one.
    std::string RunCountText() const;
};

// A count with its thousands grouped, "11,000": the run counts on the lab's lines.
std::string GroupedNumber(std::int64_t number);

// The draft as a plan file's text, field texts turned into TOML values. Fields that are no
// numbers at all are written as strings, so that the reader names them.
std::string PlanToml(const PlanDraft& draft);

// Every field checked alone by the plan reader (so each carries its own reason), then the
// whole plan.
DraftCheck CheckDraft(const PlanDraft& draft);

// The draft of a read plan: lists of evenly stepped numbers come back as ranges. Saving it
// gives a plan of the same hash, a search plan's [search] included.
PlanDraft DraftOfPlan(const Plan& plan);

// The command line's template plan (`morvale-cli experiment --template`) as a draft: a first
// plan whose runs all end within its bound and give figures worth looking at.
PlanDraft TemplateDraft();

// A plan file read into a draft; PlanFileError or PlanError when it is no plan.
PlanDraft LoadDraft(const std::string& path);
// Writes the draft's TOML whole or not at all; FileWriteError when it cannot.
void SaveDraft(const PlanDraft& draft, const std::string& path);

// The field a reader's message is about, from the key it names ("factors.ration.step").
DraftField FieldOfKey(const std::string& key);

} // namespace morvale::drive
