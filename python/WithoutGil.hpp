// Runs engine code with the GIL released, and turns a Ctrl-C seen meanwhile into Python's
// KeyboardInterrupt. Used by the module's functions on the calling Python thread; the engine
// code may not touch Python objects.
#pragma once

#include "StopPoll.hpp"

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>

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

// Runs `drive(poll)` with the GIL released; Ctrl-C stops it and raises in Python.
template <typename Drive> auto WithoutGil(Drive drive)
{
    SignalWatch watch;
    StopPoll poll(watch.Question());
    try {
        const py::gil_scoped_release release;
        return drive(poll);
    } catch (const StoppedByPoll&) {
        watch.Raise();
    }
}

} // namespace morvale::python
