/*
 * Holds the main window's controls as one compile-time table and hands out a read-only view of it.
 * A row names its parent by string, and parents stand above their children, so a reader going from
 * top to bottom meets PanelControls before PanelStart, and PanelStart before ButtonStart. A
 * child's left and top are offsets inside its parent: ButtonStart at 8,8 in PanelStart at 8,8 in
 * PanelControls at 440,12 lands at 456,28 on the form. Rows that code must find again carry a
 * number made by the Id overloads; labels, legend squares and plain group panels keep -1.
 */
#include "form/Layout.hpp"

#include <array>

namespace morvale {

namespace {

// Turns a scoped enumerator into the plain int that ControlSpec::id stores, since such enums do
// not convert by themselves. It is constexpr because the table is built at compile time. The cast
// drops the enum's type, so the number means something only beside the row's kind: ButtonId::Pause
// and ComboBoxId::Move are both 1. Nothing checks that the two agree, so an Edit row must take an
// EditId. In the rows, readOnly stands before id and has to be written out even when it is false.
constexpr int Id(EditId id)
{
    return static_cast<int>(id);
}
// The three bars (Delay, Ration, InitialPopulation) each have an edit field whose EditId
// enumerator bears the same name. The change handlers keep bar and field in step through that
// pair, so a new bar of this sort needs both rows.
constexpr int Id(TrackBarId id)
{
    return static_cast<int>(id);
}
// Only panels recoloured or looked up by code need this. In the table they are the frames around a
// single button, and each shares its enumerator name with the button inside: PanelId::Pause frames
// ButtonId::Pause. Group panels such as PanelRun have no enumerator and keep -1.
constexpr int Id(PanelId id)
{
    return static_cast<int>(id);
}
// Every button row has an id, running from Start = 0 to Clear = 17. Rows name the enumerator
// instead of the number, so adding one in the middle of ButtonId renumbers the later rows on the
// next build without edits here.
constexpr int Id(ButtonId id)
{
    return static_cast<int>(id);
}
// Resource is 0 and Move is 1. This numbers the list itself, not the item chosen in it, which is
// read from the control's ItemIndex.
constexpr int Id(ComboBoxId id)
{
    return static_cast<int>(id);
}

using K = ControlKind;
namespace c = colours;

// For the three group headings: Single Runs, Patches and Multiple Runs. Rows give fixed sizes that
// do not follow the font, so labels in this font are 26 high against 15 for those in ControlFont;
// a change of point size here needs those rows changed too.
constexpr FontSpec Big{"Comic Sans MS", 14, c::Black};
// For the resource and move lists and the labels above them, whose rows are 18 high for this size.
constexpr FontSpec Medium{"Comic Sans MS", 10, c::Black};
// For the dark legend squares, digits 0 to 3 on black, gray, purple and blue. The squares touch:
// digit d sits at left 7 + 16 * d inside Panel10, so 3 is at 55 and 9 at 151. A change of a
// square's width must therefore move all those after it.
constexpr FontSpec LegendWhite{"MS Sans Serif", 8, c::White};
// For the light legend squares, digits 4 to 9. Its values equal those of BlackFormFont, but it
// serves the legend alone, so either can change without the other.
constexpr FontSpec LegendBlack{"MS Sans Serif", 8, c::Black};
// Used by the Domain line only; the Unit line below it has the same yellow in FormFont.
constexpr FontSpec YellowComic{"Comic Sans MS", 8, c::Yellow};

// clang-format off
constexpr std::array Controls{
    // Scale labels and colour legend.
    ControlSpec{"Domain", K::Label, "", 40, 424, 341, 15, "DOMAIN: 20x20 = 400 Square Miles (400x400 = 160,000 units).", YellowComic, {}},
    ControlSpec{"Unit", K::Label, "", 40, 440, 354, 13, "UNIT: 264x264 = 68,696 Square Feet = 0.0025 Square Miles = 1.56 Acres.", FormFont, {}},
    ControlSpec{"Panel10", K::Panel, "", 32, 464, 385, 28, "", ControlFont, c::Teal},
    ControlSpec{"Panel0", K::Panel, "Panel10", 7, 6, 16, 16, "0", LegendWhite, c::Black},
    ControlSpec{"Panel1", K::Panel, "Panel10", 23, 6, 16, 16, "1", LegendWhite, c::Gray},
    ControlSpec{"Panel2", K::Panel, "Panel10", 39, 6, 16, 16, "2", LegendWhite, c::Purple},
    ControlSpec{"Panel3", K::Panel, "Panel10", 55, 6, 16, 16, "3", LegendWhite, c::Blue},
    ControlSpec{"Panel4", K::Panel, "Panel10", 71, 6, 16, 16, "4", LegendBlack, c::Aqua},
    ControlSpec{"Panel5", K::Panel, "Panel10", 87, 6, 16, 16, "5", LegendBlack, c::Lime},
    ControlSpec{"Panel6", K::Panel, "Panel10", 103, 6, 16, 16, "6", LegendBlack, c::Yellow},
    ControlSpec{"Panel7", K::Panel, "Panel10", 119, 6, 16, 16, "7", LegendBlack, c::Red},
    ControlSpec{"Panel8", K::Panel, "Panel10", 135, 6, 16, 16, "8", LegendBlack, c::Fuchsia},
    ControlSpec{"Panel9", K::Panel, "Panel10", 151, 6, 16, 16, "9", LegendBlack, c::White},
    ControlSpec{"ColorRamp", K::Label, "Panel10", 184, 8, 184, 13, "Last Digit of Food Abundance per Unit.", FormFont, {}},

    // Single-run group.
    ControlSpec{"PanelControls", K::Panel, "", 440, 12, 409, 225, "", ControlFont, c::Tan},
    ControlSpec{"PanelStart", K::Panel, "PanelControls", 8, 8, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::Start)},
    ControlSpec{"ButtonStart", K::Button, "PanelStart", 8, 8, 55, 25, "Start", ControlFont, {}, false, Id(ButtonId::Start)},
    ControlSpec{"PanelPause", K::Panel, "PanelControls", 88, 8, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::Pause)},
    ControlSpec{"ButtonPause", K::Button, "PanelPause", 8, 8, 55, 25, "Pause", ControlFont, {}, false, Id(ButtonId::Pause)},
    ControlSpec{"PanelStep", K::Panel, "PanelControls", 168, 8, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::Step)},
    ControlSpec{"ButtonStep", K::Button, "PanelStep", 8, 8, 55, 25, "Step", ControlFont, {}, false, Id(ButtonId::Step)},
    ControlSpec{"PanelResume", K::Panel, "PanelControls", 248, 8, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::Resume)},
    ControlSpec{"ButtonResume", K::Button, "PanelResume", 8, 8, 55, 25, "Resume", ControlFont, {}, false, Id(ButtonId::Resume)},
    ControlSpec{"PanelStop", K::Panel, "PanelControls", 328, 8, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::Stop)},
    ControlSpec{"ButtonStop", K::Button, "PanelStop", 8, 8, 55, 25, "Stop", ControlFont, {}, false, Id(ButtonId::Stop)},
    ControlSpec{"PanelDelay", K::Panel, "PanelControls", 8, 56, 249, 65, "", ControlFont, c::Beige},
    ControlSpec{"TrackBarDelay", K::TrackBar, "PanelDelay", 0, 8, 184, 33, "", ControlFont, {}, false, Id(TrackBarId::Delay)},
    ControlSpec{"EditDelay", K::Edit, "PanelDelay", 192, 8, 41, 23, " 0", ControlFont, c::Tan, false, Id(EditId::Delay)},
    ControlSpec{"LabelDelay", K::Label, "PanelDelay", 64, 44, 107, 15, "Delay in milliseconds", ControlFont, {}},
    ControlSpec{"PanelFindAgents", K::Panel, "PanelControls", 271, 56, 90, 41, "", ControlFont, c::Silver, false, Id(PanelId::FindAgents)},
    ControlSpec{"ButtonFindAgents", K::Button, "PanelFindAgents", 7, 8, 75, 25, "Find Agents", ControlFont, {}, false, Id(ButtonId::FindAgents)},
    ControlSpec{"LabelControl", K::Label, "PanelControls", 264, 104, 99, 26, "Single Runs", Big, {}},
    ControlSpec{"LabelMaxGlobalFood", K::Label, "PanelControls", 176, 128, 73, 15, "Max Food Min", ControlFont, {}},
    ControlSpec{"EditMaxGlobalFood", K::Edit, "PanelControls", 176, 144, 33, 23, "", ControlFont, c::Salmon, true, Id(EditId::MaxGlobalFood)},
    ControlSpec{"EditMinGlobalFood", K::Edit, "PanelControls", 223, 144, 34, 21, "", BlackFormFont, c::Salmon, true, Id(EditId::MinGlobalFood)},
    ControlSpec{"LabelInitialFood", K::Label, "PanelControls", 16, 144, 60, 15, "Initial Food", ControlFont, {}},
    ControlSpec{"EditBeginFood", K::Edit, "PanelControls", 88, 136, 65, 21, "", BlackFormFont, c::Salmon, true, Id(EditId::BeginFood)},
    ControlSpec{"LabelFinalFood", K::Label, "PanelControls", 16, 168, 52, 15, "Final Food", ControlFont, {}},
    ControlSpec{"EditPresentFood", K::Edit, "PanelControls", 88, 160, 65, 21, "", BlackFormFont, c::Salmon, true, Id(EditId::PresentFood)},
    ControlSpec{"LabelEfficiency", K::Label, "PanelControls", 24, 192, 47, 15, "Effiency", ControlFont, {}},
    ControlSpec{"EditEfficiency", K::Edit, "PanelControls", 88, 184, 65, 21, "", BlackFormFont, c::Salmon, true, Id(EditId::Efficiency)},
    ControlSpec{"LabelAgeAtDeath", K::Label, "PanelControls", 176, 176, 107, 15, "(mean) Survival (std)", ControlFont, {}},
    ControlSpec{"EditMean", K::Edit, "PanelControls", 176, 192, 49, 23, "", ControlFont, c::Salmon, true, Id(EditId::Mean)},
    ControlSpec{"EditStdDev", K::Edit, "PanelControls", 232, 192, 49, 23, "", ControlFont, c::Salmon, true, Id(EditId::StdDev)},
    ControlSpec{"LabelDays", K::Label, "PanelControls", 296, 152, 25, 15, "Days", ControlFont, c::Tan},
    ControlSpec{"EditDays", K::Edit, "PanelControls", 336, 152, 41, 23, "", ControlFont, c::Salmon, false, Id(EditId::Days)},
    ControlSpec{"LabelIterations", K::Label, "PanelControls", 288, 192, 52, 15, "Iterations", ControlFont, {}},
    ControlSpec{"EditIterations", K::Edit, "PanelControls", 344, 192, 49, 21, "", BlackFormFont, c::Salmon, true, Id(EditId::Iterations)},

    // Season buttons, in their order on the window.
    ControlSpec{"ButtonFall", K::Button, "", 440, 248, 60, 25, "Fall", FormFont, {}, false, Id(ButtonId::Fall)},
    ControlSpec{"ButtonWinter", K::Button, "", 512, 248, 60, 25, "Winter", FormFont, {}, false, Id(ButtonId::Winter)},
    ControlSpec{"ButtonSummer", K::Button, "", 584, 248, 60, 25, "Summer", FormFont, {}, false, Id(ButtonId::Summer)},
    ControlSpec{"ButtonSpring", K::Button, "", 656, 248, 60, 25, "Spring", FormFont, {}, false, Id(ButtonId::Spring)},
    ControlSpec{"ButtonBMPtoArray", K::Button, "", 760, 248, 84, 25, "BMP to Array", FormFont, {}, false, Id(ButtonId::BMPtoArray)},

    // Choice and file groups.
    ControlSpec{"PanelResource", K::Panel, "", 440, 280, 145, 73, "", ControlFont, c::Tan},
    ControlSpec{"LabelComboBoxResource", K::Label, "PanelResource", 15, 8, 98, 18, "Select Resource", Medium, {}},
    ControlSpec{"ComboBoxResource", K::ComboBox, "PanelResource", 8, 32, 129, 26, " Select Resource", Medium, c::Beige, false, Id(ComboBoxId::Resource)},
    ControlSpec{"PanelMove", K::Panel, "", 592, 280, 145, 73, "", ControlFont, c::Tan},
    ControlSpec{"LabelComboBoxMove", K::Label, "PanelMove", 16, 8, 74, 18, "Select Move", Medium, {}},
    ControlSpec{"ComboBoxMove", K::ComboBox, "PanelMove", 8, 32, 129, 26, " Select Move", Medium, c::Beige, false, Id(ComboBoxId::Move)},
    ControlSpec{"PanelFile", K::Panel, "", 744, 280, 105, 73, "", ControlFont, c::Salmon},
    ControlSpec{"ButtonSaveResourceGrid", K::Button, "PanelFile", 8, 8, 89, 25, "Save Resource", ControlFont, {}, false, Id(ButtonId::SaveResourceGrid)},
    ControlSpec{"ButtonSaveStatsGrid", K::Button, "PanelFile", 8, 40, 89, 25, "Save Statistics", ControlFont, {}, false, Id(ButtonId::SaveStatsGrid)},

    // Patches group.
    ControlSpec{"PanelPatches", K::Panel, "", 440, 376, 137, 113, "", ControlFont, c::Tan},
    ControlSpec{"LabelPatches", K::Label, "PanelPatches", 16, 8, 67, 26, "Patches", Big, {}},
    ControlSpec{"LabelNumber", K::Label, "PanelPatches", 16, 32, 40, 15, "Number", ControlFont, {}},
    ControlSpec{"EditPatches", K::Edit, "PanelPatches", 88, 32, 35, 23, " 1", ControlFont, c::Beige, false, Id(EditId::Patches)},
    ControlSpec{"LabelWidth", K::Label, "PanelPatches", 16, 56, 32, 15, "Width", ControlFont, {}},
    ControlSpec{"EditWidth", K::Edit, "PanelPatches", 88, 56, 35, 23, " 15", ControlFont, c::Beige, false, Id(EditId::Width)},
    ControlSpec{"LabelBadIndices", K::Label, "PanelPatches", 16, 80, 61, 15, "Bad Indices", ControlFont, {}},
    ControlSpec{"EditBadIndices", K::Edit, "PanelPatches", 88, 80, 35, 23, "", ControlFont, c::Salmon, true, Id(EditId::BadIndices)},

    // Multiple-runs group.
    ControlSpec{"PanelRun", K::Panel, "", 632, 360, 209, 137, "", ControlFont, c::Tan},
    ControlSpec{"LabelMultipleRuns", K::Label, "PanelRun", 88, 0, 116, 26, "Multiple Runs", Big, {}},
    ControlSpec{"PanelMultipleRunsStart", K::Panel, "PanelRun", 8, 24, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::MultipleRunsStart)},
    ControlSpec{"ButtonMultipleRunsStart", K::Button, "PanelMultipleRunsStart", 8, 8, 55, 25, "Start", ControlFont, {}, false, Id(ButtonId::MultipleRunsStart)},
    ControlSpec{"PanelMultipleRunsStop", K::Panel, "PanelRun", 88, 24, 70, 40, "", ControlFont, c::Beige, false, Id(PanelId::MultipleRunsStop)},
    ControlSpec{"ButtonMultipleRunsStop", K::Button, "PanelMultipleRunsStop", 8, 8, 55, 25, "Stop", ControlFont, {}, false, Id(ButtonId::MultipleRunsStop)},
    ControlSpec{"LabelIncrement", K::Label, "PanelRun", 8, 74, 68, 15, "Increment on", ControlFont, {}},
    ControlSpec{"EditIncrement", K::Edit, "PanelRun", 80, 72, 33, 23, "9", ControlFont, c::Beige, false, Id(EditId::Increment)},
    ControlSpec{"LabelOccurrences", K::Label, "PanelRun", 120, 74, 66, 15, "occurrences.", ControlFont, {}},
    ControlSpec{"LabelRuns", K::Label, "PanelRun", 8, 104, 24, 15, "Runs", ControlFont, {}},
    ControlSpec{"EditRuns", K::Edit, "PanelRun", 40, 104, 45, 23, "", ControlFont, c::Salmon, true, Id(EditId::Runs)},
    ControlSpec{"LabelSecondsElapsed", K::Label, "PanelRun", 104, 104, 43, 15, "Seconds", ControlFont, {}},
    ControlSpec{"EditSecondsElapsed", K::Edit, "PanelRun", 152, 104, 45, 23, "", ControlFont, c::Salmon, true, Id(EditId::SecondsElapsed)},

    // Ration and population groups.
    ControlSpec{"PanelRation", K::Panel, "", 16, 520, 305, 45, "", ControlFont, c::Tan},
    ControlSpec{"EditRation", K::Edit, "PanelRation", 8, 8, 33, 21, "", BlackFormFont, c::Beige, false, Id(EditId::Ration)},
    ControlSpec{"LabelRation", K::Label, "PanelRation", 48, 8, 33, 15, "Ration", ControlFont, {}},
    ControlSpec{"TrackBarRation", K::TrackBar, "PanelRation", 80, 8, 225, 33, "", ControlFont, {}, false, Id(TrackBarId::Ration)},
    ControlSpec{"PanelPopulation", K::Panel, "", 344, 520, 305, 45, "", ControlFont, c::Tan},
    ControlSpec{"EditInitialPopulation", K::Edit, "PanelPopulation", 8, 8, 33, 21, "", BlackFormFont, c::Beige, false, Id(EditId::InitialPopulation)},
    ControlSpec{"LabelPopulation", K::Label, "PanelPopulation", 48, 8, 53, 15, "Population", ControlFont, {}},
    ControlSpec{"TrackBarInitialPopulation", K::TrackBar, "PanelPopulation", 104, 8, 201, 33, "", ControlFont, {}, false, Id(TrackBarId::InitialPopulation)},

    // Display buttons.
    ControlSpec{"ButtonPlotAgents", K::Button, "", 672, 504, 75, 25, "Plot Agents", ControlFont, {}, false, Id(ButtonId::PlotAgents)},
    ControlSpec{"ButtonPlotResource", K::Button, "", 672, 536, 75, 25, "Plot Resource", ControlFont, {}, false, Id(ButtonId::PlotResource)},
    ControlSpec{"ButtonClear", K::Button, "", 752, 536, 81, 25, "Clear Screen", FormFont, {}, false, Id(ButtonId::Clear)},
};
// clang-format on

} // namespace

// The view stays valid for the whole program: the table has static storage, and its names,
// captions and font families point at string literals. Callers may keep the span or references to
// its rows without copying, and cannot write through them.
std::span<const ControlSpec> FormLayout()
{
    // The array's length is deduced from its rows and the span takes it from the array, so a row
    // added or removed needs no count changed here.
    return Controls;
}

} // namespace morvale
