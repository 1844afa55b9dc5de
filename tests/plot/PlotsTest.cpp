// The PNG plots, written into a temporary folder and read back with QImage: the size, where the
// cells land and in which colours, and that a failed write leaves nothing behind.
#include "plot/Plots.hpp"
#include "plot/PlotPainting.hpp"

#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"
#include "world/Errors.hpp"

#include <QImage>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace morvale {

// Stands outside the unnamed namespace so that GoogleTest can find it by the argument's type and
// print colours readably in failures. The int{} conversions make the channels print as numbers; a
// byte would be written as a character.
void PrintTo(Rgb colour, std::ostream* out)
{
    *out << "(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ")";
}

namespace {

using namespace plot_layout;

// A rectangle of image pixels: columns [left, left + width), rows [top, top + height).
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the cell of `ration` (1-100) and `efficiency` (0-99) must be: efficiency 0 at the bottom.
PixelRect HistogramCell(int ration, int efficiency)
{
    // Rations start at 1, so 1 is taken off to put ration 1 in the first column. Image rows grow
    // downwards, so the efficiency is subtracted from the last row's index, StatsSize - 1, to
    // bring 0 to the bottom.
    return {HistogramLeft + (ration - 1) * HistogramCellPixels,
            HistogramTop + (StatsSize - 1 - efficiency) * HistogramCellPixels, HistogramCellPixels,
            HistogramCellPixels};
}

// Where cell [x][y] of the grid must be: x to the right, y downwards.
PixelRect LandscapeCell(int x, int y)
{
    // Both indexes start at 0 and neither is flipped, unlike in the histogram.
    return {LandscapeLeft + x * LandscapeScale, LandscapeTop + y * LandscapeScale, LandscapeScale,
            LandscapeScale};
}

// A file that cannot be read gives a null image, with a failure already recorded. It cannot be an
// ASSERT, which returns without a value and so works only in void functions.
QImage ReadPng(const std::string& path)
{
    QImage image(QString::fromStdString(path), "PNG");
    EXPECT_FALSE(image.isNull()) << path << " is not a readable PNG";
    return image;
}

// The position must lie inside the image. Alpha is dropped, so only the three colour channels are
// compared.
Rgb At(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel))};
}

// With an even size there is no middle pixel, and the one to the right of and below the middle is
// taken: a cell 4 pixels wide is sampled at left + 2.
Rgb CentreOf(const QImage& image, PixelRect cell)
{
    return At(image, cell.left + cell.width / 2, cell.top + cell.height / 2);
}

// Every pixel of the cell in one colour, and the pixels just outside it in `outside`.
void ExpectCellDrawnAlone(const QImage& image, PixelRect cell, Rgb inside, Rgb outside)
{
    // Compares each pixel and not just the centre, so a cell drawn one pixel too small or with a
    // blended edge is noticed.
    for (int y = cell.top; y < cell.top + cell.height; ++y) {
        for (int x = cell.left; x < cell.left + cell.width; ++x) {
            EXPECT_EQ(At(image, x, y), inside) << "pixel " << x << ", " << y;
        }
    }
    // Outside the cell only the middle of each side is probed. The cell must therefore not touch
    // the image's edge, and its four neighbours must have the `outside` colour.
    const int midX = cell.left + cell.width / 2;
    const int midY = cell.top + cell.height / 2;
    EXPECT_EQ(At(image, cell.left - 1, midY), outside);
    // The right and bottom ends are exclusive, so left + width is already the first column beyond
    // the cell.
    EXPECT_EQ(At(image, cell.left + cell.width, midY), outside);
    EXPECT_EQ(At(image, midX, cell.top - 1), outside);
    EXPECT_EQ(At(image, midX, cell.top + cell.height), outside);
}

