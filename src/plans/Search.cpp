/*
 * Turns a plan's [search] table into a checked PlanSearch, and writes one back as TOML keys or as
 * compact text for hashing. Reading goes in stages because keys may come in any order: each member
 * is stored as it is met, along with the place of those that later steps need, and then targets
 * are sorted, scales matched to them, defaults filled in and the budget checked against the
 * finished settings. A mistake throws through plan_reading::Fail, so no half-read search is
 * returned.
 */
#include "plans/Search.hpp"

#include "plans/PlanReading.hpp"
#include "records/RecordColumns.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace morvale {

using plan_reading::Described;
using plan_reading::Fail;
using plan_reading::IntegerIn;
using plan_reading::NumberIn;
using plan_reading::Place;
using plan_reading::ValuesOf;

namespace {

// The outcomes a search may aim at, with the values each can take. The seed, the error and the
// wall-clock time are no goal: the first two are no figure of the model, the last differs from
// machine to machine and would make the search depend on the load.
struct SearchableOutcome {
    // The name as written in a plan, followed by the range a target for it must lie in, ends
    // included.
    const char* name;
    double lowest;
    double highest;
};

// The largest finite double rather than infinity, so that a TOML inf is refused as out of range.
constexpr double Unbounded = std::numeric_limits<double>::max();

// The order here is the order in which an error message lists the names.
constexpr SearchableOutcome SearchableOutcomes[] = {
    {"begin_food", 0, Unbounded},
    {"present_food", 0, Unbounded},
    {"efficiency", 0, 100},
    {"iterations", 0, Unbounded},
    {"days", 0, Unbounded},
    {"mean_survival", 0, Unbounded},
    {"stddev_survival", 0, Unbounded},
    {"max_food", 0, Unbounded},
    {"min_food", 0, Unbounded},
    {"hit_max_iterations", 0, 1},
};

std::string SearchableNames()
{
    std::string names;
    for (const SearchableOutcome& outcome : SearchableOutcomes) {
        names += (names.empty() ? "" : ", ") + std::string(outcome.name);
    }
    return names;
}

// The reference points into the constant table above, so it stays valid after the call.
const SearchableOutcome& OutcomeNamed(const std::string& name, const Place& place)
{
    for (const SearchableOutcome& outcome : SearchableOutcomes) {
        if (name == outcome.name) {
            return outcome;
        }
    }
    Fail(place, "unknown outcome '" + name + "'; a search aims at one of: " + SearchableNames());
}

// Runs once for maximise and once for minimise. The duplicate check covers what both have added so
// far, so an outcome cannot be repeated in one list, nor be both maximised and minimised.
void AddObjectives(const PlanNode& node, const Place& place, SearchDirection direction,
                   PlanSearch& search)
{
    const std::function<std::string(const PlanNode&, const Place&)> one = [](const PlanNode& item,
                                                                             const Place& at) {
        if (item.kind != PlanNode::Kind::String) {
            Fail(at, "expected an outcome's name, found " + Described(item));
        }
        // Looking the name up is what validates it: an unknown outcome throws here, with the line
        // of its own list item.
        return std::string(OutcomeNamed(item.text, at).name);
    };
    for (const std::string& outcome : ValuesOf<std::string>(node, place, one)) {
        for (const SearchObjective& objective : search.objectives) {
            if (objective.outcome == outcome) {
                Fail(place, outcome + " is named twice");
            }
        }
        search.objectives.push_back({outcome, direction});
    }
}

void ReadTargets(const PlanNode& node, const Place& place, PlanSearch& search)
{
    if (node.kind != PlanNode::Kind::Table || node.members.empty()) {
        Fail(place, "expected a table of outcomes and their values, such as { efficiency = 60 }");
    }
    for (const auto& [key, value] : node.members) {
        const Place at{place.key + "." + key, value.line};
        // The outcome is looked up first because its range decides which targets are possible:
        // efficiency = 120 is refused, as the table allows 0 to 100.
        const SearchableOutcome& outcome = OutcomeNamed(key, at);
        const double target = NumberIn(value, at, outcome.lowest, outcome.highest);
        // The default scale is the target's own size, so efficiency = 60 gets a scale of 60. A
        // target of 0 gets 1, which keeps every scale above zero.
        search.targets.push_back({key, target, target != 0 ? std::abs(target) : 1.0});
    }
}

// Replaces the default scales of the targets it names and leaves the others as they are; an empty
// table changes nothing. The targets must already be read, since a scale without a target is
// refused.
void ReadScales(const PlanNode& node, const Place& place, PlanSearch& search)
{
    if (node.kind != PlanNode::Kind::Table) {
        Fail(place, "expected a table of outcomes and their scales, such as { days = 50 }");
    }
    for (const auto& [key, value] : node.members) {
        const Place at{place.key + "." + key, value.line};
        const std::string& outcome = key;
        const auto target =
            std::find_if(search.targets.begin(), search.targets.end(),
                         [&outcome](const SearchTarget& t) { return t.outcome == outcome; });
        if (target == search.targets.end()) {
            Fail(at, "no target names " + key + "; a scale belongs to a target");
        }
        // The lower bound is the smallest normal positive double, so zero and negative scales are
        // refused.
        target->scale = NumberIn(value, at, std::numeric_limits<double>::min(), Unbounded);
    }
}

std::int32_t SmallCount(const PlanNode& node, const Place& place, std::int64_t lowest)
{
    // The upper bound of 1000000 fits in 32 bits, so the cast loses nothing.
    return static_cast<std::int32_t>(IntegerIn(node, place, lowest, MostRunsInAPlan));
}

// Remembers where keys stood, for messages raised after all members are read. An empty optional
// also tells that the plan did not give the key, which the defaults and the budget check rely on.
struct SearchPlaces {
    Place table;
    std::optional<Place> evaluations;
    std::optional<Place> generations;
    std::optional<Place> method;
    std::optional<Place> scales;
    std::optional<Place> generationSize;
    // Kept apart from the search until the generation size is settled, since the two are
    // multiplied.
    std::int64_t generationCount = 0;
};

// Stores one member of the table. Checks that involve several keys wait for ReadSearchTable and
// CheckBudget, because the other keys may not have been read yet.
void ReadMember(const std::string& key, const PlanNode& node, PlanSearch& search,
                SearchPlaces& places)
{
    const Place place{"search." + key, node.line};
    if (key == "maximise" || key == "minimise") {
        AddObjectives(node, place,
                      key == "maximise" ? SearchDirection::Maximise : SearchDirection::Minimise,
                      search);
    } else if (key == "targets") {
        ReadTargets(node, place, search);
    } else if (key == "scales") {
        // In a TOML table, whose keys come sorted, scales is in fact met before targets.
        places.scales = place; // read once the targets are known, wherever they stand
    } else if (key == "statistic") {
        if (node.kind != PlanNode::Kind::String ||
            (node.text != "mean" && node.text != "quantile")) {
            Fail(place, "expected \"mean\" or \"quantile\", found " +
                            (node.kind == PlanNode::Kind::String ? "'" + node.text + "'"
                                                                 : Described(node)));
        }
        search.useQuantile = node.text == "quantile";
    } else if (key == "quantile") {
        search.quantile = NumberIn(node, place, 0, 1);
    } else if (key == "evaluations") {
        // Zero is accepted at this point; CheckBudget refuses it later as less than two
        // generations.
        search.evaluations = IntegerIn(node, place, 0, MostRunsInAPlan);
        places.evaluations = place;
    } else if (key == "generations") {
        places.generations = place;
        places.generationCount = IntegerIn(node, place, 0, MostRunsInAPlan);
    } else if (key == "generation_size") {
        search.generationSize = SmallCount(node, place, 2);
        places.generationSize = place;
    } else if (key == "replicates") {
        search.replicates = SmallCount(node, place, 1);
    } else if (key == "recheck") {
        search.recheck = SmallCount(node, place, 1);
    } else if (key == "recheck_replicates") {
        search.recheckReplicates = SmallCount(node, place, 2);
    } else if (key == "method") {
        // The index becomes the enumerator directly, so SearchMethods() must list its names in the
        // order of SearchMethod's values.
        search.method =
            static_cast<SearchMethod>(plan_reading::ChoiceIn(node, place, SearchMethods()));
        places.method = place;
    } else if (key == "seed") {
        search.seed = IntegerIn(node, place, limits::Seed);
    } else {
        Fail(place, "unknown key; [search] has maximise, minimise, targets, scales, statistic, "
                    "quantile, evaluations, generations, generation_size, replicates, recheck, "
                    "recheck_replicates, method and seed");
    }
}

} // namespace

