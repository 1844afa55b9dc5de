#include "ExitCodes.hpp"

#include "Interrupt.hpp"
#include "store/RunStore.hpp"
#include "world/Errors.hpp"

#include <sstream>

namespace morvale::cli {

int ExitCodeOf(const std::exception& error)
{
    if (dynamic_cast<const InterruptedError*>(&error) != nullptr) {
        return ExitInterrupted;
    }
    // A store that fails while runs are written to it is not a bad input, though it is a store.
    if (dynamic_cast<const StoreWriteError*>(&error) != nullptr) {
        return ExitWorkFailed;
    }
    if (dynamic_cast<const InputError*>(&error) != nullptr ||
        dynamic_cast<const StoreError*>(&error) != nullptr) {
        return ExitBadInput;
    }
    return ExitWorkFailed;
}

std::string ExitCodesHelp()
{
    // Meanings wrap at 80 columns, under the text they continue.
    constexpr std::size_t Indent = 7;
    constexpr std::size_t Width = 80;
    std::string text = "Exit codes:";
    for (const auto& [code, meaning] : ExitCodeMeanings) {
        std::string line = "  " + std::to_string(code);
        line.resize(Indent, ' ');
        std::string word;
        std::istringstream words(meaning);
        bool first = true;
        while (words >> word) {
            if (!first && line.size() + 1 + word.size() > Width) {
                text += "\n" + line;
                line = std::string(Indent, ' ');
                first = true;
            }
            line += (first ? "" : " ") + word;
            first = false;
        }
        text += "\n" + line;
    }
    return text;
}

} // namespace morvale::cli
