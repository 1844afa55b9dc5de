// The main window's layout: every control with its parent, position, size, caption, font and
// colour, in creation order. The Qt view builds its widgets from this table; the form builds
// its control objects from the ids in it. Constant data.
#pragma once

#include "world/Colour.hpp"
#include "world/WindowOps.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace morvale {

enum class ButtonId {
    Start,
    Pause,
    Step,
    Resume,
    Stop,
    FindAgents,
    Fall,
    Winter,
    Summer,
    Spring,
    BMPtoArray,
    SaveResourceGrid,
    SaveStatsGrid,
    MultipleRunsStart,
    MultipleRunsStop,
    PlotAgents,
    PlotResource,
    Clear,
};

enum class ComboBoxId { Resource, Move };

enum class ControlKind { Label, Panel, Button, Edit, TrackBar, ComboBox };

struct FontSpec {
    std::string_view family;
    int pointSize;
    Rgb colour;
};

inline constexpr FontSpec FormFont{"MS Sans Serif", 8, colours::Yellow};
inline constexpr FontSpec ControlFont{"Comic Sans MS", 8, colours::Black};
inline constexpr FontSpec BlackFormFont{"MS Sans Serif", 8, colours::Black};

struct ControlSpec {
    std::string_view name;
    ControlKind kind;
    std::string_view parent; // empty: the form itself
    int left;
    int top;
    int width;
    int height;
    std::string_view caption;
    FontSpec font;
    std::optional<Rgb> background; // none: the parent's colour
    bool readOnly = false;
    int id = -1; // the EditId, TrackBarId, PanelId, ButtonId or ComboBoxId of its kind
};

struct FormSpec {
    std::string_view caption;
    int left;
    int top;
    int outerWidth;
    int outerHeight;
    int clientWidth;
    int clientHeight;
    Rgb background;
};

inline constexpr FormSpec MainForm{" Morvale 7", 66,  96,  882,
                                   611,          874, 580, colours::FormBackground};

std::span<const ControlSpec> FormLayout();

} // namespace morvale
