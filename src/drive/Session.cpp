/*
 * Turns one call's options into typed values: the landscape and move are parsed first, then the
 * pictures are loaded, then season grids are made from them. A failure at any step throws out of
 * the constructor, so no half-made session is left. Worlds are later filled from these pictures
 * and grids, and the seed reported comes from the clock that SeedClock hands out.
 */
#include "drive/Session.hpp"

#include "landscapes/Seasons.hpp"
#include "plans/InputFiles.hpp"
#include "records/Catalog.hpp"
#include "world/Errors.hpp"

namespace morvale::drive {

namespace {

SeasonPictures LoadPictures(const CommonOptions& options, const PictureLoader& loader)
{
    SeasonPictures pictures;
    for (std::size_t season = 0; season < pictures.size(); ++season) {
        const std::string& file = options.seasonFiles[season];
        if (file.empty()) {
            continue;
        }
        CheckPictureFile(file);
        if (!loader) {
            throw PictureError(file + ": pictures cannot be loaded here");
        }
        try {
            pictures[season] = loader(file);
        } catch (const PictureError& error) {
            // On the command line several pictures may be given: say which one failed.
            throw PictureError(file + ": " + error.what());
        }
    }
    return pictures;
}

} // namespace

std::int64_t RememberingClock::UnixSeconds() const
{
    last_ = system_.UnixSeconds();
    return *last_;
}

Session::Session(const CommonOptions& options, const PictureLoader& loader)
    : landscape_(ParseLandscape(options.landscape)), move_(ParseMove(options.move)),
      pictures_(LoadPictures(options, loader))
{
    fields_.patches = options.patches.value_or(fields_.patches);
    fields_.width = options.width.value_or(fields_.width);
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        // A grid exists only for a season with a picture, and its pointer is what later marks that
        // season as given.
        if (!pictures_[season].Empty()) {
            grids_[season] = std::make_unique<Grid>();
            LoadSeasonGrid(pictures_[season], *grids_[season]);
        }
    }
    // Tests whether a seed was given, not its value, so a seed of 0 also fixes the clock.
    if (options.seed) {
        fixedClock_.emplace(*options.seed);
    }
}

void Session::PutPicturesInto(World& world) const
{
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        if (grids_[season]) {
            world.SeasonBitmaps[season] = pictures_[season];
            world.SeasonGrids[season] = *grids_[season];
        }
    }
}

const Clock& Session::SeedClock() const
{
    if (fixedClock_) {
        return *fixedClock_;
    }
    return realClock_;
}

std::int64_t Session::SeedUsed() const
{
    if (fixedClock_) {
        return fixedClock_->UnixSeconds();
    }
    // Reading the clock again could give a later second than the run used: if it last told 1000
    // and it is now 1005, this returns 1000.
    if (const auto last = realClock_.LastSeconds()) {
        return *last;
    }
    return realClock_.UnixSeconds();
}

} // namespace morvale::drive
