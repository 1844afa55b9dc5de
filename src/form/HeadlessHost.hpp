// A host without a window, for tests and the window's sweep run from the command line or Python
// (HeadlessSweep). Pumping events replays a script of user actions (a click at the 3rd pump,
// text typed at the 10th, ...), so nested handlers run exactly where a real user's would.
// Sleeps, sounds, cursors and errors are recorded.
#pragma once

#include "form/Host.hpp"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace morvale {

class TForm1;

class HeadlessHost final : public Host {
public:
    using Action = std::function<void(TForm1& form)>;
    using PumpHook = std::function<void(TForm1& form, int pumpNumber)>;
    using PictureLoader = std::function<Picture(const std::string& path)>;

    // The form whose handlers the script drives; set before the first pump.
    void Attach(TForm1& form) { form_ = &form; }

    // Runs `action` inside pump number `pumpNumber` (counting from 1).
    void AtPump(int pumpNumber, Action action);
    // Runs `hook` inside every pump whose number is a multiple of `period`, after the scripted
    // actions of that pump. The pumps between, where nothing is scripted, can be counted at once
    // (PumpQuietly): the command line's watcher looks every few hundred pumps.
    void EveryPump(PumpHook hook, int period = 1)
    {
        everyPump_ = std::move(hook);
        everyPumpPeriod_ = std::max(period, 1);
    }

    // Answers for the next dialogs, in order; an empty answer is a cancel.
    void QueueDialogAnswer(std::optional<std::string> fileName);
    void SetPictureLoader(PictureLoader loader) { pictureLoader_ = std::move(loader); }
    // Really sleep instead of only recording (the command line's displayed runs).
    void SetRealSleep(bool realSleep) { realSleep_ = realSleep; }
    // Nobody will look at the canvas (the command line): runs may leave their steps undrawn.
    void SetCanvasSeen(bool seen) { canvasSeen_ = seen; }

    int Pumps() const { return pumps_; }
    int Repaints() const { return repaints_; }
    // The first RecordLimit sleeps; a run that never ends must not grow memory for ever.
    const std::vector<std::int32_t>& Sleeps() const { return sleeps_; }
    static constexpr std::size_t RecordLimit = 10000;
    const std::vector<std::string>& Sounds() const { return sounds_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<Cursor>& Cursors() const { return cursors_; }

    void PumpEvents() override;
    std::int32_t PumpQuietly(std::int32_t most) override;
    void RepaintNow() override { ++repaints_; }
    bool CanvasSeen() const override { return canvasSeen_; }
    void SetCursor(Cursor cursor) override { cursors_.push_back(cursor); }
    void Sleep(std::int32_t milliseconds) override;
    void PlaySound(std::string_view path) override { sounds_.emplace_back(path); }
    std::optional<std::string> ChoosePicture(Season season) override;
    std::optional<std::string> ChooseSaveFile(SaveTarget target) override;
    Picture LoadPicture(const std::string& path) override;
    void ShowError(const std::string& message) override { errors_.push_back(message); }

private:
    std::optional<std::string> NextDialogAnswer();

    TForm1* form_ = nullptr;
    std::multimap<int, Action> script_;
    PumpHook everyPump_;
    int everyPumpPeriod_ = 1;
    std::deque<std::optional<std::string>> dialogAnswers_;
    PictureLoader pictureLoader_;
    bool realSleep_ = false;
    bool canvasSeen_ = true;
    int pumps_ = 0;
    int repaints_ = 0;
    std::vector<std::int32_t> sleeps_;
    std::vector<std::string> sounds_;
    std::vector<std::string> errors_;
    std::vector<Cursor> cursors_;
};

} // namespace morvale
