/*
 * Text without special characters, even when empty, comes back unchanged; otherwise a"b becomes
 * "a""b".
 */
#include "export/CsvField.hpp"

namespace morvale {

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

} // namespace morvale
