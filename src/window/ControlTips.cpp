/*
 * Answers two look-ups by control name from two constant tables: the tooltip text from Tips and
 * the shortcut from Keys. ControlTip calls ControlKey itself, so the key shown in a tooltip and
 * the key handed to a caller come from the same row and cannot drift apart. The tables are tied by
 * the mark %1: the seven texts that hold it belong to the seven controls in Keys. Both searches
 * compare whole names, case included, and answer an unknown name with an empty value instead of an
 * error.
 */
#include "window/ControlTips.hpp"

#include <array>
#include <utility>

namespace morvale {

namespace {

// Both members point at string literals, which live as long as the program, so the table owns and
// frees nothing. The text may hold one %1, which ControlTip replaces by the control's key. It is
// plain text: ControlTip escapes it, so markup in it would be shown as typed.
struct Tip {
    std::string_view name;
    const char* text;
};

// Twelve rows of the table share this text: Panel0 to Panel9, Panel10 and ColorRamp, so a change
// of wording here reaches them together. By the rule it states, a cell with 19 food is drawn as 9,
// white, and one with 20 as 0, black.
constexpr const char* LegendTip =
    "The colour legend: each cell of the landscape is drawn in the colour of the last digit of "
    "its food (0 black, 1 grey, ... 9 white), so neighbouring amounts look different.";
// Given to the caption LabelMaxGlobalFood; EditMaxGlobalFood and EditMinGlobalFood say in their
// own texts which of the two figures they hold.
constexpr const char* FoodTip = "The food on the landscape: the greatest and the least of any cell";
// Given to the caption LabelAgeAtDeath, which stands for two figures; EditMean and EditStdDev have
// a text for one figure each.
constexpr const char* SurvivalTip =
    "How long the agents lived, in iterations: the mean and the standard deviation";

// Every control of the layout table, the colour legend's ten cells included.
constexpr std::array Tips{
    Tip{"Domain", "The landscape drawn on the left is 400 x 400 cells, 20 x 20 miles"},
    Tip{"Unit", "The size of one cell of the landscape"},
    Tip{"Panel10", LegendTip},
    Tip{"Panel0", LegendTip},
    Tip{"Panel1", LegendTip},
    Tip{"Panel2", LegendTip},
    Tip{"Panel3", LegendTip},
    Tip{"Panel4", LegendTip},
    Tip{"Panel5", LegendTip},
    Tip{"Panel6", LegendTip},
    Tip{"Panel7", LegendTip},
    Tip{"Panel8", LegendTip},
    Tip{"Panel9", LegendTip},
    Tip{"ColorRamp", LegendTip},
    Tip{"PanelControls", "One run on the chosen landscape, watched as it goes"},
    Tip{"PanelStart", "Lit while a run goes on"},
    Tip{"ButtonStart", "Draws the chosen landscape, places the agents and runs until every "
                       "agent has starved (%1)"},
    Tip{"PanelPause", "Lit while the run is paused"},
    Tip{"ButtonPause", "Holds the run where it is; Resume or Step go on (%1)"},
    Tip{"PanelStep", "Lit while a step is taken"},
    Tip{"ButtonStep", "Runs one iteration of a paused run, then holds it again (%1)"},
    Tip{"PanelResume", "Lit when the run was resumed"},
    Tip{"ButtonResume", "Lets a paused run go on (%1)"},
    Tip{"PanelStop", "Lit when the run was stopped"},
    Tip{"ButtonStop", "Ends the run now and shows its figures (%1)"},
    Tip{"PanelDelay", "How fast a watched run goes"},
    Tip{"TrackBarDelay", "Waits this long after every iteration, so a run can be followed by "
                         "eye; moving it pauses the run (Resume goes on)"},
    Tip{"EditDelay", "The wait after every iteration, in milliseconds (0: none); typing a "
                     "number pauses the run (Resume goes on)"},
    Tip{"LabelDelay", "The wait after every iteration"},
    Tip{"PanelFindAgents", "Blinks while Find Agents is on"},
    Tip{"ButtonFindAgents", "A switch: while on, the agents blink black and white so they can "
                            "be found on the landscape, and the run is held; press again to "
                            "switch it off and let the run go on"},
    Tip{"LabelControl", "One run on the chosen landscape, watched as it goes"},
    Tip{"LabelMaxGlobalFood", FoodTip},
    Tip{"EditMaxGlobalFood", "The most food any cell holds when the run starts"},
    Tip{"EditMinGlobalFood", "The least food any cell holds when the run starts"},
    Tip{"LabelInitialFood", "The food on the whole landscape when the run starts"},
    Tip{"EditBeginFood", "The food on the whole landscape when the run starts"},
    Tip{"LabelFinalFood", "The food left on the landscape when the run ended"},
    Tip{"EditPresentFood", "The food left on the landscape when the run ended"},
    Tip{"LabelEfficiency", "The share of the food the agents ate, in percent"},
    Tip{"EditEfficiency", "The share of the food the agents ate, in percent"},
    Tip{"LabelAgeAtDeath", SurvivalTip},
    Tip{"EditMean", "The mean time an agent lived, in iterations"},
    Tip{"EditStdDev", "The standard deviation of the time an agent lived, in iterations"},
    Tip{"LabelDays", "How long the run lasted, in days of 500 iterations"},
    Tip{"EditDays", "How long the run lasted, in days of 500 iterations"},
    Tip{"LabelIterations", "How many iterations the run lasted"},
    Tip{"EditIterations", "How many iterations the run lasted (so far, while it runs)"},
    Tip{"ButtonFall", "Loads a picture for the Fall landscape and shows it; BMP to Array then "
                      "turns it into the landscape"},
    Tip{"ButtonWinter", "Loads a picture for the Winter landscape and shows it; BMP to Array "
                        "then turns it into the landscape"},
    Tip{"ButtonSummer", "Loads a picture for the Summer landscape and shows it; BMP to Array "
                        "then turns it into the landscape"},
    Tip{"ButtonSpring", "Loads a picture for the Spring landscape and shows it; BMP to Array "
                        "then turns it into the landscape"},
    Tip{"ButtonBMPtoArray",
        "Turns the loaded season pictures into their seasons' landscapes (a pixel's red / 20 is "
        "its cell's food). A season landscape needs this before Start, or it has no food (or an "
        "earlier picture's)"},
    Tip{"PanelResource", "The landscape of food the agents forage on"},
    Tip{"LabelComboBoxResource", "The landscape of food the agents forage on"},
    Tip{"ComboBoxResource", "The landscape of food the agents forage on; Start draws it anew"},
    Tip{"PanelMove", "How the agents choose where to go"},
    Tip{"LabelComboBoxMove", "How the agents choose where to go"},
    Tip{"ComboBoxMove", "How the agents choose where to go next each iteration"},
    Tip{"PanelFile", "The grids saved as text files"},
    Tip{"ButtonSaveResourceGrid", "Saves the food of every cell as a text file"},
    Tip{"ButtonSaveStatsGrid", "Saves the Multiple Runs table (runs by ration and efficiency) as "
                               "a text file"},
    Tip{"PanelPatches", "The settings of the Patches landscape"},
    Tip{"LabelPatches", "The settings of the Patches landscape"},
    Tip{"LabelNumber", "How many patches of food the Patches landscape scatters"},
    Tip{"EditPatches", "How many patches of food the Patches landscape scatters"},
    Tip{"LabelWidth", "How widely each patch's food spreads around its centre"},
    Tip{"EditWidth", "How widely each patch's food spreads around its centre"},
    Tip{"LabelBadIndices", "Food that fell off the landscape while the last patch was drawn"},
    Tip{"EditBadIndices", "Bad Indices: how many coordinates of the last patch's food fell off "
                          "the landscape and were drawn again (a wide patch near an edge has "
                          "many)"},
    Tip{"PanelRun", "Many runs, ration after ration, counted by efficiency in the picture"},
    Tip{"LabelMultipleRuns", "Many runs, ration after ration, counted by efficiency"},
    Tip{"PanelMultipleRunsStart", "Lit while the runs go on"},
    Tip{"ButtonMultipleRunsStart", "Runs the chosen landscape at every ration in turn, each until "
                                   "one efficiency has come up Increment times, and counts the "
                                   "runs by ration and efficiency (%1)"},
    Tip{"PanelMultipleRunsStop", "Lit when the runs were stopped"},
    Tip{"ButtonMultipleRunsStop",
        "Stops the multiple runs: the run in progress ends at once, and no other starts (%1)"},
    Tip{"LabelIncrement", "Increment: the runs of a ration go on until one efficiency has come "
                          "up this many times; then the next ration starts"},
    Tip{"EditIncrement", "Increment: the runs of a ration go on until one efficiency has come up "
                         "this many times; then the next ration starts"},
    Tip{"LabelOccurrences", "Increment: how often one efficiency must come up"},
    Tip{"LabelRuns", "The runs made so far"},
    Tip{"EditRuns", "The runs made so far"},
    Tip{"LabelSecondsElapsed", "The time the multiple runs took"},
    Tip{"EditSecondsElapsed", "The time the multiple runs took, in seconds"},
    Tip{"PanelRation", "The food every agent must eat each iteration"},
    Tip{"EditRation", "The food every agent must eat each iteration, or it starves (0 to 30)"},
    Tip{"LabelRation", "The food every agent must eat each iteration"},
    Tip{"TrackBarRation", "The food every agent must eat each iteration, or it starves"},
    Tip{"PanelPopulation", "How many agents a run starts with"},
    Tip{"EditInitialPopulation", "How many agents a run starts with (1 to 50)"},
    Tip{"LabelPopulation", "How many agents a run starts with"},
    Tip{"TrackBarInitialPopulation", "How many agents a run starts with"},
    Tip{"ButtonPlotAgents", "Draws the agents, white, where they are now"},
    Tip{"ButtonPlotResource", "Draws the landscape's food again"},
    Tip{"ButtonClear", "Clears the drawing area"},
};

// A control named here needs a %1 in its text in Tips, and a text with %1 needs a row here;
// otherwise the key is missing from the tooltip or the mark itself is shown. The int packs a key
// with its modifiers, so Shift+F5 is one value. The size is written out: an eighth row needs it
// raised to 8, and with a row removed and the 7 left, the array would end in an entry with an
// empty name and key 0.
constexpr std::array<std::pair<std::string_view, int>, 7> Keys{{
    {"ButtonStart", Qt::Key_F5},
    {"ButtonPause", Qt::Key_F6},
    {"ButtonStep", Qt::Key_F7},
    {"ButtonResume", Qt::Key_F8},
    {"ButtonStop", Qt::Key_F9},
    {"ButtonMultipleRunsStart", Qt::SHIFT | Qt::Key_F5},
    {"ButtonMultipleRunsStop", Qt::SHIFT | Qt::Key_F9},
}};

} // namespace

// Takes the first row of that name, puts the key in, escapes the text and wraps it in a paragraph,
// in that order. ButtonMultipleRunsStop, for example, finds Shift+F9 and its text ends in
// "(Shift+F9)" where the platform writes its keys that way.
QString ControlTip(std::string_view name)
{
    for (const Tip& tip : Tips) {
        if (tip.name == name) {
            // The literals are read as UTF-8, so a character beyond ASCII must be stored in that
            // encoding.
            QString text = QString::fromUtf8(tip.text);
            const QKeySequence key = ControlKey(name);
            // Controls without a key skip arg, which would find no %1 in their texts and print a
            // warning.
            if (!key.isEmpty()) {
                text = text.arg(key.toString(QKeySequence::NativeText));
            }
            // As rich text, which Qt wraps to a readable width instead of one line across the
            // screen.
            return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
        }
    }
    return {};
}

// Walks the seven rows in order. A control without a key gets an empty sequence, and ControlTip
// relies on that to tell which texts have a %1 to fill.
QKeySequence ControlKey(std::string_view name)
{
    for (const auto& [control, key] : Keys) {
        if (control == name) {
            // One int makes a sequence of one key press, modifiers included: Shift and F5
            // together, not one after the other.
            return QKeySequence(key);
        }
    }
    return {};
}

} // namespace morvale
