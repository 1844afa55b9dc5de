#include "records/Catalog.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/World.hpp"

#include <charconv>
#include <utility>

namespace morvale {

namespace {

template <typename Table> std::vector<std::string> CliNames(const Table& table)
{
    std::vector<std::string> names;
    for (const auto& entry : table) {
        names.emplace_back(entry.cliName);
    }
    return names;
}

// An index in range or a name of the list.
std::int32_t IndexOrName(const std::string& text, const NameList& list)
{
    std::int32_t index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    const std::string range = "0-" + std::to_string(list.Size() - 1);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
        if (index >= 0 && index < list.Size()) {
            return index;
        }
        throw InputError(list.What() + " index " + text + " is out of range (" + range + ")");
    }
    if (const std::optional<std::int32_t> found = list.Find(text)) {
        return *found;
    }
    throw InputError("unknown " + list.What() + " '" + text + "'; choose an index " + range +
                     " or one of: " + list.Joined());
}

} // namespace

NameList::NameList(std::string what, std::vector<std::string> names)
    : what_(std::move(what)), names_(std::move(names))
{
}

std::optional<std::int32_t> NameList::Find(std::string_view name) const
{
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

std::int32_t NameList::Index(std::string_view name) const
{
    if (const std::optional<std::int32_t> found = Find(name)) {
        return *found;
    }
    throw InputError(UnknownMessage(name));
}

const std::string& NameList::Name(std::int32_t index) const
{
    if (index < 0 || index >= Size()) {
        throw InputError(what_ + " index " + std::to_string(index) + " is out of range (0-" +
                         std::to_string(Size() - 1) + ")");
    }
    return names_[static_cast<std::size_t>(index)];
}

std::string NameList::Joined() const
{
    std::string text;
    for (const std::string& name : names_) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string NameList::UnknownMessage(std::string_view name) const
{
    return "unknown " + what_ + " '" + std::string(name) + "'; choose one of: " + Joined();
}

const NameList& Landscapes()
{
    static const NameList list("landscape", CliNames(ResourceGenerators));
    return list;
}

const NameList& Moves()
{
    static const NameList list("move rule", CliNames(MoveRules));
    return list;
}

const NameList& Seasons()
{
    // The season factors' names, in the same order.
    static const NameList list("season", [] {
        const std::vector<std::string>& factors = Factors().Names();
        const auto fall = static_cast<std::ptrdiff_t>(Factor::Fall);
        return std::vector<std::string>(factors.begin() + fall,
                                        factors.begin() + fall + SeasonCount);
    }());
    return list;
}

const NameList& Factors()
{
    static const NameList list("factor", {"landscape", "move", "population", "patches", "width",
                                          "fall", "winter", "spring", "summer", "ration"});
    return list;
}

std::string FactorName(Factor factor)
{
    return Factors().Name(static_cast<std::int32_t>(factor));
}

Factor SeasonFactor(std::size_t season)
{
    return static_cast<Factor>(static_cast<std::size_t>(Factor::Fall) + season);
}

std::int32_t ParseLandscape(const std::string& text)
{
    return IndexOrName(text, Landscapes());
}

std::int32_t ParseMove(const std::string& text)
{
    return IndexOrName(text, Moves());
}

std::string LandscapeName(std::int32_t index)
{
    return Landscapes().Name(index);
}

std::string MoveName(std::int32_t index)
{
    return Moves().Name(index);
}

} // namespace morvale
