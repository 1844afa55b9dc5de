// One driver call's settings that every call shares, validated and typed: the landscape and
// move rule by number (names checked by the catalogue), the patches fields as integers, the
// season pictures (loaded with the front end's picture loader) and their season grids, and the
// clock the run's seeds come from. No form and no window: the runs take these as values. Lives
// for one call; single-threaded.
#pragma once

#include "landscapes/LandscapeSettings.hpp"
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

using SeasonPictures = std::array<Picture, SeasonCount>;

class Session {
public:
    // Validates the options and loads the pictures with `loader` (needed only when pictures
    // are named); throws MorvaleError before touching anything.
    Session(const CommonOptions& options, const PictureLoader& loader);

    std::int32_t Landscape() const { return landscape_; }
    std::int32_t Move() const { return move_; }
    // The patches fields given, else the window's first values (1 and 15).
    const LandscapeSettings& Fields() const { return fields_; }
    // A season's grid, as "BMP to Array" makes it from the picture given; null where no picture
    // was given (a world's grid stays all zero there, so nothing is made or copied for it).
    const Grid* SeasonGrid(std::size_t season) const { return grids_[season].get(); }
    // Puts the pictures given and their season grids into a newly made world, as the season
    // buttons and "BMP to Array" would leave it.
    void PutPicturesInto(World& world) const;
    // The fixed seed's clock, or the real one.
    const Clock& SeedClock() const;

    // The second the run's seeds came from (the fixed seed, or what the clock said).
    std::int64_t SeedUsed() const;

private:
    std::int32_t landscape_ = 0;
    std::int32_t move_ = 0;
    LandscapeSettings fields_;
    SeasonPictures pictures_;
    std::array<std::unique_ptr<Grid>, SeasonCount> grids_;
    std::optional<FixedClock> fixedClock_;
    RememberingClock realClock_;
};

} // namespace morvale::drive
