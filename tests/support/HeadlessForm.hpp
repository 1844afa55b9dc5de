// The main window on the headless host, over a fresh world whose seeds come from a fixed clock:
// what the form, sweep and file tests drive. A script of user actions fires in order, each at
// the first pump where its condition holds (an iteration reached, some pumps after the previous
// action), so a test does not depend on how many pumps a run's set-up makes. A guard ends any
// loop that runs away, so a broken stop rule fails the test instead of hanging it.
#pragma once

#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "world/Clock.hpp"
#include "world/Colour.hpp"
#include "world/World.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace morvale {

inline void PrintTo(const Rgb& colour, std::ostream* out)
{
    *out << "Rgb(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue}
         << ')';
}

inline constexpr std::int64_t TestSeedSecond = 1000;

// The five run-control panels, left to right.
struct RunPanels {
    Rgb start;
    Rgb pause;
    Rgb step;
    Rgb resume;
    Rgb stop;
    friend bool operator==(const RunPanels&, const RunPanels&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RunPanels& panels)
    {
        const auto print = [&out](const char* name, Rgb colour) {
            out << name << '=';
            PrintTo(colour, &out);
            out << ' ';
        };
        print("start", panels.start);
        print("pause", panels.pause);
        print("step", panels.step);
        print("resume", panels.resume);
        print("stop", panels.stop);
        return out;
    }
};

inline RunPanels PanelsOf(const TForm1& form)
{
    return RunPanels{
        form.PanelControl(PanelId::Start).Colour(), form.PanelControl(PanelId::Pause).Colour(),
        form.PanelControl(PanelId::Step).Colour(), form.PanelControl(PanelId::Resume).Colour(),
        form.PanelControl(PanelId::Stop).Colour()};
}

// All the food on the grid, without touching the world's counters.
inline std::int64_t FoodOf(const World& world)
{
    std::int64_t total = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            total += cell;
        }
    }
    return total;
}

class HeadlessForm {
public:
    using Action = std::function<void()>;

    // Far more pumps than any test's loop needs; past it every loop is told to end.
    static constexpr int MaxPumps = 200000;

    HeadlessForm()
    {
        world->SeedClock = &seedClock;
        host.Attach(form);
        host.EveryPump([this](TForm1& /*form*/, int pump) { OnPump(pump); });
    }
    HeadlessForm(const HeadlessForm&) = delete;
    HeadlessForm& operator=(const HeadlessForm&) = delete;

    // At the pump that opens iteration `iteration` of a displayed run, before its agents act.
    void AtIteration(std::int32_t iteration, Action action)
    {
        When([this, iteration] { return world->Iterations == iteration; }, std::move(action));
    }
    // `pumps` pumps after the previous scripted action; as the first action, at pump `pumps`.
    void PumpsLater(int pumps, Action action)
    {
        const std::size_t index = script_.size();
        script_.push_back(Step{[this, index, pumps](int pump) {
                                   const int since = index == 0 ? 0 : script_[index - 1].firedAt;
                                   return pump >= since + pumps;
                               },
                               std::move(action)});
    }
    void When(std::function<bool()> condition, Action action)
    {
        script_.push_back(Step{[condition = std::move(condition)](int) { return condition(); },
                               std::move(action)});
    }
    // Runs at every pump, before the script; for recording what a loop shows as it goes.
    void Watch(std::function<void(int pump)> watcher) { watchers_.push_back(std::move(watcher)); }

    bool ScriptDone() const { return next_ == script_.size(); }

    FixedClock seedClock{TestSeedSecond};
    std::unique_ptr<World> world = MakeWorld();
    HeadlessHost host;
    TForm1 form{*world, host};

private:
    struct Step {
        std::function<bool(int pump)> due;
        Action action;
        int firedAt = 0;
    };

    void OnPump(int pump)
    {
        if (pump > MaxPumps) {
            if (!guardTripped_) {
                guardTripped_ = true;
                ADD_FAILURE() << "a loop ran past " << MaxPumps << " pumps; ending it";
            }
            world->StopRequested = 1;
            world->Paused = 0;
            world->FindAgentsOn = 0;
            return;
        }
        for (const auto& watcher : watchers_) {
            watcher(pump);
        }
        // One action at a time: the pumps that an action makes itself fire nothing further.
        if (acting_ || next_ == script_.size() || !script_[next_].due(pump)) {
            return;
        }
        Step& step = script_[next_++];
        step.firedAt = pump;
        acting_ = true;
        step.action();
        acting_ = false;
    }

    std::vector<Step> script_;
    std::vector<std::function<void(int)>> watchers_;
    std::size_t next_ = 0;
    bool acting_ = false;
    bool guardTripped_ = false;
};

} // namespace morvale
