// The one export of a store, as every front end calls it: each table with its .meta.json beside
// it, and the plots drawn by what the front end passes in, given the store's data and the title
// every front end puts on them; a plot that cannot be drawn is refused before any file is written.
// That the command line, the lab and Python write the same bytes through it is tested where each
// front end lives (tests/cli, tests/window, python/tests).
#include "support/TemporaryFolder.hpp"

#include "drive/Export.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"
#include "world/Version.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace morvale {
namespace {

const std::string PlanText = "[experiment]\nseed = 2\n[factors]\nration = [30, 40]\n";

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ExportTest : public ::testing::Test {
protected:
    ExportTest()
    {
        RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
        for (std::int64_t point = 0; point < 2; ++point) {
            RunRecord row;
            row.point = point;
            row.replicate = 1;
            row.values.ration = point == 0 ? 30 : 40;
            row.outcome.efficiency = 40 + static_cast<std::int32_t>(point);
            store.Record(row);
        }
        store.Commit();
    }

    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
};

TEST_F(ExportTest, EachTableHasItsMetadataBesideItAndThePlotsGetTheStoresData)
{
    drive::StoreExports exports;
    exports.csv = folder.File("runs.csv");
    exports.summaryCsv = folder.File("summary.csv");
    exports.plot = folder.File("efficiency.png");
    std::vector<EfficiencySeries> drawn;
    std::string drawnTitle;
    std::string drawnPath;
    drive::PlotDrawing plots;
    plots.efficiency = [&](const std::vector<EfficiencySeries>& lines, const std::string& title,
                           const std::string& to) {
        drawn = lines;
        drawnTitle = title;
        drawnPath = to;
    };
    drive::WriteExports(path, exports, plots);

    const StoreReader reader(path);
    for (const auto& [table, kind] : {std::pair{exports.csv, "experiment runs"},
                                      std::pair{exports.summaryCsv, "experiment summary"}}) {
        const nlohmann::json meta = nlohmann::json::parse(FileText(table + ".meta.json"));
        EXPECT_EQ(meta.at("kind"), kind);
        EXPECT_EQ(meta.at("version"), ProgramVersion());
        EXPECT_EQ(meta.at("plan_hash"), reader.PlanHash());
        EXPECT_EQ(meta.at("table"), std::filesystem::path(table).filename().string());
        EXPECT_EQ(meta.at("provenance").at("plan_hash"), reader.PlanHash());
        EXPECT_EQ(meta.at("provenance").at("base_seed"), std::to_string(reader.ParsedPlan().seed));
        EXPECT_EQ(meta.at("provenance").at("commit").get<std::string>().empty(), false);
        // The store was computed by this very program on this machine.
        EXPECT_EQ(meta.at("store_provenance"), meta.at("provenance"));
    }
    EXPECT_EQ(FileText(exports.csv).substr(0, 6), "point,");
    EXPECT_EQ(drawnTitle, EfficiencyPlotTitle);
    EXPECT_EQ(drawnPath, exports.plot);
    ASSERT_EQ(drawn.size(), 1U);
    ASSERT_EQ(drawn.front().points.size(), 2U);
    EXPECT_EQ(drawn.front().points[1].ration, 40);
    EXPECT_EQ(drawn.front().points[1].mean, 41);
}

struct RefusedPlotCase {
    std::string name;
    std::string plotFile;
    std::string drive::StoreExports::*which;
    bool canDraw;
    const char* reason;
};

class RefusedPlotTest : public ExportTest, public ::testing::WithParamInterface<RefusedPlotCase> {};

// A plot that cannot be drawn here, or whose name ends in no plot format, is refused with its
// name before any file (the tables' included) is written.
TEST_P(RefusedPlotTest, IsRefusedBeforeAnyFileIsWritten)
{
    drive::StoreExports exports;
    exports.csv = folder.File("runs.csv");
    exports.*GetParam().which = folder.File(GetParam().plotFile);
    const std::string plot = exports.*GetParam().which;
    drive::PlotDrawing drawing;
    if (GetParam().canDraw) {
        const auto draw = [](const auto&, const auto&, const std::string& file) {
            std::ofstream(file) << "drawn";
        };
        drawing.efficiency = draw;
        drawing.series = draw;
    }
    try {
        drive::WriteExports(path, exports, drawing);
        ADD_FAILURE() << "the plot was not refused";
    } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find(plot), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(exports.csv));
    EXPECT_FALSE(std::filesystem::exists(plot));
}

INSTANTIATE_TEST_SUITE_P(
    Plots, RefusedPlotTest,
    ::testing::Values(RefusedPlotCase{"NoDrawingHere", "efficiency.png", &drive::StoreExports::plot,
                                      false, "cannot be drawn here"},
                      RefusedPlotCase{"NoPlotFormat", "efficiency.gif", &drive::StoreExports::plot,
                                      true, "ends in none of them"},
                      RefusedPlotCase{"NoFormatAtAll", "series", &drive::StoreExports::seriesPlot,
                                      true, "ends in none of them"}),
    [](const ::testing::TestParamInfo<RefusedPlotCase>& row) { return row.param.name; });

} // namespace
} // namespace morvale