namespace {

// The method fits the objectives, the budget is within the limits and holds two generations.
void CheckBudget(PlanSearch& search, const SearchPlaces& places)
{
    const std::string methodName = SearchMethods().Name(static_cast<std::int32_t>(search.method));
    // Complaints about a method that was not given point at the table itself.
    const Place& methodPlace = places.method ? *places.method : places.table;
    if (search.method == SearchMethod::AntColony && search.ObjectiveCount() > 1) {
        Fail(methodPlace, "the " + methodName +
                              " method seeks one objective, and the search "
                              "names " +
                              std::to_string(search.ObjectiveCount()) +
                              "; method = \"nsga2\" finds their trade-off front");
    }
    if (search.method == SearchMethod::Nsga2 && search.ObjectiveCount() < 2) {
        Fail(methodPlace, "the nsga2 method needs two objectives or more; for one, leave the "
                          "method out (ant-colony)");
    }
    // Sizes such as 8, 12 and 20 pass, while 10 and 4 do not. When the size was left out, there is
    // no line for it, so the message falls back to the method's.
    if (search.method == SearchMethod::Nsga2 &&
        (search.generationSize % 4 != 0 || search.generationSize < 8)) {
        Fail(places.generationSize ? *places.generationSize : methodPlace,
             "nsga2 takes a generation_size that is a multiple of 4, at least 8 (it is " +
                 std::to_string(search.generationSize) + ")");
    }
    if (places.evaluations && places.generations) {
        Fail(*places.generations, "give the budget once: evaluations or generations");
    }
    if (places.generations) {
        // The first generation is counted on top of the number given: generations = 19 with 20
        // candidates makes (19 + 1) x 20 = 400 evaluations. Both factors are at most about a
        // million, so the 64-bit product cannot overflow. From here on only evaluations matters.
        search.evaluations = (places.generationCount + 1) * search.generationSize;
    }
    const Place& budget = places.generations   ? *places.generations
                          : places.evaluations ? *places.evaluations
                                               : places.table;
    // Catches a budget that was left out. An explicit evaluations = 0 passes on to the next check,
    // whose message names the number.
    if (search.evaluations == 0 && !places.evaluations && !places.generations) {
        Fail(budget, "give the budget: evaluations (candidates evaluated) or generations");
    }
    // With 20 candidates per generation the smallest budget is 40, so generations = 0, which makes
    // only 20 evaluations, is refused.
    if (search.evaluations < 2 * static_cast<std::int64_t>(search.generationSize)) {
        Fail(budget, "a budget of " + std::to_string(search.evaluations) +
                         " evaluations is less than two generations of " +
                         std::to_string(search.generationSize) + " candidates");
    }
    const std::int64_t runs = search.RunBound();
    if (runs > MostRunsInAPlan) {
        Fail(budget, "the search may make " + std::to_string(runs) + " runs (" +
                         std::to_string(search.evaluations) + " evaluations x " +
                         std::to_string(search.replicates) +
                         " replicates and the re-check); a "
                         "plan may make at most " +
                         std::to_string(MostRunsInAPlan));
    }
}

} // namespace

