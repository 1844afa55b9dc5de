#include "ExitCodes.hpp"

#include "store/RunStore.hpp"
#include "world/Errors.hpp"

namespace morvale::cli {

int ExitCodeOf(const std::exception& error)
{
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
    return "Exit codes:\n"
           "  0    success\n"
           "  1    a failure during the work (a disk full, an export that cannot be written)\n"
           "  2    bad input, found before any work starts: an option or value, a plan, a run\n"
           "       store or a picture file that cannot be used\n"
           "  130  interrupted (Ctrl-C); an experiment's finished runs are stored";
}

} // namespace morvale::cli
