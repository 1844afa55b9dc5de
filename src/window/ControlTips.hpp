// What each control of the main window does, in a user's words, for its tooltip, and the keys
// of the run controls. One table, by the controls' names in the layout table; the window adds
// them without moving any control or changing what one does. GUI thread (plain data).
#pragma once

#include <QKeySequence>
#include <QString>

#include <string_view>

namespace morvale {

// The tooltip of the layout's control named `name`, as a rich-text paragraph; empty for one
// without (none today).
QString ControlTip(std::string_view name);

// The key that presses the run control named `name` as a click would; empty for the others.
QKeySequence ControlKey(std::string_view name);

} // namespace morvale
