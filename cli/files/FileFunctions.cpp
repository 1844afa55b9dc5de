/*
 * Fills one constant table with the picture and plot functions and hands out its address.
 */
#include "files/FileFunctions.hpp"

#include "picture/PictureFile.hpp"
#include "world/Version.hpp"

extern "C" const morvale::cli::FileFunctions* morvale_cli_file_functions()
{
    // Entries are matched by position, so keep FileFunctions' field order.
    static constexpr morvale::cli::FileFunctions Functions{
        &morvale::ProgramVersion,   &morvale::LoadPictureFile,    &morvale::PlotHistogramPng,
        &morvale::PlotLandscapePng, &morvale::PlotEfficiencyPng,  &morvale::PlotBarChartPng,
        &morvale::PlotSeriesPng,    &morvale::PlotConvergencePng, &morvale::PlotFrontPng};
    return &Functions;
}
