/*
 * Builds the constant table that ties each column name to two functions, one widening a RunRecord
 * field into a ColumnValue and one checking a ColumnValue before writing it back. The templates
 * take a column's kind and both conversions from the field's own C++ type, so the three agree. The
 * public functions are lookups over that one table: subsets by role, positions by name, and the
 * sweep's renamed view. Derived lists are built on the first call and then shared; the pointers
 * they hold stay valid because the table lives as long as the program.
 */
#include "records/RecordColumns.hpp"

#include "records/Catalog.hpp"

#include <array>
#include <limits>
#include <type_traits>

namespace morvale {

namespace {

// Text and floating point are tested first and whatever is left counts as Integer, so a bool such
// as hitMaxIterations becomes an Integer column.
template <typename T> constexpr ColumnKind KindOf()
{
    if constexpr (std::is_same_v<T, std::string>) {
        return ColumnKind::Text;
    } else if constexpr (std::is_floating_point_v<T>) {
        return ColumnKind::Real;
    } else {
        return ColumnKind::Integer;
    }
}

// The explicit cast selects the variant's std::int64_t alternative whatever the width of the
// field; a bool turns into 0 or 1.
template <typename T> ColumnValue Widen(const T& field)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_floating_point_v<T>) {
        return field;
    } else {
        return static_cast<std::int64_t>(field);
    }
}

// `value` into `field`, refused when it lies outside [lowest, highest] or the field's type.
template <typename T>
void Narrow(const ColumnValue& value, T& field,
            std::int64_t lowest = std::numeric_limits<std::int64_t>::min(),
            std::int64_t highest = std::numeric_limits<std::int64_t>::max())
{
    // Strings and reals have no range check, so `lowest` and `highest` apply to integers alone.
    // std::get throws std::bad_variant_access, not RecordValueError, when the value is of another
    // kind than the field.
    if constexpr (std::is_same_v<T, std::string> || std::is_floating_point_v<T>) {
        field = std::get<T>(value);
    } else {
        const std::int64_t number = std::get<std::int64_t>(value);
        const std::int64_t low = std::is_same_v<T, bool> ? 0 : std::numeric_limits<T>::min();
        const std::int64_t high = std::is_same_v<T, bool> ? 1 : std::numeric_limits<T>::max();
        // The tighter of the two limits wins on each side. A replicate of 0 fits std::int32_t but
        // lies below its `lowest` of 1, and 3000000000 is above the type's own maximum; both are
        // refused before the cast could change the number. For a bool field only 0 and 1 pass.
        if (number < std::max(low, lowest) || number > std::min(high, highest)) {
            throw RecordValueError("holds " + std::to_string(number) + ", out of range");
        }
        field = static_cast<T>(number);
    }
}

// Declared without a body because it is used only inside decltype: deduction splits a member
// pointer into owner and field type, so &PlanPoint::population yields std::int32_t.
template <typename Owner, typename T> T FieldTypeOf(T Owner::*);
template <auto Field> using FieldType = decltype(FieldTypeOf(Field));

// A figure the run produced (RunFigures).
template <auto Field>
constexpr RecordColumn Outcome(std::string_view name, std::string_view unit,
                               std::string_view meaning)
{
    // Field is a template argument, so the lambdas capture nothing and can convert to the plain
    // function pointers that RecordColumn holds. A lambda with a capture would not compile here.
    return {
        name,
        KindOf<FieldType<Field>>(),
        ColumnRole::Outcome,
        unit,
        meaning,
        [](const RunRecord& record) { return Widen(record.outcome.*Field); },
        [](RunRecord& record, const ColumnValue& value) { Narrow(value, record.outcome.*Field); }};
}

// A setting of the run (PlanPoint).
template <auto Field>
constexpr RecordColumn Factor(std::string_view name, std::string_view unit,
                              std::string_view meaning)
{
    // Within this unnamed namespace, Factor means this template and hides the catalogue's
    // enumeration of the same name; the role is reached through ColumnRole.
    return {
        name,
        KindOf<FieldType<Field>>(),
        ColumnRole::Factor,
        unit,
        meaning,
        [](const RunRecord& record) { return Widen(record.values.*Field); },
        [](RunRecord& record, const ColumnValue& value) { Narrow(value, record.values.*Field); }};
}

