// Fuzzes the command line's argument parsing: the input, split at NUL bytes, is the argument
// list. Parsing and checking either accept the arguments or end with a message, never crash.
// Nothing runs: commands would take seconds.
#include "CommandLine.hpp"
#include "world/Errors.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments{"morvale-cli"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    if (arguments.size() > 64) {
        return 0;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const morvale::cli::ParsedCommandLine parsed =
        morvale::cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (!parsed.exitCode) {
        try {
            morvale::cli::CheckCommand(parsed);
        } catch (const morvale::MorvaleError&) {
            // Unknown names end with a message.
        }
    }
    return 0;
}
