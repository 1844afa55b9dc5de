#include "Commands.hpp"

#include "Catalog.hpp"
#include "engine/RunSetup.hpp"
#include "export/GridTextFile.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

namespace morvale::cli {

namespace {

std::int64_t FieldValue(TForm1& form, EditId id)
{
    const std::string text = form.EditText(id);
    return text.empty() ? 0 : std::stoll(text);
}

void PrintTable(std::ostream& out, const nlohmann::ordered_json& result)
{
    for (const auto& [key, value] : result.items()) {
        if (value.is_array()) {
            continue;
        }
        out << key << std::string(key.size() < 16 ? 16 - key.size() : 1, ' ') << value.dump()
            << '\n';
    }
}

void Print(std::ostream& out, const nlohmann::ordered_json& result, bool json)
{
    if (json) {
        out << result.dump() << '\n';
    } else {
        PrintTable(out, result);
    }
}

// Stops the run as the Stop button would once iteration `last` has been stepped.
void StopAfter(HeadlessHost& host, World& world, std::int32_t last)
{
    host.EveryPump([&world, last](TForm1&, int) {
        if (world.Iterations > last) {
            world.StopRequested = 1;
        }
    });
}

} // namespace

void RunCommand(const RunOptions& options, std::ostream& out)
{
    if (options.population < 0 || options.population > MaxAgents) {
        throw MorvaleError("population must be from 0 to 50");
    }
    Session session(options.common);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    world.Ration = options.ration;
    world.Population = options.population;
    if (options.maxIterations) {
        StopAfter(session.Host(), world, *options.maxIterations);
    }
    form.ButtonStartClick();
    if (!options.saveResource.empty()) {
        WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
    }
    nlohmann::ordered_json result;
    result["begin_food"] = world.BeginFood;
    result["present_food"] = world.PresentFood;
    result["efficiency"] = world.Efficiency;
    result["iterations"] = world.Iterations;
    result["days"] = world.Days;
    result["mean_survival"] = FieldValue(form, EditId::Mean);
    result["stddev_survival"] = FieldValue(form, EditId::StdDev);
    result["max_food"] = world.MaxGlobalFood;
    result["min_food"] = world.MinGlobalFood;
    result["seed"] = session.SeedUsed();
    Print(out, result, options.json);
}

void LandscapeCommand(const LandscapeOptions& options, std::ostream& out)
{
    Session session(options.common);
    World& world = session.GetWorld();
    FillZero(world, session.Form());
    ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world,
                                                                                session.Form());
    ComputeTotalFood(world);
    ComputeMaxFood(world);
    ComputeMinFood(world);
    if (!options.saveResource.empty()) {
        WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
    }
    nlohmann::ordered_json result;
    result["landscape"] = LandscapeName(world.ResourceChoice);
    result["total_food"] = world.TotalFood;
    result["max_food"] = world.MaxGlobalFood;
    result["min_food"] = world.MinGlobalFood;
    result["seed"] = session.SeedUsed();
    Print(out, result, options.json);
}

void SweepCommand(const SweepOptions& options, std::ostream& out, std::ostream& err)
{
    if (options.population < 0 || options.population > MaxAgents) {
        throw MorvaleError("population must be from 0 to 50");
    }
    Session session(options.common);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    form.SetTrackBarPosition(TrackBarId::InitialPopulation, options.population);
    form.SetEditText(EditId::Increment, IntToStr(options.increment));

    const auto started = std::chrono::steady_clock::now();
    if (options.progress) {
        auto lastShown = started;
        session.Host().EveryPump([&](TForm1&, int) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown < std::chrono::milliseconds(200)) {
                return;
            }
            lastShown = now;
            const double elapsed = std::chrono::duration<double>(now - started).count();
            err << "\rration " << world.Ration << ", runs " << world.Runs << ", "
                << static_cast<long>(elapsed) << " s   " << std::flush;
        });
    }
    form.ButtonMultipleRunsStartClick();
    if (options.progress) {
        err << '\r' << std::string(40, ' ') << '\r' << std::flush;
    }
    if (!options.saveStatistics.empty()) {
        WriteFileAtomically(options.saveStatistics, FormatStatsGrid(world));
    }
    nlohmann::ordered_json result;
    result["landscape"] = LandscapeName(world.ResourceChoice);
    result["move"] = MoveName(world.MoveChoice);
    result["population"] = options.population;
    result["increment"] = world.Increment;
    result["runs"] = world.Runs;
    result["seconds"] = FieldValue(form, EditId::SecondsElapsed);
    result["seed"] = session.SeedUsed();
    result["histogram"] = world.StatsGrid;
    Print(out, result, options.json);
}

} // namespace morvale::cli
