// One driver call's world, form and headless host, set up from the settings that every call
// shares: landscape, move rule, seed, the patches fields and the season pictures (loaded with the
// front end's picture loader). Lives for one call; single-threaded.
#pragma once

#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "runs/Experiment.hpp"
#include "world/Clock.hpp"
#include "world/World.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace morvale::drive {

struct CommonOptions {
    std::string landscape = "0";
    std::string move = "0";
    std::optional<std::int64_t> seed;
    std::optional<std::int32_t> patches;
    std::optional<std::int32_t> width;
    // Picture files for Fall, Winter, Spring, Summer; empty when not given.
    std::array<std::string, SeasonCount> seasonFiles;
};

// The real clock, remembering the last second it told, so a run can report its seed.
class RememberingClock final : public Clock {
public:
    std::int64_t UnixSeconds() const override;
    double NowDays() const override { return system_.NowDays(); }
    std::optional<std::int64_t> LastSeconds() const { return last_; }

private:
    SystemClock system_;
    mutable std::optional<std::int64_t> last_;
};

class Session {
public:
    // Validates the options and loads the pictures with `loader` (needed only when pictures
    // are named); throws MorvaleError before touching anything.
    Session(const CommonOptions& options, const PictureLoader& loader);

    World& GetWorld() { return *world_; }
    TForm1& Form() { return *form_; }
    HeadlessHost& Host() { return host_; }

    // The second the run's seeds came from (the fixed seed, or what the clock said).
    std::int64_t SeedUsed() const;

private:
    std::unique_ptr<World> world_;
    HeadlessHost host_;
    std::unique_ptr<TForm1> form_;
    std::optional<FixedClock> fixedClock_;
    RememberingClock realClock_;
};

} // namespace morvale::drive