// Two cells with very different counts, 40 and 1, are set. Their exact colours are not fixed here,
// only that they differ from each other and from the empty colour.
TEST(PlotsTest, HistogramCellsSitAtTheirRationAndEfficiencyColouredByCount)
{
    // make_unique value-initialises the table, so the counts not set below are 0. The first index
    // is the ration less 1, the second the efficiency itself.
    auto table = std::make_unique<StatsTable>();
    (*table)[80 - 1][15] = 40; // ration 80, efficiency 15 %
    (*table)[30 - 1][60] = 1;
    const TemporaryFolder folder;
    const std::string path = folder.File("histogram.png");

    PlotHistogramPng(*table, "Cone, maximum-food, population 10, increment 9", path);

    const QImage image = ReadPng(path);
    ASSERT_EQ(image.width(), HistogramWidth);
    ASSERT_EQ(image.height(), HistogramHeight);
    // The colour is taken from the cell's centre and then demanded of all its pixels, so the test
    // holds for any colour scale that keeps the counts apart.
    const Rgb high = CentreOf(image, HistogramCell(80, 15));
    const Rgb low = CentreOf(image, HistogramCell(30, 60));
    EXPECT_NE(high, HistogramEmptyColour);
    EXPECT_NE(low, HistogramEmptyColour);
    EXPECT_NE(high, low);
    ExpectCellDrawnAlone(image, HistogramCell(80, 15), high, HistogramEmptyColour);
    // Transposed, upside down or mirrored, the counted cell would land on one of these.
    EXPECT_EQ(CentreOf(image, HistogramCell(15, 80)), HistogramEmptyColour);
    // Upside down: 84 is 99 - 15, the efficiency counted from the top.
    EXPECT_EQ(CentreOf(image, HistogramCell(80, 84)), HistogramEmptyColour);
    // Mirrored: 21 is 101 - 80, the ration counted from the right.
    EXPECT_EQ(CentreOf(image, HistogramCell(21, 15)), HistogramEmptyColour);
}

// With no counts the largest count is 0, a case that any scaling by the largest must survive; the
// image must still be complete.
TEST(PlotsTest, HistogramWithoutCountsDrawsEveryCellEmpty)
{
    const auto table = std::make_unique<StatsTable>();
    const TemporaryFolder folder;
    const std::string path = folder.File("empty.png");

    PlotHistogramPng(*table, "No runs", path);

    const QImage image = ReadPng(path);
    ASSERT_EQ(image.width(), HistogramWidth);
    // Three corners and a cell near the middle. Naming std::pair once is enough, as the other
    // braces take their type from the first element.
    for (const auto& [ration, efficiency] : {std::pair{1, 0}, {100, 99}, {1, 99}, {50, 50}}) {
        EXPECT_EQ(CentreOf(image, HistogramCell(ration, efficiency)), HistogramEmptyColour)
            << "ration " << ration << ", efficiency " << efficiency;
    }
}

// 15 must be coloured as 5, 27 as 7 and 9 as itself, while a negative value has a colour of its
// own and does not go by its digit.
TEST(PlotsTest, LandscapeCellsTakeTheColourOfTheirLastDigit)
{
    // Cells not set below are 0 and so black, which the checks of the surroundings rely on.
    auto grid = std::make_unique<Grid>();
    (*grid)[300][50] = 15;
    (*grid)[50][300] = 27;
    (*grid)[0][0] = -3;
    (*grid)[399][399] = 9;
    const TemporaryFolder folder;
    const std::string path = folder.File("landscape.png");

    PlotLandscapePng(*grid, "Test landscape", path);

    const QImage image = ReadPng(path);
    ASSERT_EQ(image.width(), LandscapeWidth);
    ASSERT_EQ(image.height(), LandscapeHeight);
    // [300][50] and [50][300] hold different values, so swapped axes would show red where lime is
    // expected.
    ExpectCellDrawnAlone(image, LandscapeCell(300, 50), colours::Lime, colours::Black);
    ExpectCellDrawnAlone(image, LandscapeCell(50, 300), colours::Red, colours::Black);
    EXPECT_EQ(CentreOf(image, LandscapeCell(0, 0)), LandscapeNegativeColour);
    EXPECT_EQ(CentreOf(image, LandscapeCell(399, 399)), colours::White);
    // The cell just above the last one must keep its own colour, so the 9 in the corner does not
    // spread upwards.
    EXPECT_EQ(CentreOf(image, LandscapeCell(399, 398)), colours::Black);
}

