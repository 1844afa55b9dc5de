/*
 * Keeps the lists that translate between command-line names, indices and one-line meanings, and
 * reads user input against them. Landscapes and moves take their names and order from the engine's
 * tables through ListOf, so an index here is a position there; seasons are cut out of the factor
 * list. Each list is built on the first call of its function and then shared by the parsing and
 * naming functions below. Bad user input raises InputError, while tables that disagree raise
 * std::logic_error.
 */
#include "records/Catalog.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/World.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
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

// One line per landscape and move rule, keyed by the command-line name rather than by position
// so that an engine table reordered or grown without its meaning fails at start-up, not silently.
struct NameMeaning {
    // Has to match the engine table's cliName exactly, as MeaningsOf compares the two.
    std::string_view name;
    std::string_view meaning;
};

// The order here is free, but each engine name needs an entry, or building the list throws; an
// entry without an engine name goes unnoticed. The pictures' upper bound of 12 is 255 / 20 in
// whole numbers.
constexpr NameMeaning LandscapeMeanings[] = {
    {"zero", "no food anywhere"},
    {"random", "0 to 23 food units a cell, drawn independently for every cell"},
    {"uniform", "11 food units in every cell"},
    {"incline", "a ramp rising by 1 every 33 cells along x + y, from 0 at (0, 0) to 24"},
    {"sine", "hills and valleys of two crossed sines, 0 to 27"},
    {"noisy-sine", "lower sine hills, 0 to 19, plus 0 to 7 of noise a cell"},
    {"inverted-sine", "the sine hills turned upside down, 0 to 19"},
    {"cone", "one hill of 24 at the centre, falling to 1 at the corners"},
    {"funnel", "a pit of 0 at the centre, rising to 22 at the corners"},
    {"patches", "1,830,000 food units heaped in Gaussian patches around random centres"},
    {"uniformly-one", "1 food unit in every cell"},
    {"fall", "the fall picture's red channel / 20 (0 to 12)"},
    {"winter", "the winter picture's red channel / 20 (0 to 12)"},
    {"spring", "the spring picture's red channel / 20 (0 to 12)"},
    {"summer", "the summer picture's red channel / 20 (0 to 12)"},
};

// Found by name as above. The lookup checks names, not wording, so a changed move rule needs its
// text here changed by hand.
constexpr NameMeaning MoveMeanings[] = {
    {"maximum-food", "to the richest free cell of the 3 x 3 block; ties by the run's tie-break"},
    {"stay-put", "stay while the cell can feed the agent once more, else as maximum-food"},
    {"random", "to a random free cell of the 3 x 3 block, the own cell included"},
    {"converge", "one step towards the centre (200, 200), or stay if that cell is taken"},
    {"diverge", "one step away from the centre, along the edge at the rim; stay if taken"},
    {"in-and-maximum", "converge in even iterations, maximum-food in odd ones"},
    {"out-and-maximum", "diverge in even iterations, maximum-food in odd ones"},
    {"daily-in-out-max", "out-and-maximum and in-and-maximum in turn, 199 iterations each"},
};

// Returns the meanings in the order of the names, whatever the order of the array, so that one
// index fits both vectors. N is deduced from the array argument.
template <std::size_t N>
std::vector<std::string> MeaningsOf(const std::vector<std::string>& names,
                                    const NameMeaning (&meanings)[N])
{
    std::vector<std::string> found;
    for (const std::string& name : names) {
        const NameMeaning* entry =
            std::find_if(std::begin(meanings), std::end(meanings),
                         [&](const NameMeaning& m) { return m.name == name; });
        // A logic_error and not an InputError, because the cause is two tables of the program
        // disagreeing, nothing the user typed.
        if (entry == std::end(meanings)) {
            throw std::logic_error("the catalogue has no meaning for '" + name + "'");
        }
        found.emplace_back(entry->meaning);
    }
    return found;
}

// An engine table's names as the catalogue lists them, each with its meaning.
template <typename Table, std::size_t N>
NameList ListOf(std::string what, const Table& table, const NameMeaning (&meanings)[N])
{
    std::vector<std::string> names = CliNames(table);
    // The names are read here and moved away on the next line, so these two steps cannot be
    // swapped.
    std::vector<std::string> found = MeaningsOf(names, meanings);
    return NameList(std::move(what), std::move(names), std::move(found));
}

