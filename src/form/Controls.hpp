// The form's controls as plain objects: what each holds and the rules for writing it from
// code. Writing an edit's text or a track bar's position runs its change handler at once,
// nested, and only when the shown value really changes. Owned by the form; its thread only.
#pragma once

#include "world/Colour.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvale {

class Edit {
public:
    Edit() = default;
    Edit(std::string text, Rgb colour) : text_(std::move(text)), colour_(colour) {}

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text)
    {
        if (text == text_) {
            return;
        }
        text_ = text;
        if (OnChange) {
            OnChange();
        }
    }

    Rgb Colour() const { return colour_; }
    void SetColour(Rgb colour) { colour_ = colour; }

    std::function<void()> OnChange;

private:
    std::string text_;
    Rgb colour_ = colours::White;
};

class TrackBar {
public:
    TrackBar() = default;
    TrackBar(std::int32_t minimum, std::int32_t maximum) : minimum_(minimum), maximum_(maximum) {}

    std::int32_t Position() const { return position_; }
    std::int32_t Minimum() const { return minimum_; }
    std::int32_t Maximum() const { return maximum_; }

    void SetPosition(std::int32_t position)
    {
        const std::int32_t clamped = std::clamp(position, minimum_, maximum_);
        if (clamped == position_) {
            return;
        }
        position_ = clamped;
        if (OnChange) {
            OnChange();
        }
    }

    std::function<void()> OnChange;

private:
    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
    std::int32_t position_ = 0;
};

class Panel {
public:
    Panel() = default;
    explicit Panel(Rgb colour) : colour_(colour) {}
    Rgb Colour() const { return colour_; }
    void SetColour(Rgb colour) { colour_ = colour; }

private:
    Rgb colour_ = colours::Silver;
};

// A drop-down list that cannot be typed into: the index is always an item or, before the
// user's first choice, -1 with the prompt text shown.
class ComboBox {
public:
    ComboBox() = default;
    ComboBox(std::string prompt, std::vector<std::string> items)
        : prompt_(std::move(prompt)), items_(std::move(items))
    {
    }

    std::int32_t ItemIndex() const { return itemIndex_; }
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& Prompt() const { return prompt_; }
    std::string Text() const
    {
        return itemIndex_ < 0 ? prompt_ : items_[static_cast<std::size_t>(itemIndex_)];
    }

    // The user's choice: an index outside the list is ignored.
    void Select(std::int32_t index)
    {
        if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) {
            return;
        }
        itemIndex_ = index;
        if (OnChange) {
            OnChange();
        }
    }

    std::function<void()> OnChange;

private:
    std::string prompt_;
    std::vector<std::string> items_;
    std::int32_t itemIndex_ = -1;
};

} // namespace morvale