// The subfolder "missing" is never created, so neither plot can be written at its path.
TEST(PlotsTest, WritingIntoAMissingFolderThrowsAndLeavesNothing)
{
    const auto table = std::make_unique<StatsTable>();
    const auto grid = std::make_unique<Grid>();
    const TemporaryFolder folder;
    const std::string path = folder.File("missing/plot.png");

    EXPECT_THROW(PlotHistogramPng(*table, "Histogram", path), FileWriteError);
    EXPECT_THROW(PlotLandscapePng(*grid, "Landscape", path), FileWriteError);

    // Checks the parent folder: neither a half-written file nor the missing subfolder itself may
    // have appeared in it.
    EXPECT_TRUE(folder.Names().empty());
}

// Three writes go to one path: plain text, a landscape, then a histogram. After each plot the file
// must be readable as a PNG with that plot's size, so nothing of the earlier contents is in the
// way.
TEST(PlotsTest, EachPlotReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    const auto table = std::make_unique<StatsTable>();
    const auto grid = std::make_unique<Grid>();
    const TemporaryFolder folder;
    const std::string path = folder.File("plot.png");
    WriteBytes(path, "an older file that is no PNG");

    PlotLandscapePng(*grid, "First", path);
    EXPECT_EQ(ReadPng(path).size(), QSize(LandscapeWidth, LandscapeHeight));
    PlotHistogramPng(*table, "Second", path);
    EXPECT_EQ(ReadPng(path).size(), QSize(HistogramWidth, HistogramHeight));

    // The exact set of names also rules out a temporary file left beside the plot.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"plot.png"});
}

} // namespace

} // namespace morvale

namespace morvale {
namespace {

// Mean row of the pixels of exactly `colour` in the left part of the image (the legend, on the
// right, repeats every colour); -1 when there are none.
double MeanRowOf(const QImage& image, QRgb colour)
{
    double rows = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Multiplying before dividing keeps the integer arithmetic useful: a width of 1120 gives
        // 672 columns, while 6 / 10 taken first would be 0.
        for (int x = 0; x < image.width() * 6 / 10; ++x) {
            // The mask drops alpha from both sides. Only exact matches count, so pixels blended at
            // a line's edge are left out.
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                rows += y;
                ++count;
            }
        }
    }
    // Also avoids a division by zero. Callers recognise the -1 by asserting a row greater than 0.
    return count == 0 ? -1 : rows / count;
}

// Each series is flat over its three rations, so the mean row of its colour stands for its height.
// The colours go by position in the list: the first series is (31, 119, 180), the second (255,
// 127, 14).
TEST(PlotsTest, EfficiencySeriessStandAtTheirHeightInTheirOwnColours)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("efficiency.png");
    EfficiencySeries high{"high", {{1, 80, 75, 85}, {5, 80, 75, 85}, {10, 80, 75, 85}}};
    EfficiencySeries low{"low", {{1, 10, 5, 15}, {5, 10, 5, 15}, {10, 10, 5, 15}}};
    PlotEfficiencyPng({high, low}, "two lines", path);
    const QImage image = ReadPng(path);
    const double highRow = MeanRowOf(image, qRgb(31, 119, 180));
    const double lowRow = MeanRowOf(image, qRgb(255, 127, 14));
    ASSERT_GT(highRow, 0) << "the first line is missing";
    ASSERT_GT(lowRow, 0) << "the second line is missing";
    // Rows grow downwards: 80 % sits far above 10 %.
    EXPECT_LT(highRow + 200, lowRow);
    // A folder that does not exist must give the same FileWriteError as the other two plots do.
    EXPECT_THROW(PlotEfficiencyPng({high}, "t", folder.File("no/such/folder/e.png")),
                 FileWriteError);
}

