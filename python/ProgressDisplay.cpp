/*
 * Shows a driver call's progress through a tqdm bar or the caller's function. The driving thread
 * leaves its latest numbers in numbers_ without the GIL, and takes the GIL only when a showing is
 * due. A Python error raised while showing is kept in failure_, which stops further showings until
 * Finish rethrows it. Finish has to follow the last Record, since it shows those numbers and
 * closes the bar.
 */
#include "ProgressDisplay.hpp"

#include "drive/PlanTiming.hpp"
#include "drive/StoreFollower.hpp"
#include "runs/MultipleRuns.hpp"

#include <cstdio>

namespace morvale::python {

namespace {

constexpr auto ShowInterval = std::chrono::milliseconds(100);

// Really imports the module, so one that is installed but raises while loading counts as absent.
bool Imports(const char* module)
{
    try {
        py::module_::import(module);
        return true;
    } catch (const py::error_already_set&) {
        return false;
    }
}

bool InKernel()
{
    // Looks among the loaded modules instead of importing, because ipykernel can be imported
    // outside a kernel too.
    return py::module_::import("sys").attr("modules").contains("ipykernel");
}

// Jupyter's widget bar needs ipywidgets; without it tqdm's text bar, which a notebook shows too.
py::object BarClass()
{
    if (InKernel() && Imports("ipywidgets")) {
        return py::module_::import("tqdm.notebook").attr("tqdm");
    }
    return py::module_::import("tqdm").attr("tqdm");
}

} // namespace

bool InteractiveSession()
{
    const py::module_ sys = py::module_::import("sys");
    // sys.ps1 exists only at an interactive prompt; the flag covers `python -i`, where a script
    // runs before the prompt appears.
    if (py::hasattr(sys, "ps1") || sys.attr("flags").attr("interactive").cast<int>() != 0 ||
        InKernel()) {
        return true;
    }
    if (!sys.attr("modules").contains("IPython")) {
        return false;
    }
    // A plain script may import IPython as well, so being loaded is not enough: get_ipython()
    // gives None when no shell is running.
    return !sys.attr("modules")["IPython"].attr("get_ipython")().is_none();
}

// shown_ starts at the call's start, so a call shorter than ShowInterval is shown by Finish alone.
// callsPerClockRead must not be 0, as RecordRations divides by it.
ProgressDisplay::ProgressDisplay(const py::object& choice, ProgressOf what,
                                 std::uint32_t callsPerClockRead)
    : what_(what), unit_(what == ProgressOf::Rations ? "rations" : "runs"),
      callsPerClockRead_(callsPerClockRead), started_(std::chrono::steady_clock::now()),
      shown_(started_)
{
    if (PyCallable_Check(choice.ptr()) != 0) {
        callback_ = choice;
        enabled_ = true;
        return;
    }
    // The check is for a real bool, so progress=1 is refused and not read as True.
    if (!choice.is_none() && !PyBool_Check(choice.ptr())) {
        throw py::type_error("progress must be True, False, None or a callable, not " +
                             py::repr(choice).cast<std::string>());
    }
    enabled_ = choice.is_none() ? InteractiveSession() : choice.cast<bool>();
    if (enabled_) {
        // Looked up only when enabled, so progress=False does not import tqdm. The bar itself
        // waits for the first Show, when the total is known.
        callback_ = BarClass();
        makesBar_ = true;
    }
}

ProgressDisplay::~ProgressDisplay()
{
    // Finish empties bar_, so a bar is still here only when Finish was not reached. The GIL must
    // be held.
    if (bar_) {
        try {
            bar_.attr("close")();
        } catch (const py::error_already_set&) {
            // Unwinding already: the first error is the one the caller sees.
        }
    }
}

void ProgressDisplay::RecordRations(std::int32_t rationsDone, std::int64_t runs)
{
    if (what_ != ProgressOf::Rations) {
        return;
    }
    constexpr std::int64_t Rations = LastRation - FirstRation + 1;
    numbers_ = ProgressNumbers{rationsDone, Rations, rationsDone, runs, 0};
    // With callsPerClockRead_ at 100, the clock is read at calls 100, 200 and so on; numbers_ is
    // fresh at every call regardless.
    if (enabled_ && !failure_ && ++calls_ % callsPerClockRead_ == 0) {
        ShowWhenDue();
    }
}

void ProgressDisplay::Record(const ExperimentProgress& progress)
{
    // With 30 runs reused and 10 computed of 100, done is 40 and 60 are left, but the rate comes
    // from the 10 alone.
    const std::int64_t done = progress.reused + progress.computed;
    numbers_ = ProgressNumbers{done, progress.total, progress.computed, done, progress.failed};
    if (enabled_ && !failure_) {
        ShowWhenDue();
    }
}

void ProgressDisplay::ShowWhenDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < ShowInterval) {
        return;
    }
    shown_ = now;
    const py::gil_scoped_acquire gil;
    Show();
}

