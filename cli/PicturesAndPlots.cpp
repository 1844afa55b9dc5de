/*
 * Forwards picture loading and plotting to a table of functions, so that this code needs no direct
 * link to the code that does the work. Each wrapper asks Functions for the table, which comes from
 * the program itself if linked in, and otherwise from the module.
 */
#include "PicturesAndPlots.hpp"

#include "ModuleLoading.hpp"
#include "files/FileFunctions.hpp"

// Defined only where the picture and plot code is linked in; elsewhere the address is null.
extern "C" const morvale::cli::FileFunctions* morvale_cli_file_functions() __attribute__((weak));

namespace morvale::cli {

namespace {

constexpr const char* ModuleName = "morvale-cli-files.so";

const FileFunctions& Functions()
{
    // The linked-in table wins and skips the module's version check. Otherwise LoadModuleTable
    // keeps the table after the first success, so later calls cost just a lock and a test.
    if (morvale_cli_file_functions != nullptr) {
        return *morvale_cli_file_functions();
    }
    return LoadModuleTable<FileFunctions>(ModuleName, FileFunctionsSymbol, "Pictures and plots");
}

} // namespace

// FilmStoredRun passes this function's address to the replay, so its signature has to fit there
// too.
Picture LoadPicture(const std::string& path)
{
    return Functions().loadPicture(path);
}

// Here and in the plots below, a failure to load the module comes out of the plot call itself.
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
