// The main window as plain objects: its controls, its client-area canvas and every event
// handler. Runs unchanged in the Qt window and on the headless host. User input enters through
// the input methods, which show any error of a handler in the error box and carry on.
// Owned by whoever owns the world it steers, and used by that one thread only: the GUI thread
// in the window, the calling thread of a command or of a Python call (each with its own world).
#pragma once

#include "form/Controls.hpp"
#include "form/Host.hpp"
#include "form/Layout.hpp"
#include "runs/MultipleRuns.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace morvale {

class TForm1 final : public WindowOps {
public:
    TForm1(World& world, Host& host);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // User input, as the window delivers it.
    void Click(ButtonId button);
    void MouseDown(ButtonId button);
    void MouseUp(ButtonId button);
    void TypeText(EditId edit, const std::string& text);
    void DragTrackBar(TrackBarId trackBar, std::int32_t position);
    void SelectItem(ComboBoxId comboBox, std::int32_t index);
    void Show();
    void Close();

    // Run-control handlers.
    void ButtonStartClick();
    void ButtonPauseClick();
    void ButtonStepClick();
    void ButtonStepMouseDown();
    void ButtonStepMouseUp();
    void ButtonResumeClick();
    void ButtonStopClick();
    void TrackBarDelayChange();
    void EditDelayChange();
    void TrackBarRationChange();
    void EditRationChange();
    void TrackBarInitialPopulationChange();
    void EditInitialPopulationChange();
    void ComboBoxResourceChange();
    void ComboBoxMoveChange();
    // Display buttons.
    void ButtonClearClick();
    void ButtonFindAgentsClick();
    void ButtonPlotAgentsClick();
    void ButtonPlotResourceClick();
    // Season pictures.
    void ButtonFallClick();
    void ButtonWinterClick();
    void ButtonSpringClick();
    void ButtonSummerClick();
    void ButtonBMPtoArrayClick();
    // Multiple runs.
    void ButtonMultipleRunsStartClick();
    void ButtonMultipleRunsStopClick();
    void EditIncrementChange();
    // Files.
    void ButtonSaveResourceGridClick();
    void ButtonSaveStatsGridClick();
    // Window.
    void FormShow();
    void FormClose();

    // Told about every run of a sweep started from this form (the command line's run table).
    void SetSweepRunObserver(SweepRunObserver observer) { sweepRunObserver_ = std::move(observer); }
    // Threads the multiple-runs sweep may compute its next runs on (MultipleRuns); 1, the
    // default, makes every run on this thread as it comes. With more, every input method
    // first lets the sweep bring a run it shows from a worker's result to the iteration in
    // progress, so what a user sees and does is as with 1; the run observer sees each run's
    // counters, agents and figures, but the grids only once the sweep has ended.
    void SetSweepWorkers(int workers) { sweepWorkers_ = workers; }

    // State for the view and for tests.
    World& GetWorld() { return world_; }
    const Edit& EditControl(EditId id) const { return edits_[Index(id)]; }
    const TrackBar& TrackBarControl(TrackBarId id) const { return trackBars_[Index(id)]; }
    const Panel& PanelControl(PanelId id) const { return panels_[Index(id)]; }
    const ComboBox& ComboBoxControl(ComboBoxId id) const { return comboBoxes_[Index(id)]; }
    Cursor CurrentCursor() const { return cursor_; }
    bool Closing() const { return closing_; }
    bool SweepRunning() const { return sweepRunning_; }
    const Canvas& ClientCanvas() const { return canvas_; }
    // Moves on with every call that may write a control (from code or as the user's input): a
    // view that mirrors the controls after every pump, once per iteration of a run, skips the
    // comparing while it has not moved.
    std::uint64_t ControlsRevision() const { return controlsRevision_; }

    // WindowOps.
    std::string EditText(EditId id) const override;
    bool EditTextIs(EditId id, std::string_view text) const override;
    void SetEditText(EditId id, const std::string& text) override;
    std::int32_t TrackBarPosition(TrackBarId id) const override;
    void SetTrackBarPosition(TrackBarId id, std::int32_t position) override;
    void SetPanelColour(PanelId id, Rgb colour) override;
    Canvas& ClientCanvas() override { return canvas_; }
    bool CanvasSeen() const override;
    void Invalidate() override;
    void Update() override;
    void ProcessMessages() override;
    std::int32_t PumpQuietly(std::int32_t most) override;
    void SetCursor(Cursor cursor) override;
    void Sleep(std::int32_t milliseconds) override;
    void PlaySound(std::string_view path) override;

private:
    template <typename Id> static std::size_t Index(Id id) { return static_cast<std::size_t>(id); }

    // Runs a handler as a user event: its error is shown and nothing else is disturbed.
    void Guarded(const std::function<void()>& handler);
    void ColourRunPanels(Rgb start, Rgb pause, Rgb step, Rgb resume, Rgb stop);
    void ColourDelayPanels();
    void LoadSeasonPicture(Season season);
    void SaveGrid(SaveTarget target);
    void ConnectHandlers();

    World& world_;
    Host& host_;
    std::array<Edit, 18> edits_;
    std::array<TrackBar, 3> trackBars_;
    std::array<Panel, 8> panels_;
    std::array<ComboBox, 2> comboBoxes_;
    std::uint64_t controlsRevision_ = 0;
    Canvas canvas_;
    Cursor cursor_ = Cursor::Default;
    bool closing_ = false;
    bool sweepRunning_ = false;
    SweepRunObserver sweepRunObserver_;
    int sweepWorkers_ = 1;
    UserEventHook beforeUserEvent_; // set by the sweep while it runs
};

} // namespace morvale
