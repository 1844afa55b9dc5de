// Handlers of the single-run controls and the delay, ration, population and choice controls.
// They set flags and settings, colour the run panels, and pump events so the colours show;
// the running loop sees the change at its next check.
#include "engine/RunLoop.hpp"
#include "form/Form.hpp"
#include "world/StrToInt.hpp"

#include <algorithm>

namespace morvale {

namespace c = colours;

// Sets all five at once, so that no panel keeps its lit colour from an earlier state.
void TForm1::ColourRunPanels(Rgb start, Rgb pause, Rgb step, Rgb resume, Rgb stop)
{
    SetPanelColour(PanelId::Start, start);
    SetPanelColour(PanelId::Pause, pause);
    SetPanelColour(PanelId::Step, step);
    SetPanelColour(PanelId::Resume, resume);
    SetPanelColour(PanelId::Stop, stop);
}

void TForm1::ButtonStartClick()
{
    // A run started inside a sweep's pump would clear its histogram and wreck its statistics.
    if (sweepRunning_) {
        return;
    }
    PlaySound(sounds::Question);
    ColourRunPanels(c::Lime, c::Olive, c::DarkRed, c::Olive, c::DarkRed);
    // Cleared before the pump: a Pause or Stop clicked during it sets its flag again, and clearing
    // afterwards would lose that click.
    world_.Paused = 0;
    world_.StopRequested = 0;
    ProcessMessages();
    // Runs inside this click, so the handler returns only when SingleRun does.
    SingleRun(world_, *this);
}

void TForm1::ButtonPauseClick()
{
    PlaySound(sounds::CriticalStop);
    ColourRunPanels(c::DarkGreen, c::Yellow, c::DarkRed, c::Olive, c::DarkRed);
    world_.Paused = 1;
    ProcessMessages();
}

void TForm1::ButtonStepClick()
{
    PlaySound(sounds::Close);
    // Passes the Step panel's present colour back, so the colour set by the mouse handlers stays.
    ColourRunPanels(c::DarkGreen, c::Olive, PanelControl(PanelId::Step).Colour(), c::Olive,
                    c::DarkRed);
    // Both flags change before the pump, so handlers run by it see the step request and the lifted
    // pause together.
    world_.StepRequested = 1;
    world_.Paused = 0;
    ProcessMessages();
}

void TForm1::ButtonStepMouseDown()
{
    SetPanelColour(PanelId::Step, c::Lime);
    ProcessMessages();
}

void TForm1::ButtonStepMouseUp()
{
    SetPanelColour(PanelId::Step, c::Red);
    ProcessMessages();
}

void TForm1::ButtonResumeClick()
{
    PlaySound(sounds::Question);
    ColourRunPanels(c::DarkGreen, c::Olive, c::DarkRed, c::Yellow, c::DarkRed);
    world_.Paused = 0;
    ProcessMessages();
}

// Only asks for the stop; no run is ended here.
void TForm1::ButtonStopClick()
{
    ColourRunPanels(c::DarkGreen, c::Olive, c::DarkRed, c::Olive, c::Red);
    world_.StopRequested = 1;
    ProcessMessages();
}

// Touching the delay pauses the run, with the panels coloured as for Pause except that Step keeps
// its colour. It does not pump: the callers do so once bar and field are updated.
void TForm1::ColourDelayPanels()
{
    ColourRunPanels(c::DarkGreen, c::Yellow, PanelControl(PanelId::Step).Colour(), c::Olive,
                    c::DarkRed);
    world_.Paused = 1;
}

void TForm1::TrackBarDelayChange()
{
    ColourDelayPanels();
    SetEditText(EditId::Delay, IntToStr(TrackBarPosition(TrackBarId::Delay)));
    ProcessMessages();
}

void TForm1::EditDelayChange()
{
    ColourDelayPanels();
    SetTrackBarPosition(TrackBarId::Delay, StrToInt(EditText(EditId::Delay)));
    ++controlsRevision_;
    // Judged by the bar's position, not the typed text: 0 gives lime, 5 gives fuchsia.
    edits_[Index(EditId::Delay)].SetColour(TrackBarPosition(TrackBarId::Delay) == 0 ? c::Lime
                                                                                    : c::Fuchsia);
    ProcessMessages();
}

void TForm1::TrackBarRationChange()
{
    const std::int32_t position = TrackBarPosition(TrackBarId::Ration);
    SetEditText(EditId::Ration, IntToStr(position));
    world_.Ration = position;
    Update();
    ProcessMessages();
}

void TForm1::EditRationChange()
{
    // A field emptied while typing leaves bar and world as they were.
    if (EditText(EditId::Ration).empty()) {
        return;
    }
    // The world takes the field's number, not the bar's: if the text still reads 31 with the bar
    // held at 30, Ration becomes 31.
    SetTrackBarPosition(TrackBarId::Ration, StrToInt(EditText(EditId::Ration)));
    // Read again: the bar's handler may have rewritten the text.
    world_.Ration = StrToInt(EditText(EditId::Ration));
    ProcessMessages();
}

void TForm1::TrackBarInitialPopulationChange()
{
    if (TrackBarPosition(TrackBarId::InitialPopulation) == 0) {
        SetTrackBarPosition(TrackBarId::InitialPopulation, 1);
    }
    // Read after the correction, so a bar dragged to 0 gives 1 in both field and world.
    const std::int32_t position = TrackBarPosition(TrackBarId::InitialPopulation);
    SetEditText(EditId::InitialPopulation, IntToStr(position));
    world_.Population = position;
    Update();
    ProcessMessages();
}

void TForm1::EditInitialPopulationChange()
{
    if (EditText(EditId::InitialPopulation).empty()) {
        return;
    }
    if (EditText(EditId::InitialPopulation) == "0") {
        SetEditText(EditId::InitialPopulation, "1");
    }
    SetTrackBarPosition(TrackBarId::InitialPopulation,
                        StrToInt(EditText(EditId::InitialPopulation)));
    const std::int32_t typed = StrToInt(EditText(EditId::InitialPopulation));
    // Unlike the ration, the population is held to 1..MaxAgents whatever the text says: -5 becomes
    // 1, and the field is rewritten to match.
    const std::int32_t limited = std::clamp(typed, 1, MaxAgents);
    if (limited != typed) {
        SetEditText(EditId::InitialPopulation, IntToStr(limited));
    }
    world_.Population = limited;
    ProcessMessages();
}

void TForm1::ComboBoxResourceChange()
{
    // The list index itself is the landscape number, so the order of the items matters.
    world_.ResourceChoice = ComboBoxControl(ComboBoxId::Resource).ItemIndex();
}

void TForm1::ComboBoxMoveChange()
{
    // As with the landscape, the index is stored unchanged as the move's number.
    world_.MoveChoice = ComboBoxControl(ComboBoxId::Move).ItemIndex();
}

} // namespace morvale
