#include "form/HeadlessSweep.hpp"

#include "drive/Checks.hpp"
#include "drive/Session.hpp"
#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "runs/MultipleRuns.hpp"
#include "world/StrToInt.hpp"

#include <chrono>
#include <memory>

namespace morvale {

namespace {

// Pumps between two looks of a watcher at a sweep.
constexpr int WatcherPumpPeriod = 256;

// The session's settings put into the form as the window's controls would take them: the two
// lists, the patches fields that were given, then the pictures loaded and "BMP to Array".
void SetFormFrom(TForm1& form, World& world, const drive::Session& session,
                 const drive::CommonOptions& common)
{
    form.SelectItem(ComboBoxId::Resource, session.Landscape());
    form.SelectItem(ComboBoxId::Move, session.Move());
    if (common.patches) {
        form.SetEditText(EditId::Patches, IntToStr(*common.patches));
    }
    if (common.width) {
        form.SetEditText(EditId::Width, IntToStr(*common.width));
    }
    session.PutPicturesInto(world);
}

} // namespace

drive::SweepOutcome SequentialSweep(const drive::SweepRequest& request, const PictureLoader& loader,
                                    drive::Watcher* watcher, const drive::WorldInspector& inspect)
{
    drive::CheckPopulation(request.population);
    const drive::Session session(request.common, loader);
    const std::unique_ptr<World> made = MakeWorld();
    World& world = *made;
    world.SeedClock = &session.SeedClock();
    HeadlessHost host;
    TForm1 form(world, host);
    host.Attach(form);
    // The command line never shows the form's canvas.
    host.SetCanvasSeen(false);
    host.SetPictureLoader(loader);
    SetFormFrom(form, world, session, request.common);
    form.SetTrackBarPosition(TrackBarId::InitialPopulation, request.population);
    form.SetEditText(EditId::Increment, IntToStr(request.increment));
    form.SetSweepWorkers(drive::Workers(request.jobs));

    drive::SweepOutcome outcome;
    form.SetSweepRunObserver(
        [&outcome](const RunRecord& record) { outcome.rows.push_back(record); });
    if (watcher != nullptr) {
        // The ration under way is not done yet. Looking every few hundred pumps answers a stop
        // within microseconds, and lets the pumps of a run taken from a worker be counted at once.
        host.EveryPump(
            [&world, watcher](TForm1&, int) {
                watcher->Progress(world.Ration - FirstRation, world.Runs);
                if (watcher->StopAsked()) {
                    world.StopRequested = 1;
                }
            },
            WatcherPumpPeriod);
    }
    const auto started = std::chrono::steady_clock::now();
    form.ButtonMultipleRunsStartClick();
    outcome.seconds = drive::SecondsSince(started);
    if (inspect) {
        inspect(world);
    }
    outcome.kind = "sequential";
    outcome.landscape = world.ResourceChoice;
    outcome.move = world.MoveChoice;
    outcome.histogram = std::make_unique<StatsTable>(world.StatsGrid);
    outcome.runs = world.Runs;
    outcome.increment = world.Increment;
    outcome.seed = session.SeedUsed();
    outcome.sweepClock = static_cast<std::int64_t>(world.RunsElapsed * 86400.0);
    return outcome;
}

} // namespace morvale
