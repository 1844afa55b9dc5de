#include "PicturesAndPlots.hpp"

#include "files/FileFunctions.hpp"
#include "world/Errors.hpp"
#include "world/Version.hpp"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <system_error>

// Defined only where the picture and plot code is linked in; elsewhere the address is null.
extern "C" const morvale::cli::FileFunctions* morvale_cli_file_functions() __attribute__((weak));

namespace morvale::cli {

namespace {

constexpr const char* ModuleName = "morvale-cli-files.so";

std::vector<std::filesystem::path> ModuleCandidates()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / ModuleName,
            (folder / MORVALE_CLI_FILES_FROM_BIN / ModuleName).lexically_normal()};
}

const FileFunctions& LoadModule()
{
    std::string tried;
    for (const std::filesystem::path& candidate : ModuleCandidates()) {
        if (!std::filesystem::exists(candidate)) {
            tried += (tried.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            throw MorvaleError("Cannot load " + candidate.string() + ": " + dlerror());
        }
        using TableFunction = const FileFunctions* (*)();
        auto* table = reinterpret_cast<TableFunction>(dlsym(module, FileFunctionsSymbol));
        if (table == nullptr) {
            throw MorvaleError(candidate.string() +
                               " is not morvale-cli's picture and plot module");
        }
        const FileFunctions* functions = table();
        if (functions->programVersion() != ProgramVersion()) {
            throw MorvaleError(candidate.string() + " belongs to morvale-cli " +
                               std::string(functions->programVersion()) + ", not " +
                               std::string(ProgramVersion()));
        }
        return *functions;
    }
    throw MorvaleError("Pictures and plots need " + std::string(ModuleName) +
                       ", which is not installed (looked for " + tried + ")");
}

const FileFunctions& Functions()
{
    if (morvale_cli_file_functions != nullptr) {
        return *morvale_cli_file_functions();
    }
    // Loaded by the first caller; after a failure, the next caller tries again.
    static std::mutex mutex;
    static const FileFunctions* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (loaded == nullptr) {
        loaded = &LoadModule();
    }
    return *loaded;
}

} // namespace

Picture LoadPicture(const std::string& path)
{
    return Functions().loadPicture(path);
}

void PlotHistogram(const StatsTable& histogram, const std::string& title, const std::string& path)
{
    Functions().plotHistogram(histogram, title, path);
}

void PlotLandscape(const Grid& grid, const std::string& title, const std::string& path)
{
    Functions().plotLandscape(grid, title, path);
}

void PlotEfficiency(const std::vector<EfficiencySeries>& lines, const std::string& title,
                    const std::string& path)
{
    Functions().plotEfficiency(lines, title, path);
}

void PlotBarChart(const BarChart& chart, const std::string& path)
{
    Functions().plotBarChart(chart, path);
}

void PlotSeries(const std::vector<SeriesBand>& bands, const std::string& title,
                const std::string& path)
{
    Functions().plotSeries(bands, title, path);
}

void PlotConvergence(const ConvergenceCurve& curve, const std::string& title,
                     const std::string& path)
{
    Functions().plotConvergence(curve, title, path);
}

void PlotFront(const FrontPicture& front, const std::string& title, const std::string& path)
{
    Functions().plotFront(front, title, path);
}

} // namespace morvale::cli
