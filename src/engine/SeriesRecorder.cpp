/*
 * Builds a run's rows and agent records from running totals instead of rescanning the world. Begin
 * takes the baselines, AfterIteration adds the meals and writes a row when one is due, and End
 * writes the closing row and fills in deaths. Meals and deaths in a row are differences from the
 * row before, so WriteRow moves the "at last row" baselines forward and HalveRows must move them
 * back when it drops a row during a run. Total food is found by subtraction while meals are exact,
 * and by summing the grid otherwise.
 */
#include "engine/SeriesRecorder.hpp"

#include "landscapes/Seasons.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace morvale {

namespace {

struct GridFood {
    std::int64_t sum = 0;
    std::int32_t least = 0;
};

GridFood FoodOnGrid(const World& world)
{
    // The least starts at the largest value so that the first cell replaces it.
    GridFood food{0, std::numeric_limits<std::int32_t>::max()};
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            food.sum += cell;
            food.least = std::min(food.least, cell);
        }
    }
    return food;
}

// Whether every meal at this ration takes exactly the ration from its cell. A meal leaves at
// least 0; its subtraction wraps only for a positive ration and a cell below
// INT32_MIN + ration, and no meal or starvation ever makes a cell lower than the grid's least.
// A ration of 0 or less cannot wrap into a meal (it would leave less than nothing: starvation).
bool MealsCannotWrap(std::int32_t ration, std::int32_t leastFood)
{
    // Widened to 64 bits so the bound itself cannot overflow. For a ration of 3 the lowest cell
    // allowed is -2147483645; one less and the subtraction would wrap.
    return ration <= 0 ||
           std::int64_t{leastFood} >=
               std::int64_t{std::numeric_limits<std::int32_t>::min()} + std::int64_t{ration};
}

std::int32_t StepsBetween(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                          std::int32_t toY)
{
    // The larger of the two axis distances, so a diagonal step counts as one: (3,4) to (5,5) is 2.
    return std::max(std::abs(toX - fromX), std::abs(toY - fromY));
}

} // namespace

SeriesRecorder::SeriesRecorder(RecordSettings settings) : settings_(settings) {}

void SeriesRecorder::Begin(const World& world)
{
    ++runs_;
    rows_.clear();
    agents_.clear();
    every_ = settings_.every;
    running_ = true;
    startIteration_ = world.Iterations;
    nextRowIteration_ = std::int64_t{startIteration_} + every_;
    placed_ = std::min(world.Population, MaxAgents);
    beganRation_ = world.Ration;
    const auto season = SeasonOfLandscape(world.ResourceChoice);
    season_ = season ? static_cast<std::int32_t>(*season) : -1;
    livingAtLastRow_ = world.Living;
    eaten_ = 0;
    eatenAtLastRow_ = 0;
    emptiedAtStart_ = world.FoodEmptiedByStarvation;
    // The one grid pass at the start is made only if rows are wanted. Otherwise beginFood_ and
    // mealsExact_ keep old values, which WriteRow alone reads and is then not called.
    if (settings_.every > 0) {
        const GridFood food = FoodOnGrid(world);
        beginFood_ = food.sum;
        mealsExact_ = MealsCannotWrap(world.Ration, food.least);
    }
    if (settings_.agents) {
        agents_.resize(static_cast<std::size_t>(std::max(placed_, 0)));
        for (std::int32_t i = 0; i < placed_; ++i) {
            const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
            AgentRecord& record = agents_[static_cast<std::size_t>(i)];
            record.agent = i;
            record.startX = record.endX = agent.x;
            record.startY = record.endY = agent.y;
        }
    }
}

std::int32_t SeriesRecorder::MealsThisIteration(const World& world) const
{
    // The loop steps agents below the population as it stands now; only a population lowered
    // during the run (from the window) leaves living agents unstepped.
    const std::int32_t stepped = std::min(world.Population, MaxAgents);
    // An agent that is stepped either eats or starves, so when all placed agents are stepped,
    // those living afterwards are the ones that ate.
    if (stepped >= placed_) {
        return world.Living;
    }
    std::int32_t meals = 0;
    for (std::int32_t i = 0; i < stepped; ++i) {
        meals += world.Agents[static_cast<std::size_t>(i)].alive != 0 ? 1 : 0;
    }
    return meals;
}

