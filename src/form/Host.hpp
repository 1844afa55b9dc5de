// What the form needs from the platform it runs on: event pumping, repaint, cursor, sleep,
// sound, file dialogs, picture decoding and the error box. The Qt window and the headless
// host (tests, the command line, Python) implement it. The thread of the form it serves only
// (in the window, the GUI thread).
#pragma once

#include "world/Picture.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvale {

enum class SaveTarget { ResourceGrid, StatsGrid };

class Host {
public:
    virtual ~Host() = default;

    // Run the handlers of every pending user event, then return.
    virtual void PumpEvents() = 0;
    // Counts at once up to `most` of the next pumps that would surely run no handler, and
    // returns how many (WindowOps::PumpQuietly); 0 where the host cannot tell.
    virtual std::int32_t PumpQuietly(std::int32_t /*most*/) { return 0; }
    // Show pending changes of the form and its canvas now.
    virtual void RepaintNow() = 0;
    // False when the canvas is never shown to anyone (the command line's runs).
    virtual bool CanvasSeen() const { return true; }
    virtual void SetCursor(Cursor cursor) = 0;
    virtual void Sleep(std::int32_t milliseconds) = 0;
    virtual void PlaySound(std::string_view path) = 0;

    // The picture-open dialog of a season; the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> ChoosePicture(Season season) = 0;
    // A save dialog; the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> ChooseSaveFile(SaveTarget target) = 0;
    // Decodes a picture file; throws PictureError.
    virtual Picture LoadPicture(const std::string& path) = 0;

    virtual void ShowError(const std::string& message) = 0;
};

} // namespace morvale
