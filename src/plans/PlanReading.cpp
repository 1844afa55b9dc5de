/*
 * Checks single values of a plan's tree and converts them to plain numbers or list indices. Each
 * check looks at the node's kind first and its range second, and hands any refusal to Fail, which
 * throws with the line and key of the given Place; a value that is returned has therefore passed.
 */
#include "plans/PlanReading.hpp"

#include <sstream>

namespace morvale::plan_reading {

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
    std::ostringstream text;
    // Default stream precision gives six significant digits, enough for a message.
    text << node.number;
    return "a decimal number (" + text.str() + ")";
}

std::int64_t IntegerIn(const PlanNode& node, const Place& place, std::int64_t lowest,
                       std::int64_t highest)
{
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
    if (node.kind == PlanNode::Kind::Integer) {
        // Indices count from 0, so a list of two names takes 0 or 1. The range check comes before
        // the narrowing cast.
        return static_cast<std::int32_t>(IntegerIn(node, place, 0, names.Size() - 1));
    }
    if (node.kind != PlanNode::Kind::String) {
        Fail(place, "expected a " + names.What() + " name or index, found " + Described(node));
    }
    if (const std::optional<std::int32_t> index = names.Find(node.text)) {
        return *index;
    }
    // Fail never returns, so no value is needed after it.
    Fail(place, names.UnknownMessage(node.text));
}

std::int64_t IntegerIn(const PlanNode& node, const Place& place, const SettingLimits& range)
{
    return IntegerIn(node, place, range.lowest, range.highest);
}

double NumberIn(const PlanNode& node, const Place& place, double lowest, double highest)
{
    if (node.kind != PlanNode::Kind::Integer && node.kind != PlanNode::Kind::Float) {
        Fail(place, "expected a number, found " + Described(node));
    }
    const double value =
        node.kind == PlanNode::Kind::Integer ? static_cast<double>(node.integer) : node.number;
    // Written as a negated "inside" test because every comparison with NaN is false: NaN is
    // refused here, whereas "value < lowest || value > highest" would let it through.
    if (!(value >= lowest && value <= highest)) {
        std::ostringstream text;
        text << value << " is out of range (" << lowest << " to " << highest << ")";
        Fail(place, text.str());
    }
    return value;
}

} // namespace morvale::plan_reading