void SeriesRecorder::AfterIteration(const World& world)
{
    // The flag stays off even if the ration returns to its first value: Begin checked the cells
    // against that ration only, and another may have lowered them since.
    if (world.Ration != beganRation_) {
        mealsExact_ = false;
    }
    eaten_ += std::int64_t{world.Ration} * MealsThisIteration(world);
    if (settings_.agents) {
        FollowAgents(world);
    }
    // Tested for equality, so this must be called for each iteration; skipping the due one would
    // stop further rows until End.
    if (every_ > 0 && world.Iterations == nextRowIteration_) {
        WriteRow(world);
        nextRowIteration_ += every_;
    }
}

void SeriesRecorder::FollowAgents(const World& world)
{
    // placed_ is in the minimum because agents_ has just that many records, even if the population
    // is raised during the run.
    const std::int32_t stepped = std::min({world.Population, MaxAgents, placed_});
    for (std::int32_t i = 0; i < stepped; ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        // An agent is skipped from the iteration it dies in, so its end cell and distance stay as
        // they were after its last meal.
        if (agent.alive == 0) {
            continue;
        }
        AgentRecord& record = agents_[static_cast<std::size_t>(i)];
        record.foodEaten += world.Ration;
        // Needs the previous end cell, so it comes before endX and endY are overwritten.
        record.cellsMoved += StepsBetween(record.endX, record.endY, agent.x, agent.y);
        record.endX = agent.x;
        record.endY = agent.y;
    }
}

void SeriesRecorder::WriteRow(const World& world)
{
    SeriesRow row;
    row.iteration = world.Iterations - startIteration_;
    row.day = row.iteration / IterationsPerDay;
    row.living = world.Living;
    if (mealsExact_) {
        // Food leaves the grid by meals or by starvation. Starting at 1000, with 60 eaten and 15
        // emptied since the start, 925 is left.
        row.totalFood = beginFood_ - eaten_ - (world.FoodEmptiedByStarvation - emptiedAtStart_);
    } else {
        row.totalFood = FoodOnGrid(world).sum;
    }
    row.foodEaten = eaten_ - eatenAtLastRow_;
    row.deaths = livingAtLastRow_ - world.Living;
    row.season = season_;
    std::int64_t underLiving = 0;
    std::int32_t living = 0;
    for (std::int32_t i = 0; i < placed_; ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        if (agent.alive != 0) {
            underLiving += world.ResourceGrid[static_cast<std::size_t>(agent.x)]
                                             [static_cast<std::size_t>(agent.y)];
            ++living;
        }
    }
    row.meanFoodUnderLiving =
        living > 0 ? static_cast<double>(underLiving) / static_cast<double>(living) : 0.0;
    rows_.push_back(row);
    eatenAtLastRow_ = eaten_;
    livingAtLastRow_ = world.Living;
}

void SeriesRecorder::End(const World& world)
{
    running_ = false;
    // A run of 1200 iterations with a row every 500 gets rows at 500, 1000 and 1200; one ending at
    // 1000 gets no second row there. A run without iterations still gets a row, at 0.
    if (every_ > 0 &&
        (rows_.empty() || rows_.back().iteration != world.Iterations - startIteration_)) {
        WriteRow(world);
    }
    for (AgentRecord& record : agents_) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(record.agent)];
        if (agent.alive == 0) {
            record.diedAt = agent.deathIteration - startIteration_;
        }
    }
}

void SeriesRecorder::HalveRows()
{
    // Two rows or more leave at least one kept, which rows_.back() below relies on. The second
    // test keeps the doubled spacing within 32 bits.
    if (rows_.size() < 2 || every_ > std::numeric_limits<std::int32_t>::max() / 2) {
        return;
    }
    std::vector<SeriesRow> kept;
    kept.reserve(rows_.size() / 2 + 1);
    for (std::size_t i = 1; i < rows_.size(); i += 2) {
        SeriesRow row = rows_[i];
        row.foodEaten += rows_[i - 1].foodEaten;
        row.deaths += rows_[i - 1].deaths;
        kept.push_back(row);
    }
    if (rows_.size() % 2 != 0) {
        const SeriesRow& last = rows_.back();
        if (running_) {
            // Its meals and deaths go into the next row, as if it had never been written.
            eatenAtLastRow_ -= last.foodEaten;
            livingAtLastRow_ += last.deaths;
        } else {
            kept.push_back(last);
        }
    }
    rows_ = std::move(kept);
    if (running_) {
        every_ *= 2;
        // Counted from the last kept row. Rows at 500, 1000 and 1500 leave 1000, and the next
        // comes at 2000, carrying what the dropped row held.
        nextRowIteration_ = std::int64_t{startIteration_} + rows_.back().iteration + every_;
    }
}

} // namespace morvale