// The position of each name is its SearchMethod value: ReadMember casts the index to the enum, and
// CheckBudget and SearchTableToml cast back to get the name. Reordering the list would change what
// existing plans mean. The static is built on first use, and C++ makes that safe between threads.
const NameList& SearchMethods()
{
    static const NameList methods("search method", {"ant-colony", "nsga2"},
                                  {"one objective: extended ant colony optimisation",
                                   "several objectives: NSGA-II, the trade-off front"});
    return methods;
}

PlanSearch ReadSearchTable(const PlanNode& table, std::int64_t experimentSeed)
{
    PlanSearch search;
    // The experiment's seed is only the default; a seed key in the table replaces it in the loop
    // below.
    search.seed = experimentSeed;
    SearchPlaces places{Place{"search", table.line}, {}, {}, {}, {}, {}, 0};
    for (const auto& [key, node] : table.members) {
        ReadMember(key, node, search, places);
    }
    // True when both are empty or both are filled, the two cases to refuse; the message then tells
    // them apart.
    if (search.objectives.empty() == search.targets.empty()) {
        Fail(places.table, search.targets.empty()
                               ? "give what to seek: maximise, minimise or targets"
                               : "give either targets or maximise/minimise, not both");
    }
    // By name: a TOML table's keys come back sorted and a JSON object's in file order, and the
    // same targets must make the same plan.
    std::sort(search.targets.begin(), search.targets.end(),
              [](const SearchTarget& a, const SearchTarget& b) { return a.outcome < b.outcome; });
    // Only the place of scales was kept, so the member is looked for again. It has to happen after
    // the loop above, when every target exists.
    if (places.scales) {
        for (const auto& [key, node] : table.members) {
            if (key == "scales") {
                ReadScales(node, *places.scales, search);
            }
        }
    }
    // Several objectives without a method get nsga2. A method the plan does give is never replaced
    // here, and CheckBudget refuses it if it does not fit.
    if (!places.method && search.ObjectiveCount() > 1) {
        search.method = SearchMethod::Nsga2;
    }
    // Set before CheckBudget, which multiplies by it. As a multiple of 4 that is at least 8, 20
    // suits nsga2 too, so leaving the key out works with either method.
    if (!places.generationSize) {
        search.generationSize = 20;
    }
    CheckBudget(search, places);
    return search;
}

