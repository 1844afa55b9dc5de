/*
 * Reads an experiment plan from text, checks it and numbers the runs it describes. ParsePlan turns
 * the node tree into a Plan table by table, refuses one that makes too many runs and then hashes
 * it. Problems are thrown as PlanError and gain the source name on the way out. PointAt finds the
 * factor values of a point from its number alone, without a list of points. FactorSizes, HashOf
 * and PointAt share one factor order, in which landscape changes slowest and ration fastest.
 */
#include "experiments/Plan.hpp"

#include "experiments/Catalog.hpp"
#include "experiments/IndependentSweep.hpp"
#include "experiments/PlanNode.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <utility>

namespace morvale {

namespace {

// Where a value stands, for messages: "factors.ration" at line 12.
struct Place {
    // The dotted path from the top of the plan, such as factors.ration.step for a member of a
    // range.
    std::string key;
    int line = 0;
};

// Never returns, so a function such as ChoiceIn may end on a call to it without returning a value.
// The source name is not known here; ParsePlan puts it in front.
[[noreturn]] void Fail(const Place& place, const std::string& problem)
{
    throw PlanError("line " + std::to_string(place.line) + ": " + place.key + ": " + problem);
}

// The kind of a value for messages, with the value itself where it is a number that is no
// integer ("a decimal number (nan)").
std::string Described(const PlanNode& node)
{
    if (node.kind != PlanNode::Kind::Float) {
        return KindName(node.kind);
    }
    // A stream prints six significant digits by default, so 0.12345678 appears as 0.123457.
    std::ostringstream text;
    text << node.number;
    return "a decimal number (" + text.str() + ")";
}

// Both limits are inclusive. Callers that cast the result to 32 bits rely on passing limits that
// fit in 32 bits.
std::int64_t IntegerIn(const PlanNode& node, const Place& place, std::int64_t lowest,
                       std::int64_t highest)
{
    // The kind is tested, not the value: a Float node is refused even when its number is whole.
    if (node.kind != PlanNode::Kind::Integer) {
        Fail(place, "expected an integer, found " + Described(node));
    }
    if (node.integer < lowest || node.integer > highest) {
        Fail(place, std::to_string(node.integer) + " is out of range (" + std::to_string(lowest) +
                        " to " + std::to_string(highest) + ")");
    }
    return node.integer;
}

std::int32_t ChoiceIn(const PlanNode& node, const Place& place, const NameList& names)
{
    // An index gets the same range check as other integers, with the last entry of the name list
    // as its highest value.
    if (node.kind == PlanNode::Kind::Integer) {
        return static_cast<std::int32_t>(IntegerIn(node, place, 0, names.Size() - 1));
    }
    if (node.kind != PlanNode::Kind::String) {
        Fail(place, "expected a " + names.What() + " name or index, found " + Described(node));
    }
    if (const std::optional<std::int32_t> index = names.Find(node.text)) {
        return *index;
    }
    Fail(place, names.UnknownMessage(node.text));
}

// A value or a non-empty list of values.
template <typename Value>
std::vector<Value> ValuesOf(const PlanNode& node, const Place& place,
                            const std::function<Value(const PlanNode&, const Place&)>& one)
{
    // A single value becomes a list of one, so later code can treat every factor alike. An empty
    // list is refused because PointAt divides by the size of each list.
    std::vector<Value> values;
    if (node.kind == PlanNode::Kind::Table) {
        Fail(place, "expected a value or a list, found a table");
    }
    if (node.kind != PlanNode::Kind::Array) {
        values.push_back(one(node, place));
        return values;
    }
    if (node.items.empty()) {
        Fail(place, "the list is empty; give at least one value");
    }
    // Checked before the items are converted. CheckRunCount relies on this limit to keep its
    // product within 64 bits.
    if (static_cast<std::int64_t>(node.items.size()) > MostValuesInAFactor) {
        Fail(place, "the list has " + std::to_string(node.items.size()) +
                        " values; a factor may have at most " +
                        std::to_string(MostValuesInAFactor));
    }
    for (const PlanNode& item : node.items) {
        // Each item brings its own line, so a bad entry in a list spread over several lines is
        // reported where it stands.
        values.push_back(one(item, Place{place.key, item.line}));
    }
    return values;
}

// A range table {from, to, step} of integers from `lowest` to `highest`. Its ends and its length
// are checked before a single value is made.
std::vector<std::int32_t> RangeValues(const PlanNode& node, const Place& place, std::int64_t lowest,
                                      std::int64_t highest)
{
    // Both ends stay empty until their key is met, so a missing end can be told from one given as
    // 0. The keys may come in either order, which is why the ends are compared only after the
    // loop.
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    std::int64_t step = 1;
    for (const auto& [key, member] : node.members) {
        const Place memberPlace{place.key + "." + key, member.line};
        if (key == "from") {
            from = IntegerIn(member, memberPlace, lowest, highest);
        } else if (key == "to") {
            to = IntegerIn(member, memberPlace, lowest, highest);
        } else if (key == "step") {
            // The full 64-bit range is let through so that a step of 0 or -2 reaches the clearer
            // message below.
            step = IntegerIn(member, memberPlace, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max());
            if (step < 1) {
                Fail(memberPlace, "the step is " + std::to_string(step) +
                                      "; a range counts up from `from` to `to` in steps of 1 "
                                      "or more");
            }
        } else {
            Fail(memberPlace, "unknown key; a range has from, to and step");
        }
    }
    if (!from || !to) {
        Fail(place, "a range needs both from and to");
    }
    // Equal ends are allowed and give a single value.
    if (*to < *from) {
        Fail(place, "the range is empty (to " + std::to_string(*to) + " is below from " +
                        std::to_string(*from) + ")");
    }
    // Both ends lie within 32 bits, so neither the difference nor the count overflows.
    const std::int64_t count = (*to - *from) / step + 1;
    // From 1 to 12 in steps of 5 gives (12 - 1) / 5 + 1 = 3 values: 1, 6 and 11. The upper end is
    // included only when a step lands on it.
    if (count > MostValuesInAFactor) {
        Fail(place, "the range has " + std::to_string(count) +
                        " values; a factor may have at most " +
                        std::to_string(MostValuesInAFactor));
    }
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    // By index: adding a step of up to 2^63 - 1 to the last value would overflow.
    for (std::int64_t index = 0; index < count; ++index) {
        // The product index * step is at most to - from, so the value stays between the checked
        // ends and the cast loses nothing.
        values.push_back(static_cast<std::int32_t>(*from + index * step));
    }
    return values;
}

// A value, a list or (integers only) a range.
std::vector<std::int32_t> IntegersIn(const PlanNode& node, const Place& place, std::int64_t lowest,
                                     std::int64_t highest)
{
    // Ranges are taken out first because ValuesOf refuses a table. A table inside a list is not
    // read as a range; IntegerIn refuses it there.
    if (node.kind == PlanNode::Kind::Table) {
        return RangeValues(node, place, lowest, highest);
    }
    return ValuesOf<std::int32_t>(
        node, place, [lowest, highest](const PlanNode& item, const Place& at) {
            return static_cast<std::int32_t>(IntegerIn(item, at, lowest, highest));
        });
}

// Keys left out of the table keep the values that Plan starts with.
void ReadExperimentTable(const PlanNode& table, Plan& plan)
{
    for (const auto& [key, node] : table.members) {
        const Place place{"experiment." + key, node.line};
        if (key == "seed") {
            plan.seed = IntegerIn(node, place, 0, std::numeric_limits<std::int64_t>::max());
        } else if (key == "replicates") {
            plan.replicates = static_cast<std::int32_t>(IntegerIn(node, place, 1, 1000000));
        } else if (key == "max_iterations") {
            // A limit of 0 is accepted and differs from leaving the key out: HashOf writes 0 for
            // the one and none for the other.
            plan.maxIterations = static_cast<std::int32_t>(
                IntegerIn(node, place, 0, std::numeric_limits<std::int32_t>::max() - 1));
        } else {
            Fail(place, "unknown key; [experiment] has seed, replicates and max_iterations");
        }
    }
}

// [record]: a row every `every` iterations (0: none) and, with agents = true, agent records.
RecordSettings ReadRecordTable(const PlanNode& table)
{
    // An empty table still returns settings, so [record] alone makes this a plan that records and
    // changes its hash.
    RecordSettings record;
    for (const auto& [key, node] : table.members) {
        const Place place{"record." + key, node.line};
        if (key == "every") {
            record.every = static_cast<std::int32_t>(
                IntegerIn(node, place, 0, std::numeric_limits<std::int32_t>::max()));
        } else if (key == "agents") {
            if (node.kind != PlanNode::Kind::Boolean) {
                Fail(place, "expected true or false, found " + Described(node));
            }
            record.agents = node.boolean;
        } else {
            Fail(place, "unknown key; [record] has every and agents");
        }
    }
    return record;
}

std::vector<std::string> PicturesIn(const PlanNode& node, const Place& place,
                                    const std::string& sourceName, Plan& plan)
{
    return ValuesOf<std::string>(
        node, place, [&plan, &sourceName](const PlanNode& item, const Place& at) {
            if (item.kind != PlanNode::Kind::String || item.text.empty()) {
                Fail(at, "expected a picture file's path, found " + Described(item));
            }
            // The factor keeps only the path, so the place in the plan that names the picture is
            // noted separately here.
            plan.pictureSources.emplace(item.text, sourceName + ": line " +
                                                       std::to_string(at.line) + ": " + at.key);
            return item.text;
        });
}

// Replaces the list of one factor; a factor the plan does not name keeps the list that Plan starts
// with. The key's position in Factors() is cast straight to Factor, so the enumerators must stand
// in the same order as those names.
void ReadFactor(const std::string& key, const PlanNode& node, const std::string& sourceName,
                Plan& plan)
{
    PlanFactors& factors = plan.factors;
    const Place place{"factors." + key, node.line};
    const std::optional<std::int32_t> factor = Factors().Find(key);
    if (!factor) {
        Fail(place, Factors().UnknownMessage(key));
    }
    // Landscape and move differ only in the name list they are checked against, so both go through
    // this wrapper.
    const auto choices = [&node, &place](const NameList& names) {
        return ValuesOf<std::int32_t>(node, place, [&names](const PlanNode& item, const Place& at) {
            return ChoiceIn(item, at, names);
        });
    };
    switch (static_cast<Factor>(*factor)) {
    case Factor::Landscape:
        factors.landscape = choices(Landscapes());
        break;
    case Factor::Move:
        factors.move = choices(Moves());
        break;
    case Factor::Ration:
        factors.ration = IntegersIn(node, place, 0, HighestRation);
        break;
    case Factor::Population:
        factors.population = IntegersIn(node, place, 0, MaxAgents);
        break;
    case Factor::Patches:
        factors.patches = IntegersIn(node, place, 1, 1000000);
        break;
    case Factor::Width:
        factors.width = IntegersIn(node, place, 0, 1000000);
        break;
    case Factor::Fall:
    case Factor::Winter:
    case Factor::Spring:
    case Factor::Summer:
        // The distance from Fall picks the picture slot: Fall fills slot 0, and the other seasons
        // follow. This holds only while the four enumerators are consecutive.
        factors
            .pictures[static_cast<std::size_t>(*factor - static_cast<std::int32_t>(Factor::Fall))] =
            PicturesIn(node, place, sourceName, plan);
        break;
    }
}

// Appends one factor to the text that is hashed: the key ration with the values 1 and 2 gives
// ration=1,2,; with a comma after each value.
template <typename Value>
void AddList(std::string& text, const std::string& key, const std::vector<Value>& values)
{
    text += key;
    text += '=';
    for (const Value& value : values) {
        if constexpr (std::is_same_v<Value, std::string>) {
            // The length in front keeps a path with commas or semicolons from passing for several
            // values: the path a,b is written as 3:a,b.
            text += std::to_string(value.size()) + ':' + value;
        } else {
            text += std::to_string(value);
        }
        text += ',';
    }
    text += ';';
}

// The 64-bit FNV-1a hash: each byte is xored in before the multiplication, which wraps modulo
// 2^64. Both the plan's hash and the run seeds come from it, so a change here alters both.
std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would spread its sign into the upper bits without
        // this cast, and the same text would hash differently from one platform to another.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the last digit backwards, four bits at a time, so leading zeros stay: 255 gives
    // fourteen zeros and then ff.
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// How many values each factor has, in the order of Factors().
std::vector<std::size_t> FactorSizes(const PlanFactors& f)
{
    return {f.landscape.size(),   f.move.size(),        f.population.size(),  f.patches.size(),
            f.width.size(),       f.pictures[0].size(), f.pictures[1].size(), f.pictures[2].size(),
            f.pictures[3].size(), f.ration.size()};
}

// Comments, layout and format do not change it; every value that changes a row does.
std::string HashOf(const Plan& plan)
{
    // The wording, separators and order of this text are part of the hash; changing one of them
    // gives existing plans new hashes. The values are taken after parsing, so the range from 1 to
    // 3 and the list 1, 2, 3 hash alike, as do a landscape's name and its index.
    std::string text = "morvale-plan-1;seed=" + std::to_string(plan.seed) +
                       ";replicates=" + std::to_string(plan.replicates) + ";max_iterations=" +
                       (plan.maxIterations ? std::to_string(*plan.maxIterations) : "none") + ';';
    const PlanFactors& f = plan.factors;
    AddList(text, FactorName(Factor::Landscape), f.landscape);
    AddList(text, FactorName(Factor::Move), f.move);
    AddList(text, FactorName(Factor::Population), f.population);
    AddList(text, FactorName(Factor::Patches), f.patches);
    AddList(text, FactorName(Factor::Width), f.width);
    for (std::size_t season = 0; season < f.pictures.size(); ++season) {
        AddList(text, FactorName(SeasonFactor(season)), f.pictures[season]);
    }
    AddList(text, FactorName(Factor::Ration), f.ration);
    // Only a plan that records says so: the plans made before [record] keep their hashes.
    if (plan.record) {
        text += "record=every:" + std::to_string(plan.record->every) +
                ",agents:" + (plan.record->agents ? "1" : "0") + ';';
    }
    return Hex(Fnv1a(text));
}

// Refuses a plan of too many runs, naming what multiplies into them; nothing is expanded. Every
// factor has at most MostValuesInAFactor values and replicates are at most a million, so the
// product of two at a time stays far below 2^63 before the comparison stops it.
void CheckRunCount(const Plan& plan)
{
    std::vector<std::pair<std::string, std::size_t>> sizes;
    const std::vector<std::size_t> factorSizes = FactorSizes(plan.factors);
    for (std::size_t factor = 0; factor < factorSizes.size(); ++factor) {
        // Paired by position: a size out of step with Factors() would be reported under another
        // factor's name.
        sizes.emplace_back(Factors().Names()[factor], factorSizes[factor]);
    }
    sizes.emplace_back("replicates", static_cast<std::size_t>(plan.replicates));
    std::int64_t runs = 1;
    bool tooMany = false;
    std::string product;
    for (const auto& [name, size] : sizes) {
        // Once tooMany is set, the multiplication is skipped. The loop goes on only to finish the
        // list of factors for the message.
        tooMany = tooMany || (runs *= static_cast<std::int64_t>(size)) > MostRunsInAPlan;
        if (tooMany) {
            runs = MostRunsInAPlan + 1; // stays within range however many factors follow
        }
        // A factor with one value multiplies nothing and is left out, so the message names only
        // what makes the plan large, such as ration 100 x replicates 1000.
        if (size > 1) {
            product += (product.empty() ? "" : " x ") + name + " " + std::to_string(size);
        }
    }
    if (tooMany) {
        throw PlanError("the plan makes more than " + std::to_string(MostRunsInAPlan) + " runs (" +
                        product + "); a plan may make at most " + std::to_string(MostRunsInAPlan) +
                        ": split it into several plans");
    }
}

} // namespace

Plan ParsePlan(const std::string& text, const std::string& sourceName)
{
    try {
        // Tested before the text is parsed, yet inside the try, so that this message gets the
        // source name too.
        if (static_cast<std::int64_t>(text.size()) > MostPlanBytes) {
            throw PlanError("the plan is longer than " + std::to_string(MostPlanBytes) +
                            " bytes, more than any plan needs");
        }
        // The source name is more than a label for messages: it also decides the format in which
        // the text is read.
        const PlanNode root = ReadPlanNodes(text, PlanFormatOf(sourceName));
        Plan plan;
        for (const auto& [key, node] : root.members) {
            const Place place{key, node.line};
            if (node.kind != PlanNode::Kind::Table) {
                Fail(place, key == "experiment" || key == "factors"
                                ? "expected a table, found " + KindName(node.kind)
                                : "unknown key; a plan has the tables [experiment], [factors] "
                                  "and [record]");
            }
            if (key == "experiment") {
                ReadExperimentTable(node, plan);
            } else if (key == "factors") {
                for (const auto& [factor, value] : node.members) {
                    ReadFactor(factor, value, sourceName, plan);
                }
            } else if (key == "record") {
                plan.record = ReadRecordTable(node);
            } else {
                Fail(place, "unknown table; a plan has [experiment], [factors] and [record]");
            }
        }
        // Waits until all tables are read, since the factors and the replicates may stand in
        // either order in the plan.
        CheckRunCount(plan);
        plan.hash = HashOf(plan);
        return plan;
    } catch (const PlanError& error) {
        throw PlanError(sourceName + ": " + error.what());
    }
}

// Counts the combinations of factor values, without replicates. A result of MostRunsInAPlan + 1
// means too many and is not an exact count; stopping there keeps the product from growing with
// each further factor.
std::int64_t PointCount(const Plan& plan)
{
    std::int64_t count = 1;
    for (const std::size_t size : FactorSizes(plan.factors)) {
        count *= static_cast<std::int64_t>(size);
        if (count > MostRunsInAPlan) {
            return MostRunsInAPlan + 1;
        }
    }
    return count;
}

std::int64_t RunCount(const Plan& plan)
{
    // Capped in the same way as PointCount, so all plans above the limit give the same number.
    return std::min(PointCount(plan) * plan.replicates, MostRunsInAPlan + 1);
}

// Reads the point as a number whose digits are the factor indexes. With 12 rations, 2 moves, 2
// landscapes and one value for each other factor, point 29 takes ration index 29 % 12 = 5 and
// leaves 2; that gives move index 0 and leaves 1, which is the landscape index. The point must lie
// from 0 to PointCount - 1, since a larger one wraps round to an earlier point.
PlanPoint PointAt(const Plan& plan, std::int64_t point)
{
    const PlanFactors& f = plan.factors;
    std::int64_t rest = point;
    auto take = [&rest](const auto& values) {
        const auto size = static_cast<std::int64_t>(values.size());
        const auto index = static_cast<std::size_t>(rest % size);
        rest /= size;
        return values[index];
    };
    PlanPoint result;
    // The order of these calls is the numbering itself, fastest factor first; moving one would
    // renumber the points.
    result.ration = take(f.ration);
    // The test comes before the decrement, so the body sees the last season first and slot 0 last,
    // and the unsigned index is not used after it wraps.
    for (std::size_t season = f.pictures.size(); season-- > 0;) {
        result.pictures[season] = take(f.pictures[season]);
    }
    result.width = take(f.width);
    result.patches = take(f.patches);
    result.population = take(f.population);
    result.move = take(f.move);
    result.landscape = take(f.landscape);
    return result;
}

std::int64_t ExperimentRunSeed(std::int64_t baseSeed, const PlanPoint& point,
                               std::int32_t replicate)
{
    // The seed is built from the point's values and not its number, so adding values to a factor
    // leaves the seeds of the points already there unchanged. Ration and replicate are missing
    // from this key because DeriveRunSeed mixes them in. The order and separators count as well:
    // another layout would give the runs other seeds.
    std::string key = std::to_string(point.landscape) + ';' + std::to_string(point.move) + ';' +
                      std::to_string(point.population) + ';' + std::to_string(point.patches) + ';' +
                      std::to_string(point.width);
    for (const std::string& picture : point.pictures) {
        key += ';' + std::to_string(picture.size()) + ':' + picture;
    }
    // The independent sweep's derivation, with the point's other factors mixed into the base.
    const auto base = static_cast<std::int64_t>(static_cast<std::uint64_t>(baseSeed) ^ Fnv1a(key));
    // The same ration and replicate under two landscapes start from bases mixed with different
    // keys, so they do not simply share one seed.
    return DeriveRunSeed(base, point.ration, replicate);
}

std::string PlanTemplate()
{
    // This text should remain a plan that ParsePlan accepts. The limits quoted in its comments are
    // plain words, so a change to HighestRation or MaxAgents does not reach them and has to be
    // made here as well.
    return R"(# A morvale-cli experiment plan. Run it with: morvale-cli experiment plan.toml
# Every run is an independent single run from a fresh world. Its seed derives from the base
# seed, the run's factor values and its replicate, and is stored with the run, so
#   morvale-cli run --landscape L --move M --population P --ration R --seed S
# (with --patches, --width, the pictures and --max-iterations as in the row) repeats it.
# The same plan may be written as JSON with the same tables and keys.

[experiment]
seed = 7                 # base seed; every run's seed derives from it
replicates = 3           # runs per point
max_iterations = 100000  # a run still going after this many iterations stops and is marked so

[factors]                # each a value, a list, or a range { from, to, step }
landscape = ["cone", "funnel"]        # names or indices, as --landscape takes them
move = ["maximum-food", "random"]     # names or indices, as --move takes them
ration = { from = 1, to = 12, step = 1 }  # 0 to 100
population = 10                       # 0 to 50
# patches = [1, 4]                    # food patches of the patches landscape (default 1)
# width = 15                          # width of the patches (default 15)
# fall = "fall.bmp"                   # picture files of the season landscapes
# winter = "winter.bmp"
# spring = "spring.bmp"
# summer = "summer.bmp"
)";
}

} // namespace morvale
