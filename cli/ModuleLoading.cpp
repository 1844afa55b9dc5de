/*
 * Finds a shared library near the running program, opens it and looks up one function in it by
 * name. OpenModule tries the paths from ModuleCandidates in order; LoadModuleTable then calls the
 * function found and passes the version it reports to CheckModuleVersion before keeping the table.
 */
#include "ModuleLoading.hpp"

#include "world/Errors.hpp"
#include "world/Version.hpp"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace morvale::cli {

namespace {

std::vector<std::filesystem::path> ModuleCandidates(const char* moduleName)
{
    std::error_code error;
    // The link names the running executable itself, so the search depends neither on the working
    // directory nor on how the program was started.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / moduleName,
            (folder / MORVALE_CLI_FILES_FROM_BIN / moduleName).lexically_normal()};
}

} // namespace

OpenedModule OpenModule(const char* moduleName, const char* symbol, const std::string& purpose)
{
    std::string tried;
    for (const std::filesystem::path& candidate : ModuleCandidates(moduleName)) {
        // Only an absent file moves the search on; one that exists but fails to load, or lacks the
        // symbol, ends it with an error.
        if (!std::filesystem::exists(candidate)) {
            tried += (tried.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        // RTLD_NOW makes unresolved symbols fail here, not in the middle of a later call;
        // RTLD_LOCAL keeps the module's symbols from libraries loaded afterwards. The handle is
        // not closed, as the returned pointer leads into the module.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            throw MorvaleError("Cannot load " + candidate.string() + ": " + dlerror());
        }
        void* table = dlsym(module, symbol);
        if (table == nullptr) {
            throw MorvaleError(candidate.string() + " is not a module of morvale-cli (it has no " +
                               symbol + ")");
        }
        return {candidate.string(), table};
    }
    throw MorvaleError(purpose + " need " + std::string(moduleName) +
                       ", which is not installed (looked for " + tried + ")");
}

void CheckModuleVersion(const std::string& path, std::string_view moduleVersion)
{
    // The match is exact: a module 1.2.1 is refused by a program 1.2.0.
    if (moduleVersion != ProgramVersion()) {
        throw MorvaleError(path + " belongs to morvale-cli " + std::string(moduleVersion) +
                           ", not " + std::string(ProgramVersion()));
    }
}

} // namespace morvale::cli