// Kept apart from ReadSearchTable because that function sees only the [search] table, while the
// number of dimensions depends on the factors. The caller gives the table's line for the message.
void CheckSearchFits(const PlanSearch& /*search*/, std::size_t dimensions, int tableLine)
{
    if (dimensions == 0) {
        Fail(Place{"search", tableLine},
             "no factor has several values, so there is nothing to search; give a factor a "
             "list or a range");
    }
}

namespace {

// The shortest text that reads back as the same double.
std::string ExactNumber(double value)
{
    // The longest such text of a double has 24 characters, as in -2.2250738585072014e-308, so the
    // buffer is large enough and the error code need not be looked at. A whole number comes out
    // without a point, 60 as "60", which NumberIn accepts as an integer.
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, written.ptr);
}

std::string OutcomeList(const PlanSearch& search, SearchDirection direction)
{
    std::string list;
    for (const SearchObjective& objective : search.objectives) {
        if (objective.direction == direction) {
            list += (list.empty() ? "\"" : ", \"") + objective.outcome + '"';
        }
    }
    // Nothing at all, rather than "[]", when no objective has this direction: the caller then
    // leaves the key out, since ValuesOf refuses an empty list.
    return list.empty() ? list : '[' + list + ']';
}

// Writes either the values or the scales, chosen by the member pointer. Expects at least one
// target, because the opening brace is written along with the first.
std::string TargetTable(const PlanSearch& search, double SearchTarget::*field)
{
    std::string table;
    for (const SearchTarget& target : search.targets) {
        table +=
            (table.empty() ? "{ " : ", ") + target.outcome + " = " + ExactNumber(target.*field);
    }
    return table + " }";
}

} // namespace

