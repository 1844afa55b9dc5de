// Runs engine code with the GIL released, and turns a Ctrl-C seen meanwhile into Python's
// KeyboardInterrupt. Used by the module's functions on the calling Python thread; the engine
// code may not touch Python objects.
#pragma once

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

// Hands the poll to the driver as its watcher's stop question.
class PollWatcher final : public drive::Watcher {
public:
    explicit PollWatcher(StopPoll& poll) : poll_(poll) {}
    bool StopAsked() override { return poll_.Check(); }

private:
    StopPoll& poll_;
};

// Runs `work(watcher)` with the GIL released; Ctrl-C stops it (the driver returns what it has)
// and raises in Python.
template <typename Work> auto WithoutGil(Work work)
{
    SignalWatch watch;
    StopPoll poll(watch.Question());
    PollWatcher watcher(poll);
    std::optional<decltype(work(watcher))> result;
    {
        const py::gil_scoped_release release;
        result.emplace(work(watcher));
    }
    if (poll.Stopped()) {
        watch.Raise();
    }
    return std::move(*result);
}

} // namespace morvale::python
