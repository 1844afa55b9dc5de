// The plan reader's checks of single values, shared by the readers of a plan's tables: where a
// value stands (its key and line) and the refusal that names them, whole numbers within a range,
// names from a list, and lists of values. Pure functions; any thread.
#pragma once

#include "plans/Limits.hpp"
#include "plans/PlanError.hpp"
#include "plans/PlanNode.hpp"
#include "records/Catalog.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvale::plan_reading {

// Where a value stands, for messages: "factors.ration" at line 12.
struct Place {
    std::string key;
    int line = 0;
};

// Throws PlanError: "line 12: factors.ration: <problem>".
[[noreturn]] void Fail(const Place& place, const std::string& problem);

// The kind of a value for messages, with the value itself where it is a number that is no
// integer ("a decimal number (nan)").
std::string Described(const PlanNode& node);

std::int64_t IntegerIn(const PlanNode& node, const Place& place, std::int64_t lowest,
                       std::int64_t highest);
std::int64_t IntegerIn(const PlanNode& node, const Place& place, const SettingLimits& range);

// A number, integer or decimal, from `lowest` to `highest`; never NaN.
double NumberIn(const PlanNode& node, const Place& place, double lowest, double highest);

// A name of the list, or its index.
std::int32_t ChoiceIn(const PlanNode& node, const Place& place, const NameList& names);

// A value or a non-empty list of values.
template <typename Value>
std::vector<Value> ValuesOf(const PlanNode& node, const Place& place,
                            const std::function<Value(const PlanNode&, const Place&)>& one)
{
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
    if (static_cast<std::int64_t>(node.items.size()) > MostValuesInAFactor) {
        Fail(place, "the list has " + std::to_string(node.items.size()) +
                        " values; a factor may have at most " +
                        std::to_string(MostValuesInAFactor));
    }
    for (const PlanNode& item : node.items) {
        values.push_back(one(item, Place{place.key, item.line}));
    }
    return values;
}

} // namespace morvale::plan_reading
