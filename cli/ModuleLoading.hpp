// How morvale-cli opens a module of its own that it loads on demand (the picture and plot
// module, the movie module): looked for beside the program (the build tree), then in the
// installed module folder relative to it; its table of functions found by name, and refused
// unless it names this program's version. A module stays loaded until the program ends.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace morvale::cli {

struct OpenedModule {
    std::string path;
    void* tableFunction = nullptr; // `const Table* (*)()`
};

// Throws MorvaleError naming the module and `purpose` ("Pictures and plots") when it is not
// installed, cannot be loaded, or lacks `symbol`.
OpenedModule OpenModule(const char* moduleName, const char* symbol, const std::string& purpose);

// Throws MorvaleError unless the module was built for this program's version.
void CheckModuleVersion(const std::string& path, std::string_view moduleVersion);

// The module's table (one module a Table type), loaded by the first caller; after a failure,
// the next caller tries again. Thread-safe.
template <typename Table>
const Table& LoadModuleTable(const char* moduleName, const char* symbol, const std::string& purpose)
{
    static std::mutex mutex;
    static const Table* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (loaded == nullptr) {
        const OpenedModule module = OpenModule(moduleName, symbol, purpose);
        using TableFunction = const Table* (*)();
        const Table* table = reinterpret_cast<TableFunction>(module.tableFunction)();
        CheckModuleVersion(module.path, table->programVersion());
        loaded = table;
    }
    return *loaded;
}

} // namespace morvale::cli