// An index in range or a name of the list.
std::int32_t IndexOrName(const std::string& text, const NameList& list)
{
    std::int32_t index = -1;
    // from_chars takes no leading space or plus sign and reports where it stopped, which lets the
    // next test tell a whole number from text that merely starts with digits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    const std::string range = "0-" + std::to_string(list.Size() - 1);
    // Text counts as an index only if all of it was read: "12" does, "12a" goes on to the name
    // lookup. A number too large for 32 bits sets the error and also ends up there, as an unknown
    // name. "-1" is read as a number and refused as out of range.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
        if (index >= 0 && index < list.Size()) {
            return index;
        }
        throw InputError(list.What() + " index " + text + " is out of range (" + range + ")");
    }
    // Names are tried second, so a name made of digits alone could not be reached by name.
    if (const std::optional<std::int32_t> found = list.Find(text)) {
        return *found;
    }
    throw InputError("unknown " + list.What() + " '" + text + "'; choose an index " + range +
                     " or one of: " + list.Joined());
}

} // namespace

// Gives each name an empty meaning, so that Meaning works on such a list too. The count comes from
// names_, as the parameter has been moved from; names_ must therefore be declared before meanings_
// in the class, since members are initialised in declaration order.
NameList::NameList(std::string what, std::vector<std::string> names)
    : what_(std::move(what)), names_(std::move(names)), meanings_(names_.size())
{
}

NameList::NameList(std::string what, std::vector<std::string> names,
                   std::vector<std::string> meanings)
    : what_(std::move(what)), names_(std::move(names)), meanings_(std::move(meanings))
{
    // Name and Meaning share one range check, which holds only while both vectors have the same
    // length. The members are compared because the parameters are already moved from.
    if (meanings_.size() != names_.size()) {
        throw std::logic_error("the " + what_ + " list has " + std::to_string(names_.size()) +
                               " names and " + std::to_string(meanings_.size()) + " meanings");
    }
}

// Compares exactly, case included, and returns the first match. A miss is an ordinary result here;
// Index is the variant that throws.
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
    // Checked while still signed: a negative index cast to size_t would become a huge one. The
    // returned reference points into the list and lasts as long as the list does.
    if (index < 0 || index >= Size()) {
        throw InputError(what_ + " index " + std::to_string(index) + " is out of range (0-" +
                         std::to_string(Size() - 1) + ")");
    }
    return names_[static_cast<std::size_t>(index)];
}

const std::string& NameList::Meaning(std::int32_t index) const
{
    Name(index); // the same error for an index out of range
    return meanings_[static_cast<std::size_t>(index)];
}

std::string NameList::Joined() const
{
    std::string text;
    for (const std::string& name : names_) {
        // The text is still empty before the first name, so separators fall only between names.
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string NameList::UnknownMessage(std::string_view name) const
{
    return "unknown " + what_ + " '" + std::string(name) + "'; choose one of: " + Joined();
}

// A local static is built once, on the first call, even with several threads. If ListOf throws,
// the error reaches that caller and the next call tries again.
const NameList& Landscapes()
{
    static const NameList list = ListOf("landscape", ResourceGenerators, LandscapeMeanings);
    return list;
}

const NameList& Moves()
{
    static const NameList list = ListOf("move rule", MoveRules, MoveMeanings);
    return list;
}

// Calling Factors() inside the initialiser makes sure that list exists first. The slice takes
// SeasonCount names from position Factor::Fall on, so index 0 here is "fall".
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

// A name's position must equal its value in the Factor enum, because FactorName and Seasons use
// the enum value as an index. A factor added or moved in one place has to be changed in the other
// as well.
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

// Season counts from 0 and must be below SeasonCount, which is not checked here. It relies on the
// season factors following Fall without a gap: season 2 is Fall + 2, "spring".
Factor SeasonFactor(std::size_t season)
{
    return static_cast<Factor>(static_cast<std::size_t>(Factor::Fall) + season);
}

// Accepts "3" as well as a name and returns the position in the engine's table; other text throws
// an InputError that lists the choices.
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
