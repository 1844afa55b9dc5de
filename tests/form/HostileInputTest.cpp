// Hostile text in every field that the program parses, typed through the form's real input
// methods: each text is either taken as a 32-bit decimal, ignored where an empty field is
// ignored, or reported with the conversion error carrying the text as typed; and whatever
// happens, the settings stay within their ranges and a run started or running afterwards
// goes on. Which texts are numbers is decided here by a parser of the test's own.
#include "support/HeadlessForm.hpp"
#include "support/NamedRows.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/Patches.hpp"
#include "landscapes/ResourceGenerators.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace morvale {
namespace {

namespace c = colours;
using test::PrintTo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The value a field takes from `text`: blanks, at most one sign, then decimal digits whose
// value fits 32 bits; nothing for any other text. The range is checked on the digits as text,
// so that the check does not share the arithmetic of the program's parser.
std::optional<std::int32_t> IntegerIn(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    const bool negative = text.front() == '-';
    if (text.front() == '-' || text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto isDigit = [](char digit) { return digit >= '0' && digit <= '9'; };
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    const std::size_t significant = text.find_first_not_of('0');
    const std::string_view digits =
        significant == std::string_view::npos ? std::string_view("0") : text.substr(significant);
    const std::string_view largest = negative ? "2147483648" : "2147483647";
    if (digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest)) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char digit : digits) {
        magnitude = magnitude * 10 + (digit - '0');
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string ConversionMessage(const std::string& text)
{
    return "'" + text + "' is not a valid integer value";
}

// ---- The two tables: the fields and the texts typed into them ----

enum class Field { Delay, Ration, Population, Increment, Patches, Width };

struct FieldRow {
    std::string name;
    Field field;
    EditId edit;
};

// The fields whose change handler parses the text as it is typed.
const std::vector<FieldRow> HandlerFields{
    {"Delay", Field::Delay, EditId::Delay},
    {"Ration", Field::Ration, EditId::Ration},
    {"Population", Field::Population, EditId::InitialPopulation},
    {"Increment", Field::Increment, EditId::Increment},
};

// The fields read only when a run on the patches landscape starts.
const std::vector<FieldRow> PatchFields{
    {"Patches", Field::Patches, EditId::Patches},
    {"Width", Field::Width, EditId::Width},
};

struct TextRow {
    std::string name;
    std::string text;
};

const std::vector<TextRow> HostileTexts{
    {"Empty", ""},
    {"Blanks", "   "},
    {"LoneMinus", "-"},
    {"LonePlus", "+"},
    {"LargestInt", "2147483647"},
    {"SmallestInt", "-2147483648"},
    {"JustAboveLargest", "2147483648"},
    {"JustBelowSmallest", "-2147483649"},
    {"Exponent", "1e3"},
    {"Hexadecimal", "0x10"},
    {"TrailingLetters", "12abc"},
    {"TrailingBlank", "12 "},
    {"BlankAfterSign", "- 5"},
    {"TwoSigns", "--5"},
    {"TabBeforeDigit", "\t5"},
    {"ArabicIndicDigits", "\xD9\xA1\xD9\xA2"}, // U+0661 U+0662 in UTF-8
    {"FullwidthDigit", "\xEF\xBC\x95"},        // U+FF15 in UTF-8
    {"TenThousandDigits", std::string(10000, '9')},
    {"TenThousandCharactersOfSeven", std::string(9999, '0') + "7"},
    {"Zero", "0"},
    {"MinusZero", "-0"},
    {"Seven", "7"},
    {"BlanksAndPlusTwelve", "  +12"},
    {"MinusFive", "-5"},
    {"Fifty", "50"},
};

using HostileCase = std::tuple<FieldRow, TextRow>;

std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info)
{
    return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

// ---- The fixture ----

// What the parsed settings were just before the text was typed.
struct Before {
    std::int32_t delayBar;
    std::int32_t rationBar;
    std::int32_t populationBar;
    std::int32_t ration;
    std::int32_t population;
    std::int32_t increment;
    friend bool operator==(const Before&, const Before&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Before& before)
    {
        return out << "bars delay " << before.delayBar << " ration " << before.rationBar
                   << " population " << before.populationBar << "; ration " << before.ration
                   << " population " << before.population << " increment " << before.increment;
    }
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase>, public HeadlessForm {
protected:
    const FieldRow& FieldOf() const { return std::get<0>(GetParam()); }
    const std::string& Text() const { return std::get<1>(GetParam()).text; }
    std::optional<std::int32_t> Value() const { return IntegerIn(Text()); }
    // Empty text in the ration and population fields waits for a number.
    bool Ignored() const
    {
        return Text().empty() &&
               (FieldOf().field == Field::Ration || FieldOf().field == Field::Population);
    }

    Before Snapshot() const
    {
        return Before{form.TrackBarPosition(TrackBarId::Delay),
                      form.TrackBarPosition(TrackBarId::Ration),
                      form.TrackBarPosition(TrackBarId::InitialPopulation),
                      world->Ration,
                      world->Population,
                      world->Increment};
    }

    // Whatever was typed, every setting that indexes a table or sizes a loop is in its range.
    void ExpectConsistent() const
    {
        EXPECT_GE(world->Population, 1);
        EXPECT_LE(world->Population, MaxAgents);
        EXPECT_GE(world->ResourceChoice, 0);
        EXPECT_LT(world->ResourceChoice, static_cast<std::int32_t>(ResourceGeneratorCount));
        EXPECT_GE(world->MoveChoice, 0);
        EXPECT_LT(world->MoveChoice, static_cast<std::int32_t>(MoveRuleCount));
        const struct {
            TrackBarId bar;
            std::int32_t maximum;
        } bars[] = {{TrackBarId::Delay, 30},
                    {TrackBarId::Ration, 30},
                    {TrackBarId::InitialPopulation, MaxAgents}};
        for (const auto& bar : bars) {
            const std::int32_t position = form.TrackBarPosition(bar.bar);
            EXPECT_GE(position, 0) << "bar " << static_cast<int>(bar.bar);
            EXPECT_LE(position, bar.maximum) << "bar " << static_cast<int>(bar.bar);
        }
    }

    // The field's change handler has run on the typed text; `errorsBefore` errors were shown
    // before it.
    void ExpectHandled(const Before& before, std::size_t errorsBefore) const
    {
        const FieldRow& row = FieldOf();
        const std::string shown = form.EditText(row.edit);
        const std::vector<std::string> errors(
            host.Errors().begin() + static_cast<std::ptrdiff_t>(errorsBefore), host.Errors().end());
        if (Ignored()) {
            EXPECT_THAT(errors, IsEmpty());
            EXPECT_EQ(Snapshot(), before);
            return;
        }
        const std::optional<std::int32_t> value = Value();
        if (!value) {
            EXPECT_THAT(errors, ElementsAre(ConversionMessage(Text())));
            EXPECT_EQ(shown, Text());
            EXPECT_EQ(Snapshot(), before);
            if (row.field == Field::Delay) {
                EXPECT_EQ(world->Paused, 1);
            }
            return;
        }
        EXPECT_THAT(errors, IsEmpty());
        switch (row.field) {
        case Field::Delay:
            ExpectPairTakes(TrackBarId::Delay, before.delayBar, *value);
            EXPECT_EQ(form.EditControl(EditId::Delay).Colour(),
                      form.TrackBarPosition(TrackBarId::Delay) == 0 ? c::Lime : c::Fuchsia);
            EXPECT_EQ(world->Paused, 1);
            break;
        case Field::Ration:
            ExpectPairTakes(TrackBarId::Ration, before.rationBar, *value);
            EXPECT_EQ(world->Ration, IntegerIn(shown));
            break;
        case Field::Population: {
            const std::int32_t limited = std::clamp(*value, 1, MaxAgents);
            EXPECT_EQ(world->Population, limited);
            EXPECT_EQ(form.TrackBarPosition(TrackBarId::InitialPopulation), limited);
            // The text as typed stays only when it was taken unchanged and moved no bar.
            const bool keptAsTyped = limited == *value && limited == before.populationBar;
            EXPECT_EQ(shown, keptAsTyped ? Text() : std::to_string(limited));
            break;
        }
        case Field::Increment:
            EXPECT_EQ(world->Increment, *value);
            EXPECT_EQ(shown, Text());
            break;
        case Field::Patches:
        case Field::Width:
            ADD_FAILURE() << "no handler parses " << row.name;
            break;
        }
    }

    // A bar and its field: the bar takes the value within its range; if that moved the bar,
    // the field shows the bar's position, otherwise the text as typed.
    void ExpectPairTakes(TrackBarId bar, std::int32_t barBefore, std::int32_t value) const
    {
        const std::int32_t position = std::clamp(value, 0, 30);
        EXPECT_EQ(form.TrackBarPosition(bar), position);
        EXPECT_EQ(form.EditText(FieldOf().edit),
                  position != barBefore ? std::to_string(position) : Text());
    }

    // A run started from the window, stopped at its second iteration if it lasts that long.
    void StartAShortRun()
    {
        AtIteration(2, [this] { form.Click(ButtonId::Stop); });
        form.Click(ButtonId::Start);
    }

    // The run ended through its report, not through an error.
    void ExpectRunReported() const
    {
        ASSERT_FALSE(host.Sounds().empty());
        EXPECT_EQ(host.Sounds().back(), std::string(sounds::Asterisk));
        EXPECT_GE(world->Iterations, 1);
        EXPECT_EQ(form.EditText(EditId::Iterations), std::to_string(world->Iterations));
    }

    void ExpectPatchRun() const;
};

// The patch count and width are parsed in that order when the run sets up its landscape.
void HostileInputTest::ExpectPatchRun() const
{
    const bool count = FieldOf().field == Field::Patches;
    const std::optional<std::int32_t> value = Value();
    if (!value) {
        EXPECT_THAT(host.Errors(), ElementsAre(ConversionMessage(Text())));
        EXPECT_EQ(world->Iterations, 0);
        EXPECT_EQ(form.EditText(EditId::BadIndices), "");
        return;
    }
    if (count && *value == 0) {
        EXPECT_THAT(host.Errors(), ElementsAre("Division by zero"));
        EXPECT_EQ(world->Iterations, 0);
        EXPECT_EQ(form.EditText(EditId::BadIndices), "");
        return;
    }
    EXPECT_THAT(host.Errors(), IsEmpty());
    ExpectRunReported();
    const std::int64_t patches = count ? *value : 1;
    const std::int64_t share = patches > 0 ? PatchFoodTotal / patches : 0;
    EXPECT_EQ(form.EditText(EditId::BeginFood), std::to_string(patches > 0 ? patches * share : 0));
    if (patches < 0) {
        EXPECT_EQ(form.EditText(EditId::BadIndices), "") << "a negative count makes no patch";
        return;
    }
    const std::optional<std::int32_t> bad = IntegerIn(form.EditText(EditId::BadIndices));
    ASSERT_TRUE(bad.has_value()) << form.EditText(EditId::BadIndices);
    EXPECT_GE(*bad, 0);
    EXPECT_LE(*bad, 2 * share);
    // With the initial width of 15, or a width of a few dozen cells, nothing falls 400 cells
    // off; with a spread of millions of cells nearly every coordinate is replaced.
    const std::int64_t width = count ? 15 : *value;
    const std::int64_t spread = width < 0 ? -width : width;
    if (spread <= 50) {
        EXPECT_EQ(*bad, 0);
    } else if (spread >= 1000000) {
        EXPECT_GT(*bad, share);
    }
}

// ---- Typed into the idle window, then a run ----

TEST_P(HostileInputTest, TypedIntoTheIdleWindowThenARunGoesOn)
{
    const FieldRow& row = FieldOf();
    const bool patchField = row.field == Field::Patches || row.field == Field::Width;
    if (patchField) {
        // A high ration starves the agents off the patch at once; Stop ends the others.
        form.TypeText(EditId::Ration, "30");
        form.SelectItem(ComboBoxId::Resource, 9);
        ASSERT_EQ(world->ResourceChoice, 9);
    }
    const Before before = Snapshot();

    form.TypeText(row.edit, Text());

    if (patchField) {
        EXPECT_THAT(host.Errors(), IsEmpty());
        EXPECT_EQ(Snapshot(), before);
    } else {
        ExpectHandled(before, 0);
    }
    ExpectConsistent();

    const std::size_t errorsBeforeRun = host.Errors().size();
    StartAShortRun();

    if (patchField) {
        ExpectPatchRun();
    } else if (row.field == Field::Delay && !Value()) {
        // The run reads the delay in its first iteration and ends there with the same error.
        ASSERT_EQ(host.Errors().size(), errorsBeforeRun + 1);
        EXPECT_EQ(host.Errors().back(), ConversionMessage(Text()));
        EXPECT_EQ(world->Iterations, 1);
    } else {
        EXPECT_EQ(host.Errors().size(), errorsBeforeRun);
        ExpectRunReported();
    }
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Handlers, HostileInputTest,
                         ::testing::Combine(::testing::ValuesIn(HandlerFields),
                                            ::testing::ValuesIn(HostileTexts)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Patches, HostileInputTest,
                         ::testing::Combine(::testing::ValuesIn(PatchFields),
                                            ::testing::ValuesIn(HostileTexts)),
                         CaseName);

// ---- Typed while a run is paused, the bars at the top of their ranges ----

class HostileInputDuringARunTest : public HostileInputTest {
protected:
    // Bar positions from which a typed value can go beyond the range and still be taken.
    void DragBarsToTheTop()
    {
        form.DragTrackBar(TrackBarId::Delay, 30);
        form.DragTrackBar(TrackBarId::Ration, 30);
        form.DragTrackBar(TrackBarId::InitialPopulation, MaxAgents);
    }
    // Back to what the run started with: no delay, ration 0, 10 agents. A rejected text left
    // its bar at the top, so the bar moves and its handler writes a number over that text.
    void RestoreTheRunsSettings()
    {
        form.DragTrackBar(TrackBarId::Delay, 0);
        form.DragTrackBar(TrackBarId::Ration, 0);
        form.DragTrackBar(TrackBarId::InitialPopulation, 10);
        form.TypeText(EditId::Increment, "9");
    }
};

TEST_P(HostileInputDuringARunTest, IsHandledInsideTheLoopWhichThenGoesOn)
{
    const FieldRow& row = FieldOf();
    // Ration 0 on the zero landscape: nobody starves, the run lasts until Stop.
    form.TypeText(EditId::Ration, "0");
    bool typed = false;
    AtIteration(3, [this] { form.Click(ButtonId::Pause); });
    PumpsLater(1, [this] { DragBarsToTheTop(); });
    PumpsLater(1, [&] {
        const Before before = Snapshot();
        const std::size_t errorsBefore = host.Errors().size();
        form.TypeText(row.edit, Text());
        ExpectHandled(before, errorsBefore);
        ExpectConsistent();
        typed = true;
    });
    PumpsLater(1, [this] { RestoreTheRunsSettings(); });
    PumpsLater(1, [this] { form.Click(ButtonId::Resume); });
    AtIteration(6, [this] { form.Click(ButtonId::Stop); });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(typed);
    EXPECT_TRUE(ScriptDone());
    const bool rejected = !Value() && !Ignored();
    EXPECT_EQ(host.Errors().size(), rejected ? 1U : 0U);
    EXPECT_EQ(world->Iterations, 6);
    EXPECT_EQ(world->Ration, 0);
    EXPECT_EQ(world->Population, 10);
    ExpectRunReported();
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Handlers, HostileInputDuringARunTest,
                         ::testing::Combine(::testing::ValuesIn(HandlerFields),
                                            ::testing::ValuesIn(HostileTexts)),
                         CaseName);

} // namespace
} // namespace morvale
