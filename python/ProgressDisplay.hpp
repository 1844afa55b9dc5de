// A driver call's progress shown in Python: a tqdm bar (text, or Jupyter's widget where one can
// be drawn) or a function the caller passes, fed with the driver's own numbers and the drive
// layer's rate and time left, so that it says what the command line's bar says. Owned by one
// module function; Record runs on the thread that drives the engine, without the GIL, and takes
// the GIL at most ten times a second to show what it has.
#pragma once

#include "drive/PlanTiming.hpp"
#include "runs/Experiment.hpp"

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morvale::python {

namespace py = pybind11;

// What a display shows: `done` of `total` in `unit`s, `computed` of them in this call (the rate
// counts only these), `runs` the runs so far (a sweep's `done` counts rations).
struct ProgressNumbers {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::int64_t computed = 0;
    std::int64_t runs = 0;
    std::int64_t failed = 0;
};

// A sweep counts rations done (its watcher's numbers), an experiment runs (the plan driver's).
enum class ProgressOf { Rations, Runs };

class ProgressDisplay {
public:
    // `choice` is the function's `progress=` argument: True (a bar), False (nothing), None (a bar
    // in an interactive session or a notebook, nothing in a script) or a callable, which gets one
    // dict per report. Throws TypeError for anything else. Needs the GIL.
    // `callsPerClockRead`: a sequential sweep reports once an iteration, and a clock read each
    // time would cost it; 1 for reports that come a few times a second or once a run.
    ProgressDisplay(const py::object& choice, ProgressOf what, std::uint32_t callsPerClockRead = 1);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Without the GIL, on the driving thread: keeps the numbers; shows them when the last showing
    // is a tenth of a second old. RecordRations does nothing for an experiment's display.
    void RecordRations(std::int32_t rationsDone, std::int64_t runs);
    void Record(const ExperimentProgress& progress);
    // True once the caller's function (or the bar) raised; its exception is kept for Finish.
    bool Failed() const { return static_cast<bool>(failure_); }

    // With the GIL: shows the last numbers and closes the bar; raises what the caller's function
    // raised.
    void Finish();

private:
    // The time since the call began and the drive layer's rate and time left for it.
    struct Reading {
        double elapsed = 0;
        drive::RunRate rate;
    };

    void ShowWhenDue();
    // `redraw` false: the bar takes the numbers and draws them at its next drawing.
    void Show(bool redraw = true);
    Reading Read() const;
    py::dict Report(const Reading& reading) const;
    std::string BarText(const Reading& reading) const;

    ProgressOf what_;
    std::string unit_;
    std::uint32_t callsPerClockRead_;
    py::object callback_; // the caller's function, or a bar class to make the bar from
    py::object bar_;
    bool enabled_ = false;
    bool makesBar_ = false;
    ProgressNumbers numbers_;
    std::uint32_t calls_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point shown_;
    std::unique_ptr<py::error_already_set> failure_;
};

// Whether a bar is wanted by default: an interactive interpreter, IPython or a Jupyter kernel.
bool InteractiveSession();

} // namespace morvale::python
