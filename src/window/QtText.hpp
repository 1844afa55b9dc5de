// Our text as Qt's: names, messages and paths are UTF-8 in std::string and std::string_view, and
// every widget of the window, the lab and the series view takes them through this one
// conversion. A free function; any thread.
#pragma once

#include <QString>

#include <string_view>

namespace morvale {

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace morvale