// Writes the settings as keys that ReadMember knows, without the [search] header. Defaults are
// spelled out, and a budget given in generations appears as the evaluations worked out from it, so
// the text reads back without them.
std::string SearchTableToml(const PlanSearch& search)
{
    std::string text;
    if (search.targets.empty()) {
        // A TOML table's keys come back sorted, so maximise is read before minimise, as here.
        for (const auto& [key, direction] : {std::pair{"maximise", SearchDirection::Maximise},
                                             std::pair{"minimise", SearchDirection::Minimise}}) {
            const std::string list = OutcomeList(search, direction);
            if (!list.empty()) {
                text += std::string(key) + " = " + list + '\n';
            }
        }
    } else {
        // Scales are written even when the plan gave none, in which case they are the defaults
        // ReadTargets chose.
        text += "targets = " + TargetTable(search, &SearchTarget::value) + '\n';
        text += "scales = " + TargetTable(search, &SearchTarget::scale) + '\n';
    }
    text += search.useQuantile
                ? "statistic = \"quantile\"\nquantile = " + ExactNumber(search.quantile) + '\n'
                : std::string("statistic = \"mean\"\n");
    text += "evaluations = " + std::to_string(search.evaluations) + '\n';
    text += "generation_size = " + std::to_string(search.generationSize) + '\n';
    text += "replicates = " + std::to_string(search.replicates) + '\n';
    text += "recheck = " + std::to_string(search.recheck) + '\n';
    text += "recheck_replicates = " + std::to_string(search.recheckReplicates) + '\n';
    text += "method = \"" + SearchMethods().Name(static_cast<std::int32_t>(search.method)) + "\"\n";
    text += "seed = " + std::to_string(search.seed) + '\n';
    return text;
}

// Gives one line of text that differs when a setting of the search differs. The method goes in as
// its number, and objectives in the order they are held, so renumbering the enum or reordering
// objectives changes the text. Targets were sorted by name on reading, so their order in the file
// does not matter.
std::string SearchHashText(const PlanSearch& search)
{
    std::ostringstream text;
    // Seventeen significant digits are enough to tell any two doubles apart; the default six would
    // give 0.1234567 and 0.1234568 the same text.
    text.precision(17);
    text << "search=method:" << static_cast<int>(search.method) << ",seed:" << search.seed
         << ",evaluations:" << search.evaluations << ",size:" << search.generationSize
         << ",replicates:" << search.replicates << ",recheck:" << search.recheck << 'x'
         << search.recheckReplicates << ",statistic:";
    // The quantile is included only when it is in use, so a value left beside a mean statistic
    // does not alter the text.
    if (search.useQuantile) {
        text << 'q' << search.quantile;
    } else {
        text << "mean";
    }
    for (const SearchObjective& objective : search.objectives) {
        text << ",objective:" << objective.outcome
             << (objective.direction == SearchDirection::Maximise ? "+" : "-");
    }
    for (const SearchTarget& target : search.targets) {
        text << ",target:" << target.outcome << '=' << target.value << '/' << target.scale;
    }
    text << ';';
    return text.str();
}

std::string SearchPlanTemplate()
{
    // A raw string, so the # lines in it are part of the printed text. Its numbers have to agree
    // with the checks above: 400 evaluations of 20 candidates are the 20 generations that
    // generations = 19 stands for, and with 4 replicates plus a re-check of 5 x 8 runs they come
    // to 1640 runs, far below the limit.
    return R"(# A morvale-cli search plan. Run it with: morvale-cli experiment search.toml
# A search tries settings of the factors below, a generation of candidates at a time, and keeps
# what comes nearest its goal. Each candidate is judged by the mean (or a quantile) of its
# replicates; at the end the best are run again with fresh replicates and reported with 95%
# intervals. Every run goes into the store, as any plan's runs do: a killed search resumes.

[experiment]
seed = 7                  # base seed of every run's seed, as in any plan
max_iterations = 20000    # a run still going after this many iterations stops, marked capped

[factors]                 # the settings searched: each factor's values are its levels
landscape = "patches"
ration = { from = 1, to = 40 }
population = { from = 1, to = 50 }
patches = { from = 1, to = 20 }

[search]
maximise = "efficiency"   # or minimise = "days"; a list, or both keys, make a trade-off front
# targets = { efficiency = 60, days = 250 }   # calibration: the settings that reproduce these
# scales = { days = 50 }  # a target's distance is counted in its scale (default: the target)
statistic = "mean"        # or "quantile", with quantile = 0.25
evaluations = 400         # the budget: candidates evaluated (or generations = 19)
generation_size = 20      # candidates per generation
replicates = 4            # runs per candidate
recheck = 5               # the best (or the front) re-run at the end ...
recheck_replicates = 8    # ... with this many fresh replicates each
# method = "ant-colony"   # one objective; "nsga2" for several (the default then)
seed = 3                  # the search's own seed
)";
}

} // namespace morvale
