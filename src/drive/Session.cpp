#include "drive/Session.hpp"

#include "landscapes/Seasons.hpp"
#include "plans/InputFiles.hpp"
#include "records/Catalog.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

namespace morvale::drive {

std::int64_t RememberingClock::UnixSeconds() const
{
    last_ = system_.UnixSeconds();
    return *last_;
}

Session::Session(const CommonOptions& options, const PictureLoader& loader) : world_(MakeWorld())
{
    const std::int32_t landscape = ParseLandscape(options.landscape);
    const std::int32_t move = ParseMove(options.move);
    std::array<Picture, SeasonCount> pictures;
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

    if (options.seed) {
        fixedClock_.emplace(*options.seed);
        world_->SeedClock = &*fixedClock_;
    } else {
        world_->SeedClock = &realClock_;
    }
    form_ = std::make_unique<TForm1>(*world_, host_);
    host_.Attach(*form_);
    // The command line never shows the form's canvas.
    host_.SetCanvasSeen(false);
    host_.SetPictureLoader(loader);

    form_->SelectItem(ComboBoxId::Resource, landscape);
    form_->SelectItem(ComboBoxId::Move, move);
    if (options.patches) {
        form_->SetEditText(EditId::Patches, IntToStr(*options.patches));
    }
    if (options.width) {
        form_->SetEditText(EditId::Width, IntToStr(*options.width));
    }
    // As the season buttons and "BMP to Array" would: load each picture given, then convert.
    for (std::size_t season = 0; season < pictures.size(); ++season) {
        if (!pictures[season].Empty()) {
            world_->SeasonBitmaps[season] = std::move(pictures[season]);
        }
    }
    ConvertSeasonBitmaps(*world_);
}

std::int64_t Session::SeedUsed() const
{
    if (fixedClock_) {
        return fixedClock_->UnixSeconds();
    }
    if (const auto last = realClock_.LastSeconds()) {
        return *last;
    }
    return realClock_.UnixSeconds();
}

} // namespace morvale::drive