using test::PrintTo;

// A point together with the look it must get, so the rule for capped runs is tested without
// drawing or reading an image.
struct MarkRow {
    std::string name;
    EfficiencySeries::Point point;
    bool hollow;
    bool onAxis;
    std::string share;
};

class EfficiencyMarkTest : public ::testing::TestWithParam<MarkRow> {};

TEST_P(EfficiencyMarkTest, ShowsCappedRunsAndTheirShare)
{
    const MarkRow& row = GetParam();
    const EfficiencyMark mark = MarkEfficiencyPoint(row.point);
    EXPECT_EQ(mark.hollow, row.hollow);
    EXPECT_EQ(mark.onAxis, row.onAxis);
    EXPECT_EQ(mark.share, row.share);
}

// The last two numbers of a point are its capped runs and all its runs, so 2 and 5 give "2/5
// capped". One capped run is enough for a hollow mark; the move to the axis comes only when all
// are capped and there is no mean left to place the mark at.
INSTANTIATE_TEST_SUITE_P(
    Plots, EfficiencyMarkTest,
    ::testing::Values(MarkRow{"NoneCapped", {4, 50, 40, 60, 0, 3}, false, false, ""},
                      MarkRow{"SomeCapped", {4, 50, 40, 60, 2, 5}, true, false, "2/5 capped"},
                      MarkRow{
                          "AllCapped", {4, std::nullopt, 0, 0, 3, 3}, true, true, "3/3 capped"}),
    test::RowName());

// Where Scale::Map puts a value: `low` at pixel `from`, `high` at `to`, rounded to the nearest.
int PixelOf(double value, double low, double high, int from, int to)
{
    // Works downwards as well: with from = 500 and to = 100, the value 50 on a scale of 0 to 100
    // gives 500 - 200 = 300. `high` must differ from `low`.
    return from + static_cast<int>(std::lround((value - low) / (high - low) * (to - from)));
}

TEST(PlotsTest, APointWithCappedRunsIsHollowAndOneWithoutIsFilled)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("capped.png");
    // The four points share one height except the third, which has no mean. The first and last
    // rations, 1 and 10, give the ends of the axis used below.
    EfficiencySeries line{"line",
                          {{1, 50, 40, 60, 0, 3},
                           {5, 50, 40, 60, 1, 3},
                           {7, std::nullopt, 0, 0, 3, 3},
                           {10, 50, 40, 60, 0, 3}}};
    PlotEfficiencyPng({line}, "capped", path);
    const QImage image = ReadPng(path);
    // The last column belonging to the plot area, hence the - 1; `bottom` is the last row in the
    // same way.
    const int right = EfficiencyLeft + EfficiencyPlotWidth - 1;
    const int bottom = EfficiencyTop + EfficiencyPlotHeight - 1;
    const int row = PixelOf(50, 0, 100, bottom, EfficiencyTop);
    const QRgb colour = qRgb(31, 119, 180);
    // Maps the ration to its column and masks out alpha, so the result can be compared with plain
    // 24-bit colours.
    const auto centre = [&](double ration, int y) {
        return image.pixel(PixelOf(ration, 1, 10, EfficiencyLeft, right), y) & 0xFFFFFFU;
    };
    EXPECT_EQ(centre(1, row), colour & 0xFFFFFFU) << "a point whose runs all ended is filled";
    EXPECT_EQ(centre(5, row), 0xFFFFFFU) << "a point with a capped run is hollow";
    // Without a mean the mark sits on the axis, hollow, and the line does not pass through 7.
    EXPECT_EQ(centre(7, bottom), 0xFFFFFFU);
    // A line drawn straight from ration 5 to ration 10 would pass through this pixel, as both ends
    // have the mean 50.
    EXPECT_NE(centre(7, row), colour & 0xFFFFFFU);
}

