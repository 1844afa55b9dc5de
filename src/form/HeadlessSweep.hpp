// The window's own multiple-runs sweep for the command line and Python: a form on a headless
// host, set as a user would set it from the call's settings (drive::Session), and its Start
// button pressed. Runs through the form because the sweep's runs read the form's bars and
// fields and its handlers write the world back (a ration beyond the bar's 30 is held by the
// field, not the bar), so only the form gives the window's rows, histogram and seeds. One world
// per call; single-threaded.
#pragma once

#include "drive/Drivers.hpp"
#include "drive/Watcher.hpp"

namespace morvale {

// The window's multiple-runs experiment through the form, one world run after run. `watcher`
// may be null; it is told the progress and asked to stop at every pump of the form's events.
drive::SweepOutcome SequentialSweep(const drive::SweepRequest& request, const PictureLoader& loader,
                                    drive::Watcher* watcher,
                                    const drive::WorldInspector& inspect = {});

} // namespace morvale
