// A window's world put back, between its runs, to the one a newly started program has, so that
// a run the lab opens in the window repeats its stored figures and state whatever ran before.
// Used by the main window on its GUI thread; the world is the form's.
#pragma once

#include "world/World.hpp"

namespace morvale {

// Renews everything a run and its state hash read that the window's Start does not set afresh:
// the random sources (the patches' deviates come from a source that nothing seeds), the sweep's
// counters and Increment, the agent table, the last figures. Kept is what the window's controls
// and hooks gave the world: the settings, the display and Find Agents switches, the season
// pictures and their grids, the policy, the clocks and the observer. Call it between runs only,
// never from a running loop's pump.
void RenewWindowWorld(World& world);

} // namespace morvale
