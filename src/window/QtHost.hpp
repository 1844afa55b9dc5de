// The form's platform on Qt Widgets: event pumping that first mirrors the form into its
// window, the application's cursor, file dialogs, the error box, sleep and sound. Owned by
// main() (or a test) beside the window it serves; GUI thread only.
#pragma once

#include "form/Host.hpp"
#include "sound/SoundPlayer.hpp"

#include <QString>
#include <QTimer>

#include <array>
#include <chrono>

namespace morvale {

class MainWindow;

class QtHost : public Host {
public:
    explicit QtHost(SoundPlayer& sound);

    // The window to mirror into; before the first pump.
    void Attach(MainWindow& window) { window_ = &window; }

    void PumpEvents() override;
    std::int32_t PumpQuietly(std::int32_t most) override;
    void RepaintNow() override;
    void SetCursor(Cursor cursor) override;
    void Sleep(std::int32_t milliseconds) override;
    void PlaySound(std::string_view path) override;
    std::optional<std::string> ChoosePicture(Season season) override;
    std::optional<std::string> ChooseSaveFile(SaveTarget target) override;
    Picture LoadPicture(const std::string& path) override;
    void ShowError(const std::string& message) override;

private:
    SoundPlayer& sound_;
    MainWindow* window_ = nullptr;
    static constexpr std::chrono::microseconds PollInterval{1000};
    std::chrono::steady_clock::time_point lastPoll_;
    // Wakes a paused run's pump when no user event comes.
    QTimer pausedWake_;
    // Each dialog offers the file chosen in it last time.
    std::array<QString, 4> lastPictures_;
    std::array<QString, 2> lastSaveFiles_;
};

} // namespace morvale
