/*
 * Copies a session's current choices into the settings of an independent sweep, while population,
 * increment and seed come from the caller.
 */
#include "SweepSetup.hpp"

namespace morvale::cli {

IndependentSweepSettings IndependentSettingsFor(Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed)
{
    World& world = session.GetWorld();
    IndependentSweepSettings settings;
    settings.landscape = world.ResourceChoice;
    settings.move = world.MoveChoice;
    settings.population = population;
    settings.increment = increment;
    // Both fields are passed on as the form's text, not parsed here.
    settings.patchesText = session.Form().EditText(EditId::Patches);
    settings.widthText = session.Form().EditText(EditId::Width);
    settings.seasonGrids = world.SeasonGrids;
    settings.seed = seed;
    return settings;
}

} // namespace morvale::cli