// A season's picture (PlanPoint::pictures), its path or "".
template <Season S> constexpr RecordColumn Picture(std::string_view name, std::string_view meaning)
{
    // The season is read from S inside each lambda: a local constant would have to be captured.
    return {name,
            ColumnKind::Text,
            ColumnRole::Factor,
            "",
            meaning,
            [](const RunRecord& record) {
                return Widen(record.values.pictures[static_cast<std::size_t>(S)]);
            },
            [](RunRecord& record, const ColumnValue& value) {
                Narrow(value, record.values.pictures[static_cast<std::size_t>(S)]);
            }};
}

// The index of a landscape or move rule name from the catalogue; the error lists the valid ones.
std::int32_t IndexOfName(const NameList& names, const std::string& name)
{
    // Find is used rather than Index so that an unknown name raises RecordValueError, as other
    // unfit values do, and not the catalogue's InputError. For the landscape 'hill' the message
    // begins "names no landscape ('hill'; the landscapes are ".
    const std::optional<std::int32_t> index = names.Find(name);
    if (!index) {
        throw RecordValueError("names no " + names.What() + " ('" + name + "'; the " +
                               names.What() + "s are " + names.Joined() + ")");
    }
    return *index;
}

// The order of the rows is part of the contract: column indices, outcome numbers and the byte
// layout of packed records all follow it, so moving or inserting a row shifts them. Landscape and
// move are written by hand because the record holds an index while the column carries the name,
// which needs the catalogue in both directions. Point and replicate are by hand too, since they
// have lower bounds of their own, 0 and 1.
const auto Columns = std::to_array<RecordColumn>({
    {"point", ColumnKind::Integer, ColumnRole::Key, "",
     "the point of the plan, from 0; a ration sweep's ration less one",
     [](const RunRecord& record) -> ColumnValue { return record.point; },
     [](RunRecord& record, const ColumnValue& value) { Narrow(value, record.point, 0); }},
    {"replicate", ColumnKind::Integer, ColumnRole::Key, "",
     "the run's number within its point, from 1",
     [](const RunRecord& record) -> ColumnValue { return std::int64_t{record.replicate}; },
     [](RunRecord& record, const ColumnValue& value) { Narrow(value, record.replicate, 1); }},
    {"landscape", ColumnKind::Text, ColumnRole::Factor, "", "the landscape's command-line name",
     [](const RunRecord& record) -> ColumnValue { return LandscapeName(record.values.landscape); },
     [](RunRecord& record, const ColumnValue& value) {
         record.values.landscape = IndexOfName(Landscapes(), std::get<std::string>(value));
     }},
    {"move", ColumnKind::Text, ColumnRole::Factor, "", "the move rule's command-line name",
     [](const RunRecord& record) -> ColumnValue { return MoveName(record.values.move); },
     [](RunRecord& record, const ColumnValue& value) {
         record.values.move = IndexOfName(Moves(), std::get<std::string>(value));
     }},
    Factor<&PlanPoint::population>("population", "agents", "agents at the start"),
    Factor<&PlanPoint::ration>("ration", "food units", "food an agent eats each iteration"),
    Factor<&PlanPoint::patches>("patches", "", "patches on the Patches landscape"),
    Factor<&PlanPoint::width>("width", "cells", "a patch's side"),
    Picture<Season::Fall>("fall", "the fall picture's path, or empty"),
    Picture<Season::Winter>("winter", "the winter picture's path, or empty"),
    Picture<Season::Spring>("spring", "the spring picture's path, or empty"),
    Picture<Season::Summer>("summer", "the summer picture's path, or empty"),
    Outcome<&RunFigures::seed>("seed", "clock seconds", "the run's seed"),
    Outcome<&RunFigures::beginFood>("begin_food", "food units", "food on the grid at the start"),
    Outcome<&RunFigures::presentFood>("present_food", "food units", "food on the grid at the end"),
    Outcome<&RunFigures::efficiency>("efficiency", "percent",
                                     "the share of the food eaten in the run"),
    Outcome<&RunFigures::iterations>("iterations", "iterations", "iterations the run took"),
    Outcome<&RunFigures::days>("days", "days", "whole days the run took"),
    Outcome<&RunFigures::meanSurvival>("mean_survival", "iterations",
                                       "mean iterations an agent lived"),
    Outcome<&RunFigures::stddevSurvival>("stddev_survival", "iterations",
                                         "standard deviation of the iterations agents lived"),
    Outcome<&RunFigures::maxFood>(
        "max_food", "food units",
        "most food in one cell of the landscape before the first step; 0 in a sweep's rows"),
    Outcome<&RunFigures::minFood>(
        "min_food", "food units",
        "least food in one cell of the landscape before the first step; 0 in a sweep's rows"),
    Outcome<&RunFigures::hitMaxIterations>("hit_max_iterations", "",
                                           "1 when the iteration limit stopped the run"),
    Outcome<&RunFigures::error>("error", "", "why the run failed; empty for a run that ended"),
    Outcome<&RunFigures::wallSeconds>("wall_seconds", "seconds", "the run's wall-clock time"),
});

} // namespace

