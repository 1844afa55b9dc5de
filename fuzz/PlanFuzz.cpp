// Fuzzes the plan reader: the first byte chooses the format (odd: JSON, even: TOML), the rest is
// the plan's text. Any text either gives a plan within the plan limits or a PlanError that
// names its line, never a crash, and reading the same text twice gives the same plan.
#include "plans/Plan.hpp"
#include "records/RunSeeds.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string name = (data[0] & 1U) != 0 ? "fuzz.json" : "fuzz.toml";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const morvale::Plan plan = morvale::ParsePlan(text, name);
        const std::int64_t runs = morvale::RunCount(plan);
        Check(runs >= 1 && runs <= morvale::MostRunsInAPlan);
        Check(plan.hash.size() == 16U);
        Check(morvale::ParsePlan(text, name).hash == plan.hash);
        const std::int64_t points = morvale::PointCount(plan);
        for (const std::int64_t point : {std::int64_t{0}, points - 1}) {
            const morvale::PlanPoint values = morvale::PointAt(plan, point);
            Check(values.ration >= 0 && values.ration <= morvale::HighestRation);
            const std::int64_t seed = morvale::ExperimentRunSeed(plan.seed, values, 1);
            Check(seed >= 0 && seed <= 0xFFFFFFFFLL);
        }
    } catch (const morvale::PlanError& error) {
        // Every message names the file first, and a line unless it is about the whole plan.
        const std::string message = error.what();
        Check(message.rfind(name + ": ", 0) == 0);
    }
    return 0;
}
