#include "landscapes/Patches.hpp"

#include "landscapes/FastPatches.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <cmath>

namespace morvale {

void PlacePatchReference(World& world, std::int32_t centreX, std::int32_t centreY,
                         std::int32_t share, long double spread, std::int32_t& bad)
{
    for (std::int32_t placement = 0; placement < share; ++placement) {
        // x must be finished before y is drawn, since a replacement takes its own draw in between.
        const std::int32_t x = PatchCoordinate(world, GaussianDeviate(world, centreX, spread), bad);
        const std::int32_t y = PatchCoordinate(world, GaussianDeviate(world, centreY, spread), bad);
        ++world.ResourceGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }
}

PatchesDrawn DrawPatches(World& world, std::int32_t count, std::int32_t width, double errorBound)
{
    if (count == 0) {
        throw DivisionByZeroError();
    }
    const std::int32_t share = PatchFoodTotal / count;
    if (share <= 0) {
        // Nothing would be placed: a negative count makes no patch at all, and a count above
        // the food total would only draw centres that the agents' placement reseeds away.
        PatchesDrawn none;
        if (count > 0) {
            none.report.badIndices = 0;
        }
        return none;
    }
    const long double spread =
        static_cast<long double>(width) / std::sqrt(static_cast<double>(count));
    FastPatchPlacer fast(errorBound);
    std::int32_t bad = 0;
    std::int64_t badOverAllPatches = 0;
    for (std::int32_t patch = 0; patch < count; ++patch) {
        // Counted afresh for every patch: the field shows the last patch's count.
        bad = 0;
        const std::int32_t centreX = RandomBelow(world, GridSize);
        const std::int32_t centreY = RandomBelow(world, GridSize);
        if (world.Policy.referenceForms) {
            PlacePatchReference(world, centreX, centreY, share, spread, bad);
        } else {
            fast.Place(world, centreX, centreY, share, spread, bad);
        }
        badOverAllPatches += bad;
    }
    return {{bad}, fast.Counts(), badOverAllPatches};
}

PatchesDrawn FillPatchesCounted(World& world, const LandscapeSettings& settings, double errorBound)
{
    SeedFromClock(world);
    return DrawPatches(world, settings.patches, settings.width, errorBound);
}

LandscapeReport FillPatches(World& world, const LandscapeSettings& settings)
{
    return FillPatchesCounted(world, settings).report;
}

void FillPatchesFromFields(World& world, WindowOps& window)
{
    // The window's order: the seed is drawn before the fields are read, so a field that is not
    // a number fails after it, and the count is read (and fails) before the width.
    SeedFromClock(world);
    const std::int32_t count = StrToInt(window.EditText(EditId::Patches));
    const std::int32_t width = StrToInt(window.EditText(EditId::Width));
    ShowLandscapeReport(DrawPatches(world, count, width).report, window);
}

} // namespace morvale
