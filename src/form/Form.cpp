#include "form/Form.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/Picture.hpp"

#include <vector>

namespace morvale {

// Season pictures keep only their top-left PictureExtent pixels; the canvas they are drawn
// on must not reach beyond that.
static_assert(MainForm.clientWidth <= PictureExtent && MainForm.clientHeight <= PictureExtent);

namespace {

template <typename Entries> std::vector<std::string> ItemTexts(const Entries& entries)
{
    std::vector<std::string> texts;
    for (const auto& entry : entries) {
        texts.emplace_back(entry.itemText);
    }
    return texts;
}

} // namespace

TForm1::TForm1(World& world, Host& host)
    : world_(world), host_(host),
      canvas_(MainForm.clientWidth, MainForm.clientHeight, MainForm.background)
{
    for (const ControlSpec& layout : FormLayout()) {
        if (layout.id < 0) {
            continue;
        }
        const auto index = static_cast<std::size_t>(layout.id);
        switch (layout.kind) {
        case ControlKind::Edit:
            edits_[index] =
                Edit(std::string(layout.caption), layout.background.value_or(colours::White));
            break;
        case ControlKind::Panel:
            panels_[index] = Panel(layout.background.value_or(colours::Silver));
            break;
        case ControlKind::ComboBox:
            comboBoxes_[index] = ComboBox(std::string(layout.caption),
                                          layout.id == static_cast<int>(ComboBoxId::Resource)
                                              ? ItemTexts(ResourceGenerators)
                                              : ItemTexts(MoveRules));
            break;
        default:
            break;
        }
    }
    trackBars_[Index(TrackBarId::Delay)] = TrackBar(0, 30);
    trackBars_[Index(TrackBarId::Ration)] = TrackBar(0, 30);
    trackBars_[Index(TrackBarId::InitialPopulation)] = TrackBar(0, MaxAgents);
    ConnectHandlers();
}

void TForm1::ConnectHandlers()
{
    edits_[Index(EditId::Delay)].OnChange = [this] { EditDelayChange(); };
    edits_[Index(EditId::Ration)].OnChange = [this] { EditRationChange(); };
    edits_[Index(EditId::InitialPopulation)].OnChange = [this] { EditInitialPopulationChange(); };
    edits_[Index(EditId::Increment)].OnChange = [this] { EditIncrementChange(); };
    trackBars_[Index(TrackBarId::Delay)].OnChange = [this] { TrackBarDelayChange(); };
    trackBars_[Index(TrackBarId::Ration)].OnChange = [this] { TrackBarRationChange(); };
    trackBars_[Index(TrackBarId::InitialPopulation)].OnChange = [this] {
        TrackBarInitialPopulationChange();
    };
    comboBoxes_[Index(ComboBoxId::Resource)].OnChange = [this] { ComboBoxResourceChange(); };
    comboBoxes_[Index(ComboBoxId::Move)].OnChange = [this] { ComboBoxMoveChange(); };
}

void TForm1::Guarded(const std::function<void()>& handler)
{
    try {
        if (beforeUserEvent_) {
            beforeUserEvent_();
        }
        handler();
    } catch (const MorvaleError& error) {
        host_.ShowError(error.what());
    }
}

// ---- User input ----

void TForm1::Click(ButtonId button)
{
    Guarded([this, button] {
        switch (button) {
        case ButtonId::Start:
            ButtonStartClick();
            break;
        case ButtonId::Pause:
            ButtonPauseClick();
            break;
        case ButtonId::Step:
            ButtonStepClick();
            break;
        case ButtonId::Resume:
            ButtonResumeClick();
            break;
        case ButtonId::Stop:
            ButtonStopClick();
            break;
        case ButtonId::FindAgents:
            ButtonFindAgentsClick();
            break;
        case ButtonId::Fall:
            ButtonFallClick();
            break;
        case ButtonId::Winter:
            ButtonWinterClick();
            break;
        case ButtonId::Summer:
            ButtonSummerClick();
            break;
        case ButtonId::Spring:
            ButtonSpringClick();
            break;
        case ButtonId::BMPtoArray:
            ButtonBMPtoArrayClick();
            break;
        case ButtonId::SaveResourceGrid:
            ButtonSaveResourceGridClick();
            break;
        case ButtonId::SaveStatsGrid:
            ButtonSaveStatsGridClick();
            break;
        case ButtonId::MultipleRunsStart:
            ButtonMultipleRunsStartClick();
            break;
        case ButtonId::MultipleRunsStop:
            ButtonMultipleRunsStopClick();
            break;
        case ButtonId::PlotAgents:
            ButtonPlotAgentsClick();
            break;
        case ButtonId::PlotResource:
            ButtonPlotResourceClick();
            break;
        case ButtonId::Clear:
            ButtonClearClick();
            break;
        }
    });
}

void TForm1::MouseDown(ButtonId button)
{
    if (button == ButtonId::Step) {
        Guarded([this] { ButtonStepMouseDown(); });
    }
}

void TForm1::MouseUp(ButtonId button)
{
    if (button == ButtonId::Step) {
        Guarded([this] { ButtonStepMouseUp(); });
    }
}

void TForm1::TypeText(EditId edit, const std::string& text)
{
    ++controlsRevision_;
    Guarded([this, edit, &text] { edits_[Index(edit)].SetText(text); });
}

void TForm1::DragTrackBar(TrackBarId trackBar, std::int32_t position)
{
    ++controlsRevision_;
    Guarded([this, trackBar, position] { trackBars_[Index(trackBar)].SetPosition(position); });
}

void TForm1::SelectItem(ComboBoxId comboBox, std::int32_t index)
{
    ++controlsRevision_;
    Guarded([this, comboBox, index] { comboBoxes_[Index(comboBox)].Select(index); });
}

void TForm1::Show()
{
    Guarded([this] { FormShow(); });
}

void TForm1::Close()
{
    Guarded([this] { FormClose(); });
}

// ---- Window operations ----

std::string TForm1::EditText(EditId id) const
{
    return edits_[Index(id)].Text();
}

bool TForm1::EditTextIs(EditId id, std::string_view text) const
{
    return edits_[Index(id)].Text() == text;
}

void TForm1::SetEditText(EditId id, const std::string& text)
{
    ++controlsRevision_;
    edits_[Index(id)].SetText(text);
}

std::int32_t TForm1::TrackBarPosition(TrackBarId id) const
{
    return trackBars_[Index(id)].Position();
}

void TForm1::SetTrackBarPosition(TrackBarId id, std::int32_t position)
{
    ++controlsRevision_;
    trackBars_[Index(id)].SetPosition(position);
}

void TForm1::SetPanelColour(PanelId id, Rgb colour)
{
    ++controlsRevision_;
    panels_[Index(id)].SetColour(colour);
}

// The canvas is retained, so the erase that a repaint would do happens here at once.
void TForm1::Invalidate()
{
    canvas_.Fill(MainForm.background);
}

bool TForm1::CanvasSeen() const
{
    return host_.CanvasSeen();
}

void TForm1::Update()
{
    host_.RepaintNow();
}

void TForm1::ProcessMessages()
{
    host_.PumpEvents();
    // A loop that clears the stop flag as it starts (a Start whose own pump saw the close)
    // must still end, or the program would go on without its window.
    if (closing_) {
        world_.StopRequested = 1;
        world_.Paused = 0;
        world_.FindAgentsOn = 0;
    }
}

std::int32_t TForm1::PumpQuietly(std::int32_t most)
{
    // While the window closes, every pump stops the loop again.
    return closing_ ? 0 : host_.PumpQuietly(most);
}

void TForm1::SetCursor(Cursor cursor)
{
    cursor_ = cursor;
    host_.SetCursor(cursor);
}

void TForm1::Sleep(std::int32_t milliseconds)
{
    host_.Sleep(milliseconds);
}

// Once the window is closing, the loops that are still winding down stay silent.
void TForm1::PlaySound(std::string_view path)
{
    if (!closing_) {
        host_.PlaySound(path);
    }
}

} // namespace morvale
