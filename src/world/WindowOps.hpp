// The window as the logic sees it: the few operations that the engine, the landscapes, the
// display and the experiments call on the main window. The form implements them on plain
// control objects, so the Qt window and the headless host behave alike. GUI thread only.
#pragma once

#include "world/Canvas.hpp"
#include "world/Colour.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvale {

enum class EditId {
    BeginFood,
    PresentFood,
    Efficiency,
    Iterations,
    Days,
    Mean,
    StdDev,
    MaxGlobalFood,
    MinGlobalFood,
    Delay,
    Ration,
    InitialPopulation,
    Patches,
    Width,
    BadIndices,
    Increment,
    Runs,
    SecondsElapsed,
};

enum class TrackBarId { Delay, Ration, InitialPopulation };

enum class PanelId {
    Start,
    Pause,
    Step,
    Resume,
    Stop,
    FindAgents,
    MultipleRunsStart,
    MultipleRunsStop,
};

enum class Cursor : std::int32_t { Default = 0, Cross = -3, HourGlass = -11 };

// The wave files the program plays, by the names it has always used; each host maps the folder.
namespace sounds {
inline constexpr std::string_view WindowsStart = "c:\\Windows\\Media\\utopia windows start.wav";
inline constexpr std::string_view WindowsExit = "c:\\Windows\\Media\\utopia windows exit.wav";
inline constexpr std::string_view Question = "c:\\Windows\\Media\\utopia question.wav";
inline constexpr std::string_view CriticalStop = "c:\\Windows\\Media\\utopia critical stop.wav";
inline constexpr std::string_view Close = "c:\\Windows\\Media\\utopia close.wav";
inline constexpr std::string_view Minimize = "c:\\Windows\\Media\\utopia minimize.wav";
inline constexpr std::string_view Asterisk = "c:\\Windows\\Media\\utopia asterisk.wav";
} // namespace sounds

class WindowOps {
public:
    virtual ~WindowOps() = default;

    virtual std::string EditText(EditId id) const = 0;
    // Whether the edit holds `text`: what a loop that reads a field every turn asks, without a copy
    // where the window can compare in place.
    virtual bool EditTextIs(EditId id, std::string_view text) const { return EditText(id) == text; }
    // Runs the edit's change handler at once, and only when the text really changes.
    virtual void SetEditText(EditId id, const std::string& text) = 0;

    virtual std::int32_t TrackBarPosition(TrackBarId id) const = 0;
    // Clamps into the bar's range; runs the change handler only when the position changes.
    virtual void SetTrackBarPosition(TrackBarId id, std::int32_t position) = 0;

    virtual void SetPanelColour(PanelId id, Rgb colour) = 0;

    // The client area's pixels; a write shows at the next pump.
    virtual Canvas& ClientCanvas() = 0;
    // False when nobody will ever look at the client area (a command-line run, a sweep's
    // worker): a run may then leave its steps undrawn.
    virtual bool CanvasSeen() const { return true; }
    // Erase the client area to the form's background colour.
    virtual void Invalidate() = 0;
    // Carry out pending repaints now.
    virtual void Update() = 0;

    // Dispatch every pending user event to its handler, then return.
    virtual void ProcessMessages() = 0;
    // Counts at once up to `most` of the next pumps where each would surely run no handler and
    // change nothing but the count of pumps made, and returns how many it counted; 0 when the
    // next pump must be made. A window that cannot tell says 0.
    virtual std::int32_t PumpQuietly(std::int32_t /*most*/) { return 0; }
    virtual void SetCursor(Cursor cursor) = 0;
    // Block without pumping events.
    virtual void Sleep(std::int32_t milliseconds) = 0;
    // Play a wave file to its end; a missing file plays the default sound.
    virtual void PlaySound(std::string_view path) = 0;
};

} // namespace morvale
