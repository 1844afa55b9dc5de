#include "form/RunSettings.hpp"

#include "form/Form.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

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

} // namespace

void SetFormToPoint(TForm1& form, const PlanPoint& point)
{
    for (const std::string& picture : point.pictures) {
        if (!picture.empty()) {
            throw InputError("a run with season pictures cannot be opened in the window; load " +
                             picture + " with the season's button instead");
        }
    }
    form.SelectItem(ComboBoxId::Resource, point.landscape);
    form.SelectItem(ComboBoxId::Move, point.move);
    form.TypeText(EditId::InitialPopulation, IntToStr(point.population));
    form.TypeText(EditId::Ration, IntToStr(point.ration));
    form.TypeText(EditId::Patches, IntToStr(point.patches));
    form.TypeText(EditId::Width, IntToStr(point.width));
    const World& world = form.GetWorld();
    RequireHeld("population", point.population, world.Population);
    RequireHeld("ration", point.ration, world.Ration);
}

} // namespace morvale
