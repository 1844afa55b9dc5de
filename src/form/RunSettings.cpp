#include "form/RunSettings.hpp"

#include "form/Form.hpp"
#include "landscapes/Seasons.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <optional>
#include <string>

namespace morvale {

namespace {

// The bars clamp what is typed into their fields, so a value the window cannot hold shows as
// another one; the run would then not be the stored one.
void RequireHeld(const char* what, std::int32_t wanted, std::int32_t held)
{
    if (wanted != held) {
        throw InputError("the run's " + std::string(what) + " " + std::to_string(wanted) +
                         " cannot be set in the window (its bar stops at " + std::to_string(held) +
                         ")");
    }
}

// The picture the run's landscape reads, loaded; none for a landscape of no season.
std::optional<Picture> RunsPicture(const PlanPoint& point, const PictureLoader& loader)
{
    const std::optional<std::size_t> season = SeasonOfLandscape(point.landscape);
    if (!season || point.pictures[*season].empty()) {
        return std::nullopt;
    }
    if (!loader) {
        throw PictureError(point.pictures[*season] + ": pictures cannot be loaded here");
    }
    return loader(point.pictures[*season]);
}

// Only the run's own season grid: a fresh run copies no other (FreshRun.hpp).
void PutSeasons(World& world, std::int32_t landscape, std::optional<Picture> picture)
{
    const std::optional<std::size_t> ownSeason = SeasonOfLandscape(landscape);
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        world.SeasonBitmaps[season] = Picture();
        for (auto& column : world.SeasonGrids[season]) {
            column.fill(0);
        }
        if (picture && ownSeason == season) {
            world.SeasonBitmaps[season] = std::move(*picture);
            LoadSeasonGrid(world.SeasonBitmaps[season], world.SeasonGrids[season]);
        }
    }
}

} // namespace

void SetFormToPoint(TForm1& form, const PlanPoint& point, const PictureLoader& loader)
{
    std::optional<Picture> picture = RunsPicture(point, loader);
    form.SelectItem(ComboBoxId::Resource, point.landscape);
    form.SelectItem(ComboBoxId::Move, point.move);
    form.TypeText(EditId::InitialPopulation, IntToStr(point.population));
    form.TypeText(EditId::Ration, IntToStr(point.ration));
    form.TypeText(EditId::Patches, IntToStr(point.patches));
    form.TypeText(EditId::Width, IntToStr(point.width));
    RequireHeld("population", point.population,
                form.TrackBarControl(TrackBarId::InitialPopulation).Position());
    RequireHeld("ration", point.ration, form.TrackBarControl(TrackBarId::Ration).Position());
    World& world = form.GetWorld();
    world.ResourceChoice = point.landscape;
    world.MoveChoice = point.move;
    world.Population = point.population;
    world.Ration = point.ration;
    PutSeasons(world, point.landscape, std::move(picture));
}

} // namespace morvale