std::span<const RecordColumn> RecordColumns()
{
    return Columns;
}

// Copies the Factor rows out of the table. The order is the table's and differs from the
// catalogue's Factor enumeration: entry 3 here is ration, while Factor::Patches has the value 3,
// so one must not be used to index the other.
const std::vector<RecordColumn>& FactorColumns()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together; later calls return the same vector.
    static const std::vector<RecordColumn> factors = [] {
        std::vector<RecordColumn> columns;
        for (const RecordColumn& column : Columns) {
            if (column.role == ColumnRole::Factor) {
                columns.push_back(column);
            }
        }
        return columns;
    }();
    return factors;
}

// A linear search for an exact, case-sensitive match. The result counts the key and factor rows as
// well, so "seed" is 12 here but 0 from OutcomeIndex; the two numberings must not be mixed.
std::optional<std::size_t> ColumnIndex(std::string_view name)
{
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

namespace {

// Collects addresses of rows in Columns, not copies, so OutcomeColumn can hand out references to
// the table's own entries.
std::vector<const RecordColumn*> OutcomeColumns()
{
    std::vector<const RecordColumn*> outcomes;
    for (const RecordColumn& column : Columns) {
        if (column.role == ColumnRole::Outcome) {
            outcomes.push_back(&column);
        }
    }
    return outcomes;
}

// The position in this vector is the outcome number that OutcomeCount, OutcomeName, OutcomeIndex
// and OutcomeColumn share.
const std::vector<const RecordColumn*>& Outcomes()
{
    static const std::vector<const RecordColumn*> outcomes = OutcomeColumns();
    return outcomes;
}

} // namespace

std::size_t OutcomeCount()
{
    return Outcomes().size();
}

// at() checks the number, so one from OutcomeCount() upwards throws std::out_of_range.
std::string_view OutcomeName(std::size_t outcome)
{
    return Outcomes().at(outcome)->name;
}

// Searches outcomes alone: the name of a key or a factor, such as "ration", gives none even though
// ColumnIndex finds it.
std::optional<std::size_t> OutcomeIndex(std::string_view name)
{
    for (std::size_t i = 0; i < Outcomes().size(); ++i) {
        if (Outcomes()[i]->name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The reference points into the constant table and stays valid for the whole program; an outcome
// number out of range throws std::out_of_range.
const RecordColumn& OutcomeColumn(std::size_t outcome)
{
    return *Outcomes().at(outcome);
}

const std::vector<ViewColumn>& SweepTableColumns()
{
    static const std::vector<ViewColumn> view = [] {
        // Each pair is the header shown and the column it reads. They differ only for "run", which
        // shows the replicate. The array's size is stated, so a new pair needs the 10 raised as
        // well.
        const std::array<std::pair<std::string_view, std::string_view>, 10> headers{{
            {"ration", "ration"},
            {"run", "replicate"},
            {"seed", "seed"},
            {"efficiency", "efficiency"},
            {"iterations", "iterations"},
            {"begin_food", "begin_food"},
            {"present_food", "present_food"},
            {"mean_survival", "mean_survival"},
            {"stddev_survival", "stddev_survival"},
            {"error", "error"},
        }};
        std::vector<ViewColumn> columns;
        for (const auto& [header, name] : headers) {
            // value() throws std::bad_optional_access on the first call if a name in the list has
            // no row in Columns, so renaming a column there means changing its second entry here.
            columns.push_back({header, &Columns.at(ColumnIndex(name).value())});
        }
        return columns;
    }();
    return view;
}

} // namespace morvale