ProgressDisplay::Reading ProgressDisplay::Read() const
{
    Reading reading;
    reading.elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    reading.rate =
        drive::RateAndTimeLeft(numbers_.computed, reading.elapsed, numbers_.total - numbers_.done);
    return reading;
}

py::dict ProgressDisplay::Report(const Reading& reading) const
{
    py::dict report;
    report["done"] = numbers_.done;
    report["total"] = numbers_.total;
    report["unit"] = unit_;
    report["runs"] = numbers_.runs;
    report["failed"] = numbers_.failed;
    report["rate"] = reading.rate.perSecond;
    report["elapsed"] = reading.elapsed;
    report["seconds_left"] = reading.rate.secondsLeft
                                 ? py::object(py::float_(*reading.rate.secondsLeft))
                                 : py::object(py::none());
    return report;
}

// After the bar's "done/total unit": as the command line's bar says it.
std::string ProgressDisplay::BarText(const Reading& reading) const
{
    char rate[48];
    std::snprintf(rate, sizeof rate, "%.1f %s/s", reading.rate.perSecond, unit_.c_str());
    // A sweep's bar counts rations, so its runs go in front, as in "120 runs, 3.5 rations/s"; an
    // experiment's bar counts runs already.
    std::string text = what_ == ProgressOf::Rations
                           ? std::to_string(numbers_.runs) + " runs, " + rate
                           : std::string(rate);
    text += ", elapsed " + drive::ClockText(reading.elapsed) + ", left " +
            (reading.rate.secondsLeft ? drive::ClockText(*reading.rate.secondsLeft) : "?");
    if (numbers_.failed > 0) {
        text += ", " + std::to_string(numbers_.failed) + " failed";
    }
    return text;
}

void ProgressDisplay::Show(bool redraw)
{
    try {
        const Reading reading = Read();
        if (!makesBar_) {
            callback_(Report(reading));
            return;
        }
        if (!bar_) {
            bar_ = callback_(py::arg("total") = numbers_.total, py::arg("unit") = unit_,
                             py::arg("bar_format") =
                                 "{percentage:3.0f}%|{bar}| {n_fmt}/{total_fmt} {unit}{postfix}");
        }
        // The numbers are running totals, so n is set outright; tqdm's update() would add them up.
        // The text goes in unrefreshed, so that one refresh draws both.
        bar_.attr("n") = numbers_.done;
        bar_.attr("set_postfix_str")(BarText(reading), py::arg("refresh") = false);
        if (redraw) {
            bar_.attr("refresh")();
        }
    } catch (const py::error_already_set& error) {
        failure_ = std::make_unique<py::error_already_set>(error);
    }
}

void ProgressDisplay::Finish()
{
    // The bar's close draws it once more, with the last numbers.
    if (enabled_ && !failure_) {
        Show(false);
    }
    if (bar_) {
        // Taken out of bar_ first, so that the destructor does not close it again should close()
        // raise.
        py::object bar = std::move(bar_);
        bar_ = py::object();
        bar.attr("close")();
    }
    if (failure_) {
        throw *failure_;
    }
}

} // namespace morvale::python
