// The main window's layout table checked row by row against the window as designed: every
// control's kind, parent, position, size, caption (odd spellings such as "Effiency" included),
// font, background colour and read-only flag, the legend digits, and every item text of the
// landscape and move lists. The expected rows are written out here independently of the table
// they check, so a slip in either shows as a mismatch.
#include "form/Layout.hpp"
#include "display/GridDisplay.hpp"
#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace morvale {
namespace {

namespace c = colours;
using K = ControlKind;

// The fonts a control may carry: the default control font (Comic Sans MS 8 pt, black), the
// form's font (MS Sans Serif 8 pt, yellow), and the variants the window names.
struct F {
    // Family, point size and colour, in that order; the row test compares the three one by one, so
    // two names with equal values here are interchangeable to it.
    static constexpr FontSpec Control{"Comic Sans MS", 8, c::Black};
    // Which font a control carries cannot be told from its parent: ButtonPlotAgents and
    // ButtonPlotResource sit directly on the window with Control, while ButtonClear beside them
    // has this one. Each row therefore has to name its font outright.
    static constexpr FontSpec Form{"MS Sans Serif", 8, c::Yellow};
    // The form's family in black, used by some of the edits; others, such as EditMaxGlobalFood,
    // carry Control. EditMaxGlobalFood and EditMinGlobalFood stand side by side with different
    // fonts, so neighbouring rows must not be evened out.
    static constexpr FontSpec BlackForm{"MS Sans Serif", 8, c::Black};
    static constexpr FontSpec Big{"Comic Sans MS", 14, c::Black};
    static constexpr FontSpec Medium{"Comic Sans MS", 10, c::Black};
    static constexpr FontSpec YellowComic{"Comic Sans MS", 8, c::Yellow};
    // The legend's digits 0 to 3 are expected in white and 4 to 9 in black; the switch falls
    // between Panel3 and Panel4.
    static constexpr FontSpec LegendWhite{"MS Sans Serif", 8, c::White};
    // Equal in value to BlackForm. The separate name only marks the legend rows, and a row that
    // used the other name would pass just the same.
    static constexpr FontSpec LegendBlack{"MS Sans Serif", 8, c::Black};
};

// The background expected behind a legend digit is taken from the display's own ramp and not
// spelled out as a colour. The legend rows thus check that the legend agrees with the ramp, and a
// changed ramp colour changes what they expect. The result is dereferenced unchecked, so the digit
// must be one for which the ramp has a colour; the table passes 0 to 9.
constexpr Rgb Ramp(std::int32_t digit)
{
    return *RampColour(digit);
}

// One row of the design. The members are filled by position in the table below, so a member added
// or moved here means changing every row; left, top, width and height are all int, and swapping
// two of them would still compile.
struct ExpectedControl {
    // The key by which a row finds its control, and also the last part of the name of the row's
    // test. It must be unique in the table and made of letters and digits only.
    std::string_view name;
    ControlKind kind;
    // Name of the row that contains this one, or empty for a control placed directly on the
    // window.
    std::string_view parent;
    // Left and top count from the parent's corner, not the window's. ButtonStart at 8, 8 lies in
    // PanelStart at 8, 8, which lies in PanelControls at 440, 12, so its place in the window is
    // 440 + 8 + 8 = 456 across and 12 + 8 + 8 = 28 down.
    int left;
    int top;
    int width;
    int height;
    // For edits and combo boxes this is the text in the box. Blanks count: EditDelay expects " 0"
    // with a leading blank, EditIncrement expects "9" without one.
    std::string_view caption;
    FontSpec font;
    // An empty value is itself an expectation: the row then matches only a control that names no
    // background, and a control with any colour of its own fails.
    std::optional<Rgb> background;
    // Not implied by the salmon background: EditDays is salmon like the result fields around it,
    // yet is expected to be writable.
    bool readOnly;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing row would be shown as a dump of its bytes instead of the
// control's name.
void PrintTo(const ExpectedControl& row, std::ostream* out)
{
    *out << row.name;
}

// clang-format off
const ExpectedControl ExpectedControls[] = {
    {"Domain", K::Label, "", 40, 424, 341, 15, "DOMAIN: 20x20 = 400 Square Miles (400x400 = 160,000 units).", F::YellowComic, std::nullopt, false},
    {"Unit", K::Label, "", 40, 440, 354, 13, "UNIT: 264x264 = 68,696 Square Feet = 0.0025 Square Miles = 1.56 Acres.", F::Form, std::nullopt, false}, // the form's colour: its parent's
    {"Panel10", K::Panel, "", 32, 464, 385, 28, "", F::Control, c::Teal, false},
    {"ColorRamp", K::Label, "Panel10", 184, 8, 184, 13, "Last Digit of Food Abundance per Unit.", F::Form, std::nullopt, false},
    {"PanelControls", K::Panel, "", 440, 12, 409, 225, "", F::Control, c::Tan, false},
    {"PanelStart", K::Panel, "PanelControls", 8, 8, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonStart", K::Button, "PanelStart", 8, 8, 55, 25, "Start", F::Control, std::nullopt, false},
    {"PanelPause", K::Panel, "PanelControls", 88, 8, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonPause", K::Button, "PanelPause", 8, 8, 55, 25, "Pause", F::Control, std::nullopt, false},
    {"PanelStep", K::Panel, "PanelControls", 168, 8, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonStep", K::Button, "PanelStep", 8, 8, 55, 25, "Step", F::Control, std::nullopt, false},
    {"PanelResume", K::Panel, "PanelControls", 248, 8, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonResume", K::Button, "PanelResume", 8, 8, 55, 25, "Resume", F::Control, std::nullopt, false},
    {"PanelStop", K::Panel, "PanelControls", 328, 8, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonStop", K::Button, "PanelStop", 8, 8, 55, 25, "Stop", F::Control, std::nullopt, false},
    {"PanelDelay", K::Panel, "PanelControls", 8, 56, 249, 65, "", F::Control, c::Beige, false},
    {"TrackBarDelay", K::TrackBar, "PanelDelay", 0, 8, 184, 33, "", F::Control, std::nullopt, false},
    {"EditDelay", K::Edit, "PanelDelay", 192, 8, 41, 23, " 0", F::Control, c::Tan, false},
    {"LabelDelay", K::Label, "PanelDelay", 64, 44, 107, 15, "Delay in milliseconds", F::Control, std::nullopt, false},
    {"PanelFindAgents", K::Panel, "PanelControls", 271, 56, 90, 41, "", F::Control, c::Silver, false},
    {"ButtonFindAgents", K::Button, "PanelFindAgents", 7, 8, 75, 25, "Find Agents", F::Control, std::nullopt, false},
    {"LabelControl", K::Label, "PanelControls", 264, 104, 99, 26, "Single Runs", F::Big, std::nullopt, false},
    {"LabelMaxGlobalFood", K::Label, "PanelControls", 176, 128, 73, 15, "Max Food Min", F::Control, std::nullopt, false},
    {"EditMaxGlobalFood", K::Edit, "PanelControls", 176, 144, 33, 23, "", F::Control, c::Salmon, true},
    {"EditMinGlobalFood", K::Edit, "PanelControls", 223, 144, 34, 21, "", F::BlackForm, c::Salmon, true},
    {"LabelInitialFood", K::Label, "PanelControls", 16, 144, 60, 15, "Initial Food", F::Control, std::nullopt, false},
    {"EditBeginFood", K::Edit, "PanelControls", 88, 136, 65, 21, "", F::BlackForm, c::Salmon, true},
    {"LabelFinalFood", K::Label, "PanelControls", 16, 168, 52, 15, "Final Food", F::Control, std::nullopt, false},
    {"EditPresentFood", K::Edit, "PanelControls", 88, 160, 65, 21, "", F::BlackForm, c::Salmon, true},
    {"LabelEfficiency", K::Label, "PanelControls", 24, 192, 47, 15, "Effiency", F::Control, std::nullopt, false},
    {"EditEfficiency", K::Edit, "PanelControls", 88, 184, 65, 21, "", F::BlackForm, c::Salmon, true},
    {"LabelAgeAtDeath", K::Label, "PanelControls", 176, 176, 107, 15, "(mean) Survival (std)", F::Control, std::nullopt, false},
    {"EditMean", K::Edit, "PanelControls", 176, 192, 49, 23, "", F::Control, c::Salmon, true},
    {"EditStdDev", K::Edit, "PanelControls", 232, 192, 49, 23, "", F::Control, c::Salmon, true},
    {"LabelDays", K::Label, "PanelControls", 296, 152, 25, 15, "Days", F::Control, c::Tan, false},
    {"EditDays", K::Edit, "PanelControls", 336, 152, 41, 23, "", F::Control, c::Salmon, false},
    {"LabelIterations", K::Label, "PanelControls", 288, 192, 52, 15, "Iterations", F::Control, std::nullopt, false},
    {"EditIterations", K::Edit, "PanelControls", 344, 192, 49, 21, "", F::BlackForm, c::Salmon, true},
    {"ButtonFall", K::Button, "", 440, 248, 60, 25, "Fall", F::Form, std::nullopt, false},
    {"ButtonWinter", K::Button, "", 512, 248, 60, 25, "Winter", F::Form, std::nullopt, false},
    {"ButtonSummer", K::Button, "", 584, 248, 60, 25, "Summer", F::Form, std::nullopt, false},
    {"ButtonSpring", K::Button, "", 656, 248, 60, 25, "Spring", F::Form, std::nullopt, false},
    {"ButtonBMPtoArray", K::Button, "", 760, 248, 84, 25, "BMP to Array", F::Form, std::nullopt, false},
    {"PanelResource", K::Panel, "", 440, 280, 145, 73, "", F::Control, c::Tan, false},
    {"LabelComboBoxResource", K::Label, "PanelResource", 15, 8, 98, 18, "Select Resource", F::Medium, std::nullopt, false},
    {"ComboBoxResource", K::ComboBox, "PanelResource", 8, 32, 129, 26, " Select Resource", F::Medium, c::Beige, false},
    {"PanelMove", K::Panel, "", 592, 280, 145, 73, "", F::Control, c::Tan, false},
    {"LabelComboBoxMove", K::Label, "PanelMove", 16, 8, 74, 18, "Select Move", F::Medium, std::nullopt, false},
    {"ComboBoxMove", K::ComboBox, "PanelMove", 8, 32, 129, 26, " Select Move", F::Medium, c::Beige, false},
    {"PanelFile", K::Panel, "", 744, 280, 105, 73, "", F::Control, c::Salmon, false},
    {"ButtonSaveResourceGrid", K::Button, "PanelFile", 8, 8, 89, 25, "Save Resource", F::Control, std::nullopt, false},
    {"ButtonSaveStatsGrid", K::Button, "PanelFile", 8, 40, 89, 25, "Save Statistics", F::Control, std::nullopt, false},
    {"PanelPatches", K::Panel, "", 440, 376, 137, 113, "", F::Control, c::Tan, false},
    {"LabelPatches", K::Label, "PanelPatches", 16, 8, 67, 26, "Patches", F::Big, std::nullopt, false},
    {"LabelNumber", K::Label, "PanelPatches", 16, 32, 40, 15, "Number", F::Control, std::nullopt, false},
    {"EditPatches", K::Edit, "PanelPatches", 88, 32, 35, 23, " 1", F::Control, c::Beige, false},
    {"LabelWidth", K::Label, "PanelPatches", 16, 56, 32, 15, "Width", F::Control, std::nullopt, false},
    {"EditWidth", K::Edit, "PanelPatches", 88, 56, 35, 23, " 15", F::Control, c::Beige, false},
    {"LabelBadIndices", K::Label, "PanelPatches", 16, 80, 61, 15, "Bad Indices", F::Control, std::nullopt, false},
    {"EditBadIndices", K::Edit, "PanelPatches", 88, 80, 35, 23, "", F::Control, c::Salmon, true},
    {"PanelRun", K::Panel, "", 632, 360, 209, 137, "", F::Control, c::Tan, false},
    {"LabelMultipleRuns", K::Label, "PanelRun", 88, 0, 116, 26, "Multiple Runs", F::Big, std::nullopt, false},
    {"PanelMultipleRunsStart", K::Panel, "PanelRun", 8, 24, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonMultipleRunsStart", K::Button, "PanelMultipleRunsStart", 8, 8, 55, 25, "Start", F::Control, std::nullopt, false},
    {"PanelMultipleRunsStop", K::Panel, "PanelRun", 88, 24, 70, 40, "", F::Control, c::Beige, false},
    {"ButtonMultipleRunsStop", K::Button, "PanelMultipleRunsStop", 8, 8, 55, 25, "Stop", F::Control, std::nullopt, false},
    {"LabelIncrement", K::Label, "PanelRun", 8, 74, 68, 15, "Increment on", F::Control, std::nullopt, false},
    {"EditIncrement", K::Edit, "PanelRun", 80, 72, 33, 23, "9", F::Control, c::Beige, false},
    {"LabelOccurrences", K::Label, "PanelRun", 120, 74, 66, 15, "occurrences.", F::Control, std::nullopt, false},
    {"LabelRuns", K::Label, "PanelRun", 8, 104, 24, 15, "Runs", F::Control, std::nullopt, false},
    {"EditRuns", K::Edit, "PanelRun", 40, 104, 45, 23, "", F::Control, c::Salmon, true},
    {"LabelSecondsElapsed", K::Label, "PanelRun", 104, 104, 43, 15, "Seconds", F::Control, std::nullopt, false},
    {"EditSecondsElapsed", K::Edit, "PanelRun", 152, 104, 45, 23, "", F::Control, c::Salmon, true},
    {"PanelRation", K::Panel, "", 16, 520, 305, 45, "", F::Control, c::Tan, false},
    {"EditRation", K::Edit, "PanelRation", 8, 8, 33, 21, "", F::BlackForm, c::Beige, false},
    {"LabelRation", K::Label, "PanelRation", 48, 8, 33, 15, "Ration", F::Control, std::nullopt, false},
    {"TrackBarRation", K::TrackBar, "PanelRation", 80, 8, 225, 33, "", F::Control, std::nullopt, false},
    {"PanelPopulation", K::Panel, "", 344, 520, 305, 45, "", F::Control, c::Tan, false},
    {"EditInitialPopulation", K::Edit, "PanelPopulation", 8, 8, 33, 21, "", F::BlackForm, c::Beige, false},
    {"LabelPopulation", K::Label, "PanelPopulation", 48, 8, 53, 15, "Population", F::Control, std::nullopt, false},
    {"TrackBarInitialPopulation", K::TrackBar, "PanelPopulation", 104, 8, 201, 33, "", F::Control, std::nullopt, false},
    {"ButtonPlotAgents", K::Button, "", 672, 504, 75, 25, "Plot Agents", F::Control, std::nullopt, false},
    {"ButtonPlotResource", K::Button, "", 672, 536, 75, 25, "Plot Resource", F::Control, std::nullopt, false},
    {"ButtonClear", K::Button, "", 752, 536, 81, 25, "Clear Screen", F::Form, std::nullopt, false},
    {"Panel0", K::Panel, "Panel10", 7, 6, 16, 16, "0", F::LegendWhite, Ramp(0), false},
    {"Panel1", K::Panel, "Panel10", 23, 6, 16, 16, "1", F::LegendWhite, Ramp(1), false},
    {"Panel2", K::Panel, "Panel10", 39, 6, 16, 16, "2", F::LegendWhite, Ramp(2), false},
    {"Panel3", K::Panel, "Panel10", 55, 6, 16, 16, "3", F::LegendWhite, Ramp(3), false},
    {"Panel4", K::Panel, "Panel10", 71, 6, 16, 16, "4", F::LegendBlack, Ramp(4), false},
    {"Panel5", K::Panel, "Panel10", 87, 6, 16, 16, "5", F::LegendBlack, Ramp(5), false},
    {"Panel6", K::Panel, "Panel10", 103, 6, 16, 16, "6", F::LegendBlack, Ramp(6), false},
    {"Panel7", K::Panel, "Panel10", 119, 6, 16, 16, "7", F::LegendBlack, Ramp(7), false},
    {"Panel8", K::Panel, "Panel10", 135, 6, 16, 16, "8", F::LegendBlack, Ramp(8), false},
    {"Panel9", K::Panel, "Panel10", 151, 6, 16, 16, "9", F::LegendBlack, Ramp(9), false},
};
// clang-format on

const ControlSpec* FindControl(std::string_view name)
{
    // A linear search that stops at the first match, so a second control of the same name goes
    // unnoticed here; the test of the whole set of names catches it. The returned pointer is used
    // after the loop, which requires that the layout's rows outlive this call.
    for (const ControlSpec& control : FormLayout()) {
        if (control.name == name) {
            return &control;
        }
    }
    return nullptr;
}

// Needs no state of its own; the fixture only carries the row, so that each control becomes a
// separate test and one wrong control does not hide the others.
class LayoutRow : public ::testing::TestWithParam<ExpectedControl> {};

TEST_P(LayoutRow, MatchesTheWindowAsDesigned)
{
    const ExpectedControl& expected = GetParam();
    const ControlSpec* control = FindControl(expected.name);
    // Has to be an ASSERT: it leaves the test when the name was not found, before the lines below
    // dereference the null pointer. From there on EXPECT is used, so a single run reports every
    // differing property of the control.
    ASSERT_NE(control, nullptr) << expected.name << " is missing";
    EXPECT_EQ(control->kind, expected.kind);
    EXPECT_EQ(control->parent, expected.parent);
    EXPECT_EQ(control->left, expected.left);
    EXPECT_EQ(control->top, expected.top);
    EXPECT_EQ(control->width, expected.width);
    EXPECT_EQ(control->height, expected.height);
    EXPECT_EQ(control->caption, expected.caption);
    EXPECT_EQ(control->font.family, expected.font.family);
    EXPECT_EQ(control->font.pointSize, expected.font.pointSize);
    // EXPECT_TRUE asks only for an equality operator and does not print the two colours, so the
    // added text is what tells this failure from the background's.
    EXPECT_TRUE(control->font.colour == expected.font.colour) << "font colour";
    EXPECT_TRUE(control->background == expected.background) << "background colour";
    EXPECT_EQ(control->readOnly, expected.readOnly);
}

INSTANTIATE_TEST_SUITE_P(Controls, LayoutRow, ::testing::ValuesIn(ExpectedControls),
                         [](const ::testing::TestParamInfo<ExpectedControl>& row) {
                             // GoogleTest requires these names to be unique and stops the program
                             // on a duplicate, so a control listed twice in the expected table
                             // shows up before any test runs. The conversion is written out
                             // because a string_view does not turn into a string implicitly.
                             return std::string(row.param.name);
                         });

// The row tests look up only the names they expect, so they cannot see an additional control. This
// test compares the names in the other direction as well.
TEST(Layout, HoldsNoControlBeyondTheDesignAndEachOnce)
{
    std::set<std::string_view> expected;
    for (const ExpectedControl& row : ExpectedControls) {
        expected.insert(row.name);
    }
    // A multiset keeps repeated names, which a set would silently merge, so its size is the true
    // number of controls in the layout.
    std::multiset<std::string_view> actual;
    for (const ControlSpec& control : FormLayout()) {
        actual.insert(control.name);
    }
    // Both checks are needed. With "Unit" present twice and nothing missing, the name sets are
    // equal and only the sizes differ; with "Unit" twice and "Domain" missing, the sizes agree and
    // only the sets differ.
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(std::set<std::string_view>(actual.begin(), actual.end()) == expected);
}

// Position matters as much as text, since the lists are compared index by index. " Patches" is
// item 9, the number by which the hostile input tests select that landscape, so inserting an item
// before it would break them too.
TEST(Layout, ListItemsAreTheDesignedTextsWithTheirLeadingBlanks)
{
    // The first ten texts begin with a blank and the last five do not. The seasons run Fall,
    // Winter, Spring, Summer here, whereas the buttons in the window run Fall, Winter, Summer,
    // Spring from left to right.
    const std::string_view landscapes[] = {" Zero",   " Random",     " Uniform",       " Incline",
                                           " Sine",   " Noisy Sine", " Inverted Sine", " Cone",
                                           " Funnel", " Patches",    "Uniformly One",  "Fall",
                                           "Winter",  "Spring",      "Summer"};
    const std::string_view moves[] = {" Maximum Food",  " Stay Put",          " Random",
                                      " Converge",      " Diverge",           " In & Maximum",
                                      " Out & Maximum", " Daily In & Out Max"};
    // Both lengths are asserted before either loop, because the loops run to the length of the
    // expected list and would index past the end of a shorter table. A longer table fails here as
    // well, where the loops alone would miss its extra items.
    ASSERT_EQ(ResourceGenerators.size(), std::size(landscapes));
    ASSERT_EQ(MoveRules.size(), std::size(moves));
    for (std::size_t i = 0; i < std::size(landscapes); ++i) {
        // The index in the message tells which item differs. A single dropped item followed by a
        // new one at the end keeps the length right but shows up as a run of mismatches from the
        // gap onwards.
        EXPECT_EQ(ResourceGenerators[i].itemText, landscapes[i]) << "landscape " << i;
    }
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        EXPECT_EQ(MoveRules[i].itemText, moves[i]) << "move " << i;
    }
}

} // namespace
} // namespace morvale
