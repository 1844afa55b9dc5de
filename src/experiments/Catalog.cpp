/*
 * Turns a landscape or move rule given as text into its index in the matching table, and an index
 * back into its name. Both parsers go through one template, so they accept and refuse input in the
 * same way.
 */
#include "experiments/Catalog.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"

#include <charconv>

namespace morvale {

namespace {

// Text that is wholly a number is judged only as an index, so 99 is reported as out of range and
// not looked up as a name. Other text, such as 3x, is compared with the names.
template <typename Table>
std::int32_t ParseChoice(const std::string& text, const Table& table, const std::string& what)
{
    std::int32_t index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
        if (index >= 0 && index < static_cast<std::int32_t>(table.size())) {
            return index;
        }
        throw InputError(what + " index " + text + " is out of range (0-" +
                         std::to_string(table.size() - 1) + ")");
    }
    std::string names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].cliName == text) {
            return static_cast<std::int32_t>(i);
        }
        names += (i == 0 ? "" : ", ") + std::string(table[i].cliName);
    }
    throw InputError("unknown " + what + " '" + text + "'; choose an index 0-" +
                     std::to_string(table.size() - 1) + " or one of: " + names);
}

} // namespace

std::int32_t ParseLandscape(const std::string& text)
{
    return ParseChoice(text, ResourceGenerators, "landscape");
}

std::int32_t ParseMove(const std::string& text)
{
    return ParseChoice(text, MoveRules, "move rule");
}

std::string LandscapeName(std::int32_t index)
{
    return std::string(ResourceGenerators[static_cast<std::size_t>(index)].cliName);
}

std::string MoveName(std::int32_t index)
{
    return std::string(MoveRules[static_cast<std::size_t>(index)].cliName);
}

} // namespace morvale
