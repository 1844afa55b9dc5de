// Fuzzes the parsing of numbers typed into the fields: any text either converts to the value a
// careful reading gives or raises the conversion error quoting the text unchanged.
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// An independent reading: blanks, an optional sign, at least one digit, nothing else, in range.
bool ReadsAsInteger(const std::string& text, long long& value)
{
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos) {
        return false;
    }
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) {
        return false;
    }
    long long magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    value = negative ? -magnitude : magnitude;
    return value >= -2147483648LL && value <= 2147483647LL;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    long long expected = 0;
    const bool valid = ReadsAsInteger(text, expected);
    try {
        const std::int32_t value = morvale::StrToInt(text);
        if (!valid || value != expected) {
            std::abort();
        }
    } catch (const morvale::ConversionError& error) {
        // what() is a C string: a NUL byte in the text (never typed, but fuzzed) ends it.
        const std::string message = "'" + text + "' is not a valid integer value";
        if (valid || std::string(error.what()) != message.c_str()) {
            std::abort();
        }
    }
    return 0;
}
