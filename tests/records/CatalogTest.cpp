// The catalogue of names: every list answers name -> index -> name for each of its names, an
// unknown name or index is an InputError that lists every valid name, and the command line's
// index-or-name form accepts exactly the indexes in range and the names.
#include "records/Catalog.hpp"
#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace morvale {
namespace {

using test::PrintTo;
using ::testing::HasSubstr;

// What one list of the catalogue must hold. The size is written as a number, so adding a name to a
// list also means changing its row here.
struct ListRow {
    std::string name;
    // The function and not the list, so the list is fetched when a test runs and not while the
    // rows are being set up.
    std::function<const NameList&()> list;
    std::int32_t size;
    std::string firstName;
    std::string lastName;
};

// Goes through the index, so an unknown name throws the InputError of Index.
std::string MoveMeaningOf(const std::string& name)
{
    return Moves().Meaning(Moves().Index(name));
}

class CatalogList : public ::testing::TestWithParam<ListRow> {};

// The round trip also shows that names are unique: a name held twice would have to give two
// indexes, and one of them would not match.
TEST_P(CatalogList, EveryNameGoesToItsIndexAndBack)
{
    const ListRow& row = GetParam();
    const NameList& list = row.list();
    ASSERT_EQ(list.Size(), row.size);
    EXPECT_EQ(list.Name(0), row.firstName);
    EXPECT_EQ(list.Name(row.size - 1), row.lastName);
    for (std::int32_t index = 0; index < list.Size(); ++index) {
        const std::string& name = list.Name(index);
        EXPECT_EQ(list.Index(name), index) << name;
        EXPECT_EQ(list.Find(name), index) << name;
    }
}

// Find and Index differ in how they refuse: Find returns nullopt and leaves the reaction to the
// caller, Index throws a message fit for the user.
TEST_P(CatalogList, AnUnknownNameOrIndexIsAnErrorListingEveryValidName)
{
    const NameList& list = GetParam().list();
    EXPECT_EQ(list.Find("hill"), std::nullopt);
    EXPECT_EQ(list.Find(""), std::nullopt);
    // Names must match exactly; a trailing space is not trimmed.
    EXPECT_EQ(list.Find(list.Name(0) + " "), std::nullopt);
    try {
        list.Index("hill");
        FAIL() << "no error for an unknown " << list.What();
    } catch (const InputError& error) {
        EXPECT_THAT(error.what(), HasSubstr("unknown " + list.What() + " 'hill'"));
        for (const std::string& name : list.Names()) {
            EXPECT_THAT(error.what(), HasSubstr(name));
        }
    }
    // One step beyond either end: the last valid index is Size() - 1.
    EXPECT_THROW(list.Name(-1), InputError);
    EXPECT_THROW(list.Name(list.Size()), InputError);
}

INSTANTIATE_TEST_SUITE_P(Lists, CatalogList,
                         ::testing::Values(ListRow{"Landscapes", Landscapes, 15, "zero", "summer"},
                                           ListRow{"Moves", Moves, 8, "maximum-food",
                                                   "daily-in-out-max"},
                                           ListRow{"Seasons", Seasons, 4, "fall", "summer"},
                                           ListRow{"Factors", Factors, 10, "landscape", "ration"}),
                         test::RowName());

// The names are the engine tables' own, which the window's combo boxes show.
TEST(Catalog, LandscapesAndMovesAreTheEngineTablesNames)
{
    // Compared index by index, so the order must agree as well as the spelling; an index then
    // means the same rule in both places.
    for (std::size_t i = 0; i < ResourceGenerators.size(); ++i) {
        EXPECT_EQ(LandscapeName(static_cast<std::int32_t>(i)), ResourceGenerators[i].cliName);
    }
    for (std::size_t i = 0; i < MoveRules.size(); ++i) {
        EXPECT_EQ(MoveName(static_cast<std::int32_t>(i)), MoveRules[i].cliName);
    }
}

// The model description and help print these; an entry added to an engine table without its
// line would leave a blank there.
TEST(Catalog, EveryLandscapeAndMoveRuleHasAMeaning)
{
    // The lists are taken by address because an initializer list cannot hold references.
    for (const NameList* list : {&Landscapes(), &Moves()}) {
        for (std::int32_t i = 0; i < list->Size(); ++i) {
            EXPECT_FALSE(list->Meaning(i).empty()) << list->Name(i);
        }
        EXPECT_THROW(list->Meaning(list->Size()), InputError);
    }
    EXPECT_THAT(MoveMeaningOf("stay-put"), HasSubstr("maximum-food"));
    // Two names with one meaning is a mistake in the program and not in the input, hence
    // std::logic_error, thrown as soon as the list is built.
    EXPECT_THROW(NameList("rule", {"a", "b"}, {"only one"}), std::logic_error);
}

// A season's index must lead to the factor of the same name: season 0 is "fall", and so is the
// name of SeasonFactor(0). With the six factors named one by one below, the four seasons make up
// the ten of the Factors list.
TEST(Catalog, SeasonFactorsCarryTheSeasonsNames)
{
    for (std::int32_t season = 0; season < Seasons().Size(); ++season) {
        EXPECT_EQ(FactorName(SeasonFactor(static_cast<std::size_t>(season))),
                  Seasons().Name(season));
    }
    EXPECT_EQ(FactorName(Factor::Landscape), "landscape");
    EXPECT_EQ(FactorName(Factor::Move), "move");
    EXPECT_EQ(FactorName(Factor::Population), "population");
    EXPECT_EQ(FactorName(Factor::Patches), "patches");
    EXPECT_EQ(FactorName(Factor::Width), "width");
    EXPECT_EQ(FactorName(Factor::Ration), "ration");
}

// A text for one of the two parsers, with the index it must give or the message it must be refused
// with.
struct ChoiceRow {
    std::string name;
    std::function<std::int32_t(const std::string&)> parse;
    std::string text;
    std::int32_t index; // -1: refused
    // Looked for only in refused rows; accepted ones leave it empty.
    std::string message;
};

class IndexOrName : public ::testing::TestWithParam<ChoiceRow> {};

// The sign of the row's index picks the branch. 0 is a valid index, so only negative values can
// mean refused.
TEST_P(IndexOrName, AcceptsIndexesInRangeAndNamesOnly)
{
    const ChoiceRow& row = GetParam();
    if (row.index >= 0) {
        EXPECT_EQ(row.parse(row.text), row.index);
        return;
    }
    try {
        row.parse(row.text);
        FAIL() << "'" << row.text << "' was accepted";
    } catch (const InputError& error) {
        EXPECT_THAT(error.what(), HasSubstr(row.message));
    }
}

// Text that is wholly a number is judged by its range, so "-1" and "15" are reported as out of
// range. Anything else is taken for a name, so "3x" and the empty text are unknown names and not
// bad indexes. 14 and 15 stand on either side of the limit for landscapes, as 15 names have the
// indexes 0 to 14; for moves 8 is the first index refused.
INSTANTIATE_TEST_SUITE_P(
    Choices, IndexOrName,
    ::testing::Values(
        ChoiceRow{"LandscapeByName", ParseLandscape, "noisy-sine", 5, ""},
        ChoiceRow{"LandscapeByIndex", ParseLandscape, "14", 14, ""},
        ChoiceRow{"LandscapeIndexTooHigh", ParseLandscape, "15", -1,
                  "landscape index 15 is out of range (0-14)"},
        ChoiceRow{"LandscapeIndexNegative", ParseLandscape, "-1", -1, "out of range (0-14)"},
        ChoiceRow{"LandscapeUnknown", ParseLandscape, "hill", -1,
                  "unknown landscape 'hill'; choose an index 0-14 or one of: zero, random, "
                  "uniform, incline, sine, noisy-sine, inverted-sine, cone, funnel, patches, "
                  "uniformly-one, fall, winter, spring, summer"},
        ChoiceRow{"LandscapeEmpty", ParseLandscape, "", -1, "unknown landscape ''"},
        ChoiceRow{"LandscapeIndexWithTail", ParseLandscape, "3x", -1, "unknown landscape '3x'"},
        ChoiceRow{"MoveByName", ParseMove, "daily-in-out-max", 7, ""},
        ChoiceRow{"MoveByIndex", ParseMove, "0", 0, ""},
        ChoiceRow{"MoveIndexTooHigh", ParseMove, "8", -1,
                  "move rule index 8 is out of range (0-7)"},
        ChoiceRow{"MoveUnknown", ParseMove, "fly", -1,
                  "unknown move rule 'fly'; choose an index 0-7 or one of: maximum-food, "
                  "stay-put, random, converge, diverge, in-and-maximum, out-and-maximum, "
                  "daily-in-out-max"}),
    test::RowName());

} // namespace
} // namespace morvale
