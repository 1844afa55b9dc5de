#include "form/HeadlessHost.hpp"

#include "form/Form.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace morvale {

void HeadlessHost::AtPump(int pumpNumber, Action action)
{
    script_.emplace(pumpNumber, std::move(action));
}

void HeadlessHost::QueueDialogAnswer(std::optional<std::string> fileName)
{
    dialogAnswers_.push_back(std::move(fileName));
}

void HeadlessHost::PumpEvents()
{
    const int pump = ++pumps_;
    if (form_ == nullptr) {
        return;
    }
    // A long run pumps on long after its script is done: look it up only while there is one.
    if (!script_.empty()) {
        // Take this pump's actions out first: an action may itself pump (nested handlers).
        std::vector<Action> due;
        const auto [first, last] = script_.equal_range(pump);
        for (auto it = first; it != last; ++it) {
            due.push_back(std::move(it->second));
        }
        script_.erase(first, last);
        for (const Action& action : due) {
            action(*form_);
        }
    }
    if (everyPump_ && pump % everyPumpPeriod_ == 0) {
        everyPump_(*form_, pump);
    }
}

std::int32_t HeadlessHost::PumpQuietly(std::int32_t most)
{
    if (most <= 0) {
        return 0;
    }
    // The first pump from here on that does more than count: the next scripted one, or the
    // next one of the hook's period.
    std::int64_t busy = std::numeric_limits<std::int64_t>::max();
    if (form_ != nullptr) {
        const auto scripted = script_.lower_bound(pumps_ + 1);
        if (scripted != script_.end()) {
            busy = scripted->first;
        }
        if (everyPump_) {
            const std::int64_t next = pumps_ + 1;
            busy = std::min(busy, (next + everyPumpPeriod_ - 1) / everyPumpPeriod_ *
                                      std::int64_t{everyPumpPeriod_});
        }
    }
    const auto quiet =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(busy - pumps_ - 1, 0, most));
    pumps_ += quiet;
    return quiet;
}

void HeadlessHost::Sleep(std::int32_t milliseconds)
{
    if (sleeps_.size() < RecordLimit) {
        sleeps_.push_back(milliseconds);
    }
    if (realSleep_ && milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

std::optional<std::string> HeadlessHost::NextDialogAnswer()
{
    if (dialogAnswers_.empty()) {
        return std::nullopt;
    }
    auto answer = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return answer;
}

std::optional<std::string> HeadlessHost::ChoosePicture(Season /*season*/)
{
    return NextDialogAnswer();
}

std::optional<std::string> HeadlessHost::ChooseSaveFile(SaveTarget /*target*/)
{
    return NextDialogAnswer();
}

Picture HeadlessHost::LoadPicture(const std::string& path)
{
    if (!pictureLoader_) {
        throw PictureError::CannotOpen(path);
    }
    return pictureLoader_(path);
}

} // namespace morvale