// What a command prints on its standard output.
std::string OutputOf(const std::string& command)
{
    std::string output;
    // pclose is the deleter, so the pipe is closed on every way out; unique_ptr does not call it
    // for the null pointer that a failed popen returns. The command goes through the shell, which
    // is why callers put paths in quotes.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) {
        return output;
    }
    char buffer[4096];
    // Ends when nothing more is read, at the end of the output or on an error. The command's exit
    // status is not kept, so a command that cannot run shows up as empty output.
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
        output.append(buffer, read);
    }
    return output;
}

// Reads the bytes unchanged, as a PDF is not plain text. A file that cannot be opened gives an
// empty string, which fails the searches made in it.
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One plot in the three formats a paper takes, each opened again: its size, and its text kept
// as text in the vector ones.
TEST(PlotsTest, TheEfficiencyPlotIsSavedAsPngSvgOrPdfByItsExtension)
{
    const TemporaryFolder folder;
    const EfficiencySeries line{"cone, maximum-food",
                                {{1, 80, 75, 85, 0, 3}, {5, 60, 50, 70, 1, 3}}};
    const std::string title = "Efficiency against ration in three formats";
    // One function writes all three formats, in spite of the Png in its name; only the extension
    // differs between the calls.
    for (const char* name : {"plot.png", "plot.svg", "plot.pdf"}) {
        PlotEfficiencyPng({line}, title, folder.File(name));
    }
    EXPECT_EQ(ReadPng(folder.File("plot.png")).size(), QSize(1120, 700));

    const std::string svg = FileText(folder.File("plot.svg"));
    // rfind with position 0 tries a match only at the very start, so a result of 0 means that the
    // text begins with this.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
    EXPECT_NE(svg.find("viewBox=\"0 0 1120 700\""), std::string::npos);
    // Looks for the whole title inside a single text element, so lettering drawn as outlines or
    // split into pieces fails.
    EXPECT_NE(svg.find(">" + title + "</text>"), std::string::npos);
    EXPECT_NE(svg.find(">cone, maximum-food</text>"), std::string::npos);

    const std::string pdf = folder.File("plot.pdf");
    EXPECT_EQ(FileText(pdf).rfind("%PDF-", 0), 0U);
    // Needs the pdfinfo and pdftotext commands on the machine; without them the output is empty
    // and the checks fail. The size in points has the same numbers as the PNG's in pixels.
    EXPECT_NE(OutputOf("pdfinfo '" + pdf + "'").find("Page size:       1120 x 700 pts"),
              std::string::npos);
    const std::string text = OutputOf("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("against ration in three formats"), std::string::npos) << text;
    EXPECT_NE(text.find("cone, maximum-food"), std::string::npos) << text;
    // Comes from the second point, with 1 of its 3 runs capped, and shows that the share is
    // written out as text too.
    EXPECT_NE(text.find("1/3 capped"), std::string::npos) << text;

    // An extension that is not supported is the user's mistake, so it is an InputError and not a
    // FileWriteError, and no file may be created for it.
    EXPECT_THROW(PlotEfficiencyPng({line}, title, folder.File("plot.gif")), InputError);
    EXPECT_FALSE(std::filesystem::exists(folder.File("plot.gif")));
}

// Forty lines, forty looks: no two share both hue and dash.
TEST(PlotsTest, FortyLinesDifferInHueOrDash)
{
    // A set keeps equal pairs once, so it reaches 40 entries only if all the pens differ from each
    // other.
    std::set<std::pair<QRgb, int>> looks;
    for (std::size_t i = 0; i < 40; ++i) {
        const QPen pen = painting::LinePen(i, 2);
        looks.emplace(pen.color().rgb(), static_cast<int>(pen.style()));
    }
    EXPECT_EQ(looks.size(), 40U);
    // The first two lines must differ in dash already, so they can be told apart without colour.
    EXPECT_NE(painting::LinePen(0, 2).style(), painting::LinePen(1, 2).style());
}

} // namespace
} // namespace morvale
