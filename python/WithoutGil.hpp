// Runs engine code with the GIL released, and turns a Ctrl-C seen meanwhile into Python's
// KeyboardInterrupt. Used by the module's functions on the calling Python thread; the engine
// code may not touch Python objects.
#pragma once

#include "ProgressDisplay.hpp"
#include "StopPoll.hpp"
#include "drive/Watcher.hpp"

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <optional>

namespace morvale::python {

namespace py = pybind11;

// Answers the engine's stop poll: with the GIL held, lets Python run its signal handlers. A
// handler that raises (Ctrl-C's KeyboardInterrupt) stops the engine, and the caller re-raises
// that same exception once the engine has returned.
class SignalWatch final {
public:
    std::function<bool()> Question()
    {
        return [this] {
            const py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() == 0) {
                return false;
            }
            raised_ = std::make_unique<py::error_already_set>();
            return true;
        };
    }

    [[noreturn]] void Raise() const { throw *raised_; }

private:
    std::unique_ptr<py::error_already_set> raised_;
};

// Hands the poll to the driver as its watcher's stop question, and a sweep's progress to the
// display, if any; a display whose function raised stops the work as Ctrl-C does.
class PollWatcher final : public drive::Watcher {
public:
    PollWatcher(StopPoll& poll, ProgressDisplay* display) : poll_(poll), display_(display) {}
    void Progress(std::int32_t rationsDone, std::int64_t runs) override
    {
        if (display_ != nullptr) {
            display_->RecordRations(rationsDone, runs);
        }
    }
    bool StopAsked() override
    {
        return poll_.Check() || (display_ != nullptr && display_->Failed());
    }

private:
    StopPoll& poll_;
    ProgressDisplay* display_;
};

// Runs `work(watcher)` with the GIL released; Ctrl-C stops it (the driver returns what it has)
// and raises in Python. The display, when given, shows the last numbers and closes first.
template <typename Work> auto WithoutGil(Work work, ProgressDisplay* display = nullptr)
{
    SignalWatch watch;
    StopPoll poll(watch.Question());
    PollWatcher watcher(poll, display);
    std::optional<decltype(work(watcher))> result;
    {
        const py::gil_scoped_release release;
        result.emplace(work(watcher));
    }
    if (display != nullptr) {
        display->Finish();
    }
    if (poll.Stopped()) {
        watch.Raise();
    }
    return std::move(*result);
}

} // namespace morvale::python
