#include "form/HeadlessHost.hpp"

#include "form/Form.hpp"
#include "world/Errors.hpp"

#include <chrono>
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
    if (everyPump_) {
        everyPump_(*form_, pump);
    }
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
