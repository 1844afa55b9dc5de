/*
 * Turns the text of an experiment plan into a checked Plan, and then numbers the plan's points so
 * that a caller can ask for them one by one. ParsePlan reads the text into a tree of nodes, hands
 * the tables to their readers, and only then applies the checks that need several tables at once:
 * the run count of a grid, the drawing of a design, or the fit of a search. The hash comes last,
 * over the finished values. PointCount, RunCount and PointAt work on the finished plan and expand
 * a grid by arithmetic on the point number instead of storing it. The order of factors in
 * FactorSizes ties counting, drawing and numbering together.
 */
#include "plans/Plan.hpp"

#include "plans/PlanNode.hpp"
#include "plans/PlanReading.hpp"
#include "records/Catalog.hpp"
#include "records/RunSeeds.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>

namespace morvale {

namespace {

using plan_reading::ChoiceIn;
using plan_reading::Described;
using plan_reading::Fail;
using plan_reading::IntegerIn;
using plan_reading::Place;
using plan_reading::ValuesOf;

// A range table {from, to, step} of integers from `lowest` to `highest`. Its ends and its length
// are checked before a single value is made.
std::vector<std::int32_t> RangeValues(const PlanNode& node, const Place& place, std::int64_t lowest,
                                      std::int64_t highest)
{
    // Optional, so that an end left out can be told from an end of 0, which is a legal value for
    // some factors.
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
            // Read with the whole 64-bit range, so that a step of 0 or below reaches the message
            // underneath, which explains how a range counts, and not a bare refusal of the number.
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
    // Equal ends are allowed and give a single value, whatever the step.
    if (*to < *from) {
        Fail(place, "the range is empty (to " + std::to_string(*to) + " is below from " +
                        std::to_string(*from) + ")");
    }
    // Both ends lie within 32 bits, so neither the difference nor the count overflows.
    const std::int64_t count = (*to - *from) / step + 1;
    // A range of a few characters can ask for a huge list, so its length is refused before the
    // vector reserves memory for it.
    if (count > MostValuesInAFactor) {
        Fail(place, "the range has " + std::to_string(count) +
                        " values; a factor may have at most " +
                        std::to_string(MostValuesInAFactor));
    }
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    // By index: adding a step of up to 2^63 - 1 to the last value would overflow.
    for (std::int64_t index = 0; index < count; ++index) {
        // From 1 to 12 in steps of 5 the count is 11 / 5 + 1 = 3 and the values are 1, 6 and 11:
        // `to` is an upper bound and need not be hit. A step larger than the whole distance gives
        // a count of 1, so it is multiplied by 0 only.
        values.push_back(static_cast<std::int32_t>(*from + index * step));
    }
    return values;
}

// A value, a list or (integers only) a range.
std::vector<std::int32_t> IntegersIn(const PlanNode& node, const Place& place, std::int64_t lowest,
                                     std::int64_t highest)
{
    // A table can only mean a range here; a single value or a list goes through ValuesOf, which
    // calls the lambda for an item. Both ways apply the same limits, and the narrowing to 32 bits
    // relies on those limits lying within an int32.
    if (node.kind == PlanNode::Kind::Table) {
        return RangeValues(node, place, lowest, highest);
    }
    return ValuesOf<std::int32_t>(
        node, place, [lowest, highest](const PlanNode& item, const Place& at) {
            return static_cast<std::int32_t>(IntegerIn(item, at, lowest, highest));
        });
}

// Takes the limits from a row of Limits.hpp, so a factor's range is not written a second time
// here.
std::vector<std::int32_t> IntegersIn(const PlanNode& node, const Place& place,
                                     const SettingLimits& range)
{
    return IntegersIn(node, place, range.lowest, range.highest);
}

// Keys may come in any order, and one left out keeps the value the Plan started with. The casts to
// 32 bits lose nothing, because the rows in Limits.hpp end at 1000000 for replicates and at
// Int32Max - 1 for max_iterations.
void ReadExperimentTable(const PlanNode& table, Plan& plan)
{
    for (const auto& [key, node] : table.members) {
        const Place place{"experiment." + key, node.line};
        if (key == "seed") {
            plan.seed = IntegerIn(node, place, limits::Seed);
        } else if (key == "replicates") {
            plan.replicates = static_cast<std::int32_t>(IntegerIn(node, place, limits::Replicates));
        } else if (key == "max_iterations") {
            plan.maxIterations =
                static_cast<std::int32_t>(IntegerIn(node, place, limits::MaxIterations));
        } else {
            Fail(place, "unknown key; [experiment] has seed, replicates and max_iterations");
        }
    }
}

// The [design] table: its kind and the sizes that kind takes; the rows are drawn once the
// factors are known (MakeDesignTable).
void ReadDesignTable(const PlanNode& table, Plan& plan)
{
    // A size key may stand above `kind` in the table, so the loop only notes where the sizes were
    // given. Whether the kind takes them is decided after the loop, when the kind is known.
    PlanDesign& design = plan.design;
    std::optional<Place> kindPlace;
    std::vector<Place> sizes;
    for (const auto& [key, node] : table.members) {
        const Place place{"design." + key, node.line};
        if (key == "kind") {
            if (node.kind != PlanNode::Kind::String) {
                Fail(place, "expected a design name, found " + Described(node));
            }
            const std::optional<std::int32_t> kind = DesignKinds().Find(node.text);
            if (!kind) {
                Fail(place, DesignKinds().UnknownMessage(node.text));
            }
            design.kind = static_cast<DesignKind>(*kind);
            kindPlace = place;
        } else if (key == "samples") {
            // The lower bound of 2 leaves 0 free to mean "not given", which the checks at the end
            // of this function test for. Trajectories and levels work the same way.
            design.samples = IntegerIn(node, place, 2, MostRunsInAPlan);
            sizes.push_back(place);
        } else if (key == "trajectories") {
            design.trajectories = IntegerIn(node, place, 2, MostRunsInAPlan);
            sizes.push_back(place);
        } else if (key == "levels") {
            design.levels = static_cast<std::int32_t>(IntegerIn(node, place, limits::Levels));
            // With 4 levels the grid spacing is 1/3 and Delta is 4/6, exactly two grid steps. With
            // 5 levels the spacing is 1/4 and Delta is 5/8, two and a half steps, which would fall
            // between grid values.
            if (design.levels % 2 != 0) {
                Fail(place, std::to_string(design.levels) +
                                " levels; a Morris design needs an even number, so that every "
                                "step of Delta = levels / (2 (levels - 1)) lands on the grid");
            }
            sizes.push_back(place);
        } else if (key == "cross") {
            design.cross.clear();
            for (const std::int32_t factor :
                 ValuesOf<std::int32_t>(node, place, [](const PlanNode&item, const Place&at) {
                     return ChoiceIn(item, at, Factors());
                 })) {
                // A factor named twice would also break MakeDesignTable, which collects one level
                // count per crossed factor and pairs it with this list by position.
                if (std::find(design.cross.begin(), design.cross.end(),
                              static_cast<Factor>(factor)) != design.cross.end()) {
                    Fail(place, FactorName(static_cast<Factor>(factor)) + " is crossed twice");
                }
                design.cross.push_back(static_cast<Factor>(factor));
            }
            // MakeDesignTable gathers the level counts in ascending factor order and pairs them
            // with this list by index, so the list must be in that order too. It also makes the
            // numbering of points independent of the order in which the plan names the crossed
            // factors.
            std::sort(design.cross.begin(), design.cross.end());
            sizes.push_back(place);
        } else {
            Fail(place, "unknown key; [design] has kind, samples, trajectories, levels and cross");
        }
    }
    if (!kindPlace) {
        Fail(Place{"design", table.line},
             "give the design's kind (" + DesignKinds().Joined() + ")");
    }
    // Each kind takes its own sizes and no others.
    const auto takes = [&design](const std::string& key) {
        switch (design.kind) {
        case DesignKind::FullGrid:
            return false;
        case DesignKind::LatinHypercube:
        case DesignKind::Sobol:
            return key == "design.samples" || key == "design.cross";
        case DesignKind::Morris:
            return key == "design.trajectories" || key == "design.levels" || key == "design.cross";
        }
        return false;
    };
    const std::string kindName = DesignKinds().Name(static_cast<std::int32_t>(design.kind));
    for (const Place& size : sizes) {
        if (!takes(size.key)) {
            Fail(size,
                 "a " + kindName + " design does not take this key" +
                     (design.kind == DesignKind::FullGrid ? "; a grid crosses every factor" : ""));
        }
    }
    const bool morris = design.kind == DesignKind::Morris;
    // A missing key has no line of its own, so the message points at the line of `kind`, which is
    // what makes the size necessary.
    if ((design.kind == DesignKind::LatinHypercube || design.kind == DesignKind::Sobol) &&
        design.samples == 0) {
        Fail(*kindPlace, "a " + kindName + " design needs samples");
    }
    if (morris && (design.trajectories == 0 || design.levels == 0)) {
        Fail(*kindPlace, "a morris design needs trajectories and levels");
    }
}

// [record]: a row every `every` iterations (0: none) and, with agents = true, agent records.
RecordSettings ReadRecordTable(const PlanNode& table)
{
    // Keys that are left out keep the defaults of RecordSettings.
    RecordSettings record;
    for (const auto& [key, node] : table.members) {
        const Place place{"record." + key, node.line};
        if (key == "every") {
            // 0 asks for no series.
            record.every =
                static_cast<std::int32_t>(IntegerIn(node, place, 0, limits::Every.highest));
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

// Reads picture paths as non-empty strings without opening the files. The place of a path is kept
// in plan.pictureSources, so that a later message about the picture can name the plan line that
// asked for it.
std::vector<std::string> PicturesIn(const PlanNode& node, const Place& place,
                                    const std::string& sourceName, Plan& plan)
{
    return ValuesOf<std::string>(
        node, place, [&plan, &sourceName](const PlanNode& item, const Place& at) {
            if (item.kind != PlanNode::Kind::String || item.text.empty()) {
                Fail(at, "expected a picture file's path, found " + Described(item));
            }
            // The source name is written in here because this text stays in the plan after
            // parsing. Errors thrown during parsing get the same prefix from the catch in
            // ParsePlan.
            plan.pictureSources.emplace(item.text, sourceName + ": line " +
                                                       std::to_string(at.line) + ": " + at.key);
            return item.text;
        });
}

// The factors whose values are whole numbers within their limits.
struct NumberFactor {
    Factor factor;
    // A pointer to member, so that a row can name its list without having a plan; ReadFactor
    // applies it to the factors of the plan being read.
    std::vector<std::int32_t> PlanFactors::*values;
    const SettingLimits& limits;
};

// Finds the row for one of the four whole-number factors. The result of the search is dereferenced
// unchecked, so the function may be called only for a factor that has a row; the case labels in
// ReadFactor see to that. A new whole-number factor needs both a row and a label.
const NumberFactor& NumberFactorOf(Factor factor)
{
    static const NumberFactor numbers[] = {
        {Factor::Ration, &PlanFactors::ration, limits::Ration},
        {Factor::Population, &PlanFactors::population, limits::Population},
        {Factor::Patches, &PlanFactors::patches, limits::Patches},
        {Factor::Width, &PlanFactors::width, limits::Width},
    };
    return *std::find_if(std::begin(numbers), std::end(numbers),
                         [factor](const NumberFactor& number) { return number.factor == factor; });
}

// Reads one key of [factors] into the list of that factor, replacing the list the Plan started
// with. A factor the plan does not mention keeps its starting list.
void ReadFactor(const std::string& key, const PlanNode& node, const std::string& sourceName,
                Plan& plan)
{
    PlanFactors& factors = plan.factors;
    const Place place{"factors." + key, node.line};
    const std::optional<std::int32_t> factor = Factors().Find(key);
    if (!factor) {
        Fail(place, Factors().UnknownMessage(key));
    }
    // For factors chosen from a list of names: the result holds indices into `names`, not the
    // names, so a plan that writes an index and one that writes the matching name end up with the
    // same values.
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
    case Factor::Population:
    case Factor::Patches:
    case Factor::Width: {
        const NumberFactor& number = NumberFactorOf(static_cast<Factor>(*factor));
        factors.*number.values = IntegersIn(node, place, number.limits);
        break;
    }
    case Factor::Fall:
    case Factor::Winter:
    case Factor::Spring:
    case Factor::Summer:
        // The distance from Factor::Fall is the index into `pictures`, so Fall goes to 0. This
        // needs the four seasons to be consecutive in Factor, in the order of the array.
        factors
            .pictures[static_cast<std::size_t>(*factor - static_cast<std::int32_t>(Factor::Fall))] =
            PicturesIn(node, place, sourceName, plan);
        break;
    }
}

// Appends one factor to the text to be hashed, as the key, "=", the values with a comma after
// each, and ";". For key ration and values 1, 2, 3 that is "ration=1,2,3,;".
template <typename Value>
void AddList(std::string& text, const std::string& key, const std::vector<Value>& values)
{
    text += key;
    text += '=';
    for (const Value& value : values) {
        // The length in front keeps different lists of paths apart even when a path contains a
        // comma. The paths a and b give "1:a,1:b,", while the single path "a,1:b" gives
        // "5:a,1:b,"; without the lengths, a path "a,b" would read like two paths. The branch is
        // taken at compile time because std::to_string has no form for strings.
        if constexpr (std::is_same_v<Value, std::string>) {
            text += std::to_string(value.size()) + ':' + value;
        } else {
            text += std::to_string(value);
        }
        text += ',';
    }
    text += ';';
}

// Writes all 16 digits, lowest four bits last, and keeps leading zeros, so hashes have one fixed
// length: 255 becomes 00000000000000ff.
std::string Hex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// How many values each factor has, in the order of Factors().
std::vector<std::size_t> FactorSizes(const PlanFactors& f)
{
    // The position of a size here is the numeric value of its Factor; CheckRunCount,
    // MakeDesignTable and DesignPointAt convert between the two by a plain cast. A new factor must
    // be added at its own place here, and also in HashOf, PointOfLevels and PointAt.
    return {f.landscape.size(),   f.move.size(),        f.population.size(),  f.patches.size(),
            f.width.size(),       f.pictures[0].size(), f.pictures[1].size(), f.pictures[2].size(),
            f.pictures[3].size(), f.ration.size()};
}

// Comments, layout and format do not change it; every value that changes a row does.
std::string HashOf(const Plan& plan)
{
    // The text is built from the parsed values, so a range from 1 to 3 hashes like the list 1, 2,
    // 3, and a factor's default like the same value written out. The order of a list does count,
    // since it decides which point has which number. Any change to the wording or order of this
    // text changes the hash of existing plans.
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
    text += DesignHashText(plan.design);
    // Only a plan that records says so: the plans made before [record] keep their hashes.
    if (plan.search) {
        // Like the record part below, this is added only when present, so a plan without a search
        // has the same text as if searches did not exist.
        text += SearchHashText(*plan.search);
    }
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
        sizes.emplace_back(Factors().Names()[factor], factorSizes[factor]);
    }
    sizes.emplace_back("replicates", static_cast<std::size_t>(plan.replicates));
    std::int64_t runs = 1;
    bool tooMany = false;
    std::string product;
    for (const auto& [name, size] : sizes) {
        // Once the limit is passed, the || skips the multiplication, so `runs` is multiplied only
        // while it is still within the limit. The loop goes on regardless, because the message
        // should name every factor with more than one value.
        tooMany = tooMany || (runs *= static_cast<std::int64_t>(size)) > MostRunsInAPlan;
        if (tooMany) {
            runs = MostRunsInAPlan + 1; // stays within range however many factors follow
        }
        // Factors with one value multiply nothing and are left out of the message. The plan in
        // PlanTemplate would read "landscape 2 x move 2 x ration 12 x replicates 3", which is 144
        // runs.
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

// The factors a design samples (several values, not crossed) and crosses, its rows drawn from
// the seed. Refuses a design that samples nothing or makes too many runs, before drawing.
void MakeDesignTable(Plan& plan)
{
    // Needs the factors, the crossed list and the seed in their final state, so ParsePlan calls it
    // after the loop over the tables.
    const PlanDesign& design = plan.design;
    const std::string kindName = DesignKinds().Name(static_cast<std::int32_t>(design.kind));
    const std::vector<std::size_t> sizes = FactorSizes(plan.factors);
    DesignTable table;
    table.crossed = design.cross;
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        const auto factor = static_cast<Factor>(f);
        // A crossed factor is recorded even with a single value, which keeps crossedLevels the
        // same length as `crossed`. A factor outside cross with a single value goes into neither
        // list and stays at its only value.
        if (std::find(design.cross.begin(), design.cross.end(), factor) != design.cross.end()) {
            table.crossedLevels.push_back(static_cast<std::int64_t>(sizes[f]));
        } else if (sizes[f] > 1) {
            table.sampled.push_back(factor);
        }
    }
    if (table.sampled.empty()) {
        throw PlanError("design: the " + kindName +
                        " design samples no factor; give a factor outside cross a list or a "
                        "range of several values");
    }
    // The number of rows depends on how many factors are sampled. In Saltelli's layout it is
    // (dimensions + 2) x samples, so 100 samples of 3 factors take 500 rows; with all ten factors
    // sampled this gives the 12 in the bound below.
    const std::int64_t rows = DesignRows(design, table.sampled.size());
    std::string product = kindName + " design " + std::to_string(rows) + " rows";
    // Rows are at most 12 x MostRunsInAPlan and every factor at most MostValuesInAFactor values,
    // so each product stays far below 2^63 before the comparison stops it.
    std::int64_t runs = rows;
    bool tooMany = runs > MostRunsInAPlan;
    for (std::size_t c = 0; c < table.crossed.size(); ++c) {
        product +=
            " x " + FactorName(table.crossed[c]) + " " + std::to_string(table.crossedLevels[c]);
        table.crossings *= table.crossedLevels[c];
        tooMany = tooMany || (runs *= table.crossedLevels[c]) > MostRunsInAPlan;
        // Brings `runs` back to one above the limit, so that the product with the replicates after
        // the loop is also small enough for 64 bits.
        runs = std::min(runs, MostRunsInAPlan + 1);
    }
    product += " x replicates " + std::to_string(plan.replicates);
    tooMany = tooMany || runs * plan.replicates > MostRunsInAPlan;
    if (tooMany) {
        throw PlanError("the plan makes more than " + std::to_string(MostRunsInAPlan) + " runs (" +
                        product + "); a plan may make at most " + std::to_string(MostRunsInAPlan) +
                        ": split it into several plans");
    }
    // Drawn only after the refusals above, so a plan with too many runs never allocates its
    // points. The draw depends on the design, the number of sampled factors and the seed, so
    // parsing the same plan again gives the same table.
    table.unit = DrawUnitDesign(design, table.sampled.size(), plan.seed);
    // The table is const from here on, and copies of the Plan can share it instead of copying the
    // points.
    plan.designTable = std::make_shared<const DesignTable>(std::move(table));
}

// Splits the point number into a design row, which changes fastest, and a crossing. With 500 rows
// and landscape (2 values) and move (3 values) crossed, point 1703 is row 203 of crossing 3; the
// loop below turns crossing 3 into move index 0 and landscape index 1. All 500 rows are thus
// repeated unchanged for each crossing.
PlanPoint DesignPointAt(const Plan& plan, std::int64_t point)
{
    const DesignTable& table = *plan.designTable;
    const std::vector<std::size_t> sizes = FactorSizes(plan.factors);
    // Index 0 is right for the factors that neither loop sets, since those have exactly one value.
    std::vector<std::int64_t> level(sizes.size(), 0);
    const std::int64_t row = point % table.unit.rows;
    for (std::size_t d = 0; d < table.sampled.size(); ++d) {
        const auto factor = static_cast<std::size_t>(table.sampled[d]);
        // Column d of the unit design belongs to the d-th sampled factor. The design kind is
        // passed along because the coordinate has to be turned into a value index in the way that
        // suits the kind.
        level[factor] = LevelAt(plan.design.kind, table.unit.At(row, d),
                                static_cast<std::int64_t>(sizes[factor]));
    }
    std::int64_t crossing = point / table.unit.rows;
    // Runs from the last crossed factor to the first, so the last one changes fastest, as in the
    // grid numbering of PointAt.
    for (std::size_t c = table.crossed.size(); c-- > 0;) {
        level[static_cast<std::size_t>(table.crossed[c])] = crossing % table.crossedLevels[c];
        crossing /= table.crossedLevels[c];
    }
    return PointOfLevels(plan.factors, level);
}

// A search names its replicates in [search] (its plan's replicates are the search's and the
// re-check's), takes no design, and needs a factor to search.
void CheckSearchPlan(const Plan& plan, const std::optional<Place>& replicatesPlace,
                     const std::optional<Place>& designPlace, int searchLine)
{
    // ParsePlan later overwrites plan.replicates with the search's own number, so a value given in
    // [experiment] would be dropped without a word if it were not refused here.
    if (replicatesPlace) {
        Fail(*replicatesPlace, "a search plan gives its replicates in [search]");
    }
    if (designPlace) {
        Fail(*designPlace, "a search plan chooses its own points; leave [design] out");
    }
    // Only a factor with several values gives the search something to vary, so only those count as
    // dimensions.
    std::size_t dimensions = 0;
    for (const std::size_t size : FactorSizes(plan.factors)) {
        dimensions += size > 1 ? 1 : 0;
    }
    CheckSearchFits(*plan.search, dimensions, searchLine);
}

} // namespace

// The point whose factors stand at the given value indices (one per factor, Factors() order).
PlanPoint PointOfLevels(const PlanFactors& f, const std::vector<std::int64_t>& level)
{
    // The indices are used without a bounds check: `level` needs an entry for every factor, each
    // below the number of values that factor has.
    const auto at = [&level](Factor factor) {
        return static_cast<std::size_t>(level[static_cast<std::size_t>(factor)]);
    };
    PlanPoint result;
    result.landscape = f.landscape[at(Factor::Landscape)];
    result.move = f.move[at(Factor::Move)];
    result.population = f.population[at(Factor::Population)];
    result.patches = f.patches[at(Factor::Patches)];
    result.width = f.width[at(Factor::Width)];
    for (std::size_t season = 0; season < f.pictures.size(); ++season) {
        result.pictures[season] = f.pictures[season][at(SeasonFactor(season))];
    }
    result.ration = f.ration[at(Factor::Ration)];
    return result;
}

// Reads the tables in whatever order the text has them, then finishes the plan in a fixed order:
// search, grid check or design first, hash last. A plan comes back only when every check has
// passed; otherwise a PlanError is thrown.
Plan ParsePlan(const std::string& text, const std::string& sourceName)
{
    try {
        // Checked here as well as in ReadPlanFile, because the text can reach this function
        // without having come from a file.
        if (static_cast<std::int64_t>(text.size()) > MostPlanBytes) {
            throw PlanError("the plan is longer than " + std::to_string(MostPlanBytes) +
                            " bytes, more than any plan needs");
        }
        const PlanNode root = ReadPlanNodes(text, PlanFormatOf(sourceName));
        Plan plan;
        const PlanNode* searchTable = nullptr;
        std::optional<Place> replicatesPlace;
        std::optional<Place> designPlace;
        for (const auto& [key, node] : root.members) {
            const Place place{key, node.line};
            if (node.kind != PlanNode::Kind::Table) {
                Fail(place, key == "experiment" || key == "factors" || key == "design" ||
                                    key == "record" || key == "search"
                                ? "expected a table, found " + KindName(node.kind)
                                : "unknown key; a plan has the tables [experiment], [factors], "
                                  "[design], [record] and [search]");
            }
            if (key == "experiment") {
                ReadExperimentTable(node, plan);
                // A second pass over the table, only to remember the line of `replicates`. Whether
                // the key is allowed depends on a [search] table that may come later in the text.
                for (const auto& [member, value] : node.members) {
                    if (member == "replicates") {
                        replicatesPlace = Place{"experiment.replicates", value.line};
                    }
                }
            } else if (key == "factors") {
                for (const auto& [factor, value] : node.members) {
                    ReadFactor(factor, value, sourceName, plan);
                }
            } else if (key == "design") {
                ReadDesignTable(node, plan);
                designPlace = place;
            } else if (key == "search") {
                // Points into `root`, which stays alive and unchanged until the function returns.
                searchTable = &node;
            } else if (key == "record") {
                plan.record = ReadRecordTable(node);
            } else {
                Fail(place, "unknown table; a plan has [experiment], [factors], [design], [record] "
                            "and [search]");
            }
        }
        if (searchTable != nullptr) {
            // Read last: its seed defaults to the experiment's, wherever that stands.
            plan.search = ReadSearchTable(*searchTable, plan.seed);
            CheckSearchPlan(plan, replicatesPlace, designPlace, searchTable->line);
            // Must come before HashOf, which includes the replicates, and RunCount multiplies by
            // them too.
            plan.replicates = plan.search->Slots();
        } else if (plan.design.kind == DesignKind::FullGrid) {
            CheckRunCount(plan);
        } else {
            MakeDesignTable(plan);
        }
        plan.hash = HashOf(plan);
        return plan;
    } catch (const PlanError& error) {
        // Puts the source name in front of the message once, for the errors of every reader and
        // check above. Classes derived from PlanError are caught too and leave as a plain
        // PlanError.
        throw PlanError(sourceName + ": " + error.what());
    }
}

std::vector<std::size_t> FactorValueCounts(const PlanFactors& factors)
{
    return FactorSizes(factors);
}

// The number of points PointAt can be asked for. A search has none until its points are listed.
// For a grid, MostRunsInAPlan + 1 stands for any larger number, which stops the multiplication
// before it can overflow.
std::int64_t PointCount(const Plan& plan)
{
    if (plan.search) {
        return plan.listedPoints ? static_cast<std::int64_t>(plan.listedPoints->size()) : 0;
    }
    if (plan.designTable) {
        return plan.designTable->PointCount();
    }
    std::int64_t count = 1;
    for (const std::size_t size : FactorSizes(plan.factors)) {
        count *= static_cast<std::int64_t>(size);
        if (count > MostRunsInAPlan) {
            return MostRunsInAPlan + 1;
        }
    }
    return count;
}

// Points times replicates, with the same meaning of MostRunsInAPlan + 1 as in PointCount. A search
// without listed points has 0 runs.
std::int64_t RunCount(const Plan& plan)
{
    return std::min(PointCount(plan) * plan.replicates, MostRunsInAPlan + 1);
}

// `point` must be from 0 to PointCount(plan) - 1; it is not checked. Listed points come first,
// then a drawn design, and what remains is a full grid, whose point is worked out from its number
// alone.
PlanPoint PointAt(const Plan& plan, std::int64_t point)
{
    if (plan.listedPoints) {
        return (*plan.listedPoints)[static_cast<std::size_t>(point)];
    }
    if (plan.designTable) {
        return DesignPointAt(plan, point);
    }
    const PlanFactors& f = plan.factors;
    std::int64_t rest = point;
    // Takes the remainder as this factor's index and leaves the quotient for the factors after it,
    // like reading the digits of a number from the right. Every call changes `rest`, so the calls
    // below depend on their order.
    auto take = [&rest](const auto& values) {
        const auto size = static_cast<std::int64_t>(values.size());
        const auto index = static_cast<std::size_t>(rest % size);
        rest /= size;
        return values[index];
    };
    PlanPoint result;
    // Ration changes fastest and landscape slowest, the reverse of the order in FactorSizes. With
    // 12 rations, 2 moves, 2 landscapes and single values elsewhere, point 29 has ration index 5
    // with 2 left over, then move index 0 with 1 left over, then landscape index 1. Moving a line
    // here would give existing point numbers other factor values.
    result.ration = take(f.ration);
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

// The ranges and defaults in the text are written by hand, so a change to a row in Limits.hpp or
// to a default has to be repeated here. The text is itself a plan that should parse: keys and
// names in it must stay ones the readers above accept.
std::string PlanTemplate()
{
    return R"(# A morvale-cli experiment plan. Run it with: morvale-cli experiment plan.toml
# Every run is an independent single run from a fresh world. Its seed derives from the base
# seed, the run's factor values and its replicate, and is stored with the run, so
#   morvale-cli run --landscape L --move M --population P --ration R --seed S
# (with --patches, --width, the pictures and --max-iterations as in the row) repeats it.
# The same plan may be written as JSON with the same tables and keys.

[experiment]
seed = 7                 # base seed; every run's seed derives from it
replicates = 3           # runs per point
max_iterations = 2000000 # a run still going after this many iterations stops and is marked
                         # capped: counted in the summary's n_capped, never averaged. Every
                         # living agent eats its ration each iteration, so a run ends within
                         # (food at the start) / ration + 1 iterations: under 1.9 million for
                         # Cone and Funnel at ration 1, which end after about 180,000. At
                         # ration 0 nobody starves, and this bound is what stops a run.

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
