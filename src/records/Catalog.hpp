// The one catalogue of names that users type: landscapes, move rules, season pictures and a
// plan's factors, each looked up name -> index and index -> name. The command line, the plan
// reader, the store reader and the Python module all ask here, and every unknown name is an
// error that lists the valid ones. Landscape and move names come from the engine's own tables,
// which the window's combo boxes read too; their one-line meanings, for help and the model
// description, are kept here beside them. Immutable after start-up; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvale {

// One kind of name: its entries in index order and what to call them in messages.
class NameList {
public:
    NameList(std::string what, std::vector<std::string> names);
    // With a one-line meaning per name, in the same order.
    NameList(std::string what, std::vector<std::string> names, std::vector<std::string> meanings);

    // "landscape", "move rule", ...
    const std::string& What() const { return what_; }
    std::int32_t Size() const { return static_cast<std::int32_t>(names_.size()); }
    const std::vector<std::string>& Names() const { return names_; }

    // The index of a name; none for a name the list does not hold.
    std::optional<std::int32_t> Find(std::string_view name) const;
    // The index of a name; InputError naming it and every valid name otherwise.
    std::int32_t Index(std::string_view name) const;
    // The name at an index; InputError for an index out of range.
    const std::string& Name(std::int32_t index) const;
    // What the entry at an index is, in one line; "" for a list made without meanings.
    const std::string& Meaning(std::int32_t index) const;

    // "zero, random, uniform": the names in order, for messages and help.
    std::string Joined() const;
    // "unknown landscape 'hill'; choose one of: zero, random, ...".
    std::string UnknownMessage(std::string_view name) const;

private:
    std::string what_;
    std::vector<std::string> names_;
    std::vector<std::string> meanings_;
};

// Landscapes 0-14 as --landscape takes them.
const NameList& Landscapes();
// Move rules 0-7 as --move takes them.
const NameList& Moves();
// The season pictures, in the order of World's season slots: fall, winter, spring, summer.
const NameList& Seasons();

// A plan's factors in the order its points are numbered (ration varies fastest); their names
// are the keys of the plan's [factors] table.
enum class Factor : std::int32_t {
    Landscape,
    Move,
    Population,
    Patches,
    Width,
    Fall,
    Winter,
    Spring,
    Summer,
    Ration
};
const NameList& Factors();
std::string FactorName(Factor factor);
// The factor of a season's pictures: season 0 (fall) is Factor::Fall.
Factor SeasonFactor(std::size_t season);

// An index or a name, as the command line and the Python module take a landscape or move rule;
// throws InputError naming the valid choices.
std::int32_t ParseLandscape(const std::string& text);
std::int32_t ParseMove(const std::string& text);

std::string LandscapeName(std::int32_t index);
std::string MoveName(std::int32_t index);

} // namespace morvale
