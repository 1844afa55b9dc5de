// Handlers of the display buttons, the season pictures, the multiple-runs group, the save
// buttons, and the window's show and close.
#include "display/GridDisplay.hpp"
#include "export/GridTextFile.hpp"
#include "form/Form.hpp"
#include "landscapes/Seasons.hpp"
#include "runs/MultipleRuns.hpp"
#include "world/StrToInt.hpp"

namespace morvale {

namespace c = colours;

// ---- Display ----

void TForm1::ButtonClearClick()
{
    PlaySound(sounds::Close);
    Invalidate();
}

void TForm1::ButtonFindAgentsClick()
{
    PlaySound(sounds::Minimize);
    world_.FindAgentsOn = world_.FindAgentsOn == 0 ? 1 : 0;
    FindAgents(world_, *this);
}

void TForm1::ButtonPlotAgentsClick()
{
    PlaySound(sounds::Close);
    PlotAgents(world_, *this);
}

void TForm1::ButtonPlotResourceClick()
{
    PlaySound(sounds::Close);
    PlotResource(world_, *this);
}

// ---- Season pictures ----

void TForm1::LoadSeasonPicture(Season season)
{
    Picture& bitmap = world_.SeasonBitmaps[static_cast<std::size_t>(season)];
    if (const auto fileName = host_.ChoosePicture(season)) {
        // A picture that fails to load leaves the season's previous picture in place.
        bitmap = host_.LoadPicture(*fileName);
    }
    DrawPicture(canvas_, bitmap, 0, 0);
}

void TForm1::ButtonFallClick()
{
    LoadSeasonPicture(Season::Fall);
}

void TForm1::ButtonWinterClick()
{
    LoadSeasonPicture(Season::Winter);
}

void TForm1::ButtonSpringClick()
{
    LoadSeasonPicture(Season::Spring);
}

void TForm1::ButtonSummerClick()
{
    LoadSeasonPicture(Season::Summer);
}

void TForm1::ButtonBMPtoArrayClick()
{
    ConvertSeasonBitmaps(world_);
}

// ---- Multiple runs ----

void TForm1::ButtonMultipleRunsStartClick()
{
    // One sweep at a time: a nested one would overwrite the histogram being built.
    if (sweepRunning_) {
        return;
    }
    SetPanelColour(PanelId::MultipleRunsStart, c::Lime);
    SetPanelColour(PanelId::MultipleRunsStop, c::DarkRed);
    sweepRunning_ = true;
    try {
        MultipleRuns(world_, *this, sweepRunObserver_, sweepWorkers_, &beforeUserEvent_);
    } catch (...) {
        sweepRunning_ = false;
        throw;
    }
    sweepRunning_ = false;
}

void TForm1::ButtonMultipleRunsStopClick()
{
    SetPanelColour(PanelId::MultipleRunsStart, c::DarkGreen);
    SetPanelColour(PanelId::MultipleRunsStop, c::Red);
    world_.StopRequested = 1;
}

void TForm1::EditIncrementChange()
{
    world_.Increment = StrToInt(EditText(EditId::Increment));
    ProcessMessages();
}

// ---- Files ----

void TForm1::SaveGrid(SaveTarget target)
{
    PlaySound(sounds::Close);
    const auto fileName = host_.ChooseSaveFile(target);
    if (!fileName) {
        return;
    }
    WriteFileAtomically(*fileName, target == SaveTarget::ResourceGrid ? FormatResourceGrid(world_)
                                                                      : FormatStatsGrid(world_));
}

void TForm1::ButtonSaveResourceGridClick()
{
    SaveGrid(SaveTarget::ResourceGrid);
}

void TForm1::ButtonSaveStatsGridClick()
{
    SaveGrid(SaveTarget::StatsGrid);
}

// ---- Window ----

void TForm1::FormShow()
{
    PlaySound(sounds::WindowsStart);
}

// Closing ends every loop that is still running (a run, a sweep, the blinking), so the
// program can end instead of carrying on invisibly.
void TForm1::FormClose()
{
    PlaySound(sounds::WindowsExit);
    closing_ = true;
    world_.StopRequested = 1;
    world_.Paused = 0;
    world_.FindAgentsOn = 0;
}

} // namespace morvale
