/*
 * A timer polls a results store and shows what it holds as a table, four plots, a progress line
 * and per-factor filters, with exports and run movies made from the same store. Each tick takes
 * the finished look, if there is one, and then starts the next on a worker thread, so reading
 * never blocks the widgets. A look's result passes from TakeLook to Show, which adds its runs to
 * the table model and keeps the store-wide plot data. Choosing a filter redraws the efficiency and
 * series plots from that kept data and the rows still shown, without reading the store again.
 */
#include "window/LabResultsView.hpp"

#include "drive/Export.hpp"
#include "drive/RunFilming.hpp"
#include "drive/StoredRunReplay.hpp"
#include "movie/MovieFile.hpp"
#include "picture/PictureFile.hpp"
#include "plot/PlotImages.hpp"
#include "plot/Plots.hpp"
#include "plot/SearchPlots.hpp"
#include "plot/SeriesPlot.hpp"
#include "records/RecordColumns.hpp"
#include "store/SearchExport.hpp"
#include "store/StoreExport.hpp"
#include "window/LabMemory.hpp"
#include "window/PlotView.hpp"
#include "window/QtText.hpp"
#include "world/Errors.hpp"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>

namespace morvale {

namespace {

// Often enough that a table filling up looks live, rarely enough that following a store costs
// its writer nothing it would notice.
constexpr int LookMilliseconds = 500;

} // namespace

// The timer is only configured here; Follow starts it, so nothing is read until a store has been
// chosen.
LabResultsView::LabResultsView(QWidget* parent) : QWidget(parent)
{
    chooseSaveFile = [this](const QString& caption, const QString& suggestedName,
                            const QString& filter) {
        // In the folder the last export went to, not the one the program started from.
        const QString where = QDir(LabMemory().ExportFolder()).filePath(suggestedName);
        return QFileDialog::getSaveFileName(this, caption, where, filter);
    };
    Build();
    timer_.setInterval(LookMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Taking comes before starting because StartLook does nothing while a look is still held.
        // In the other order, a finished look would cost one more tick before the next could
        // begin.
        TakeLook();
        StartLook();
    });
}

// The worker may still be reading, so the destructor waits for it. It uses wait() rather than
// get(), because get() would rethrow a failed look's exception out of the destructor.
LabResultsView::~LabResultsView()
{
    timer_.stop();
    if (pending_.valid()) {
        pending_.wait();
    }
}

void LabResultsView::ShowStoreProgress(bool shown)
{
    progressLabel_->setVisible(shown);
    progressBar_->setVisible(shown);
}

void LabResultsView::Build()
{
    runs_ = new LabRunsModel(this);
    filter_ = new LabRunsFilter(this);
    // The table shows the filter's rows, not the model's. A row index from the table must
    // therefore go through mapToSource before it is used with runs_->Run.
    filter_->setSourceModel(runs_);

    progressLabel_ = new QLabel(QStringLiteral("No store"), this);
    progressBar_ = new QProgressBar(this);
    // The range is 0 to 1 rather than 0 to 0, because Qt draws an empty range as a busy indicator.
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);

    table_ = new QTableView(this);
    table_->setModel(filter_);
    table_->setSortingEnabled(true);
    // Turning sorting on sorts by the header's current section at once. Column -1 puts the rows
    // back in the model's own order until the user clicks a header.
    table_->sortByColumn(-1, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    table_->setToolTip(QStringLiteral("Double-click a run to open it in the main window"));
    connect(table_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenRowAt(index); });
    AddMovieAction();

    plots_ = new QTabWidget(this);
    efficiencyLabel_ = new PlotView(plots_);
    seriesLabel_ = new PlotView(plots_);
    efficiencyLabel_->setObjectName(QStringLiteral("LabEfficiencyPlot"));
    seriesLabel_->setObjectName(QStringLiteral("LabSeriesPlot"));
    // The order of the addTab calls matters: Show enables Series, Convergence and Front by the
    // indexes 1, 2 and 3.
    plots_->addTab(efficiencyLabel_, QStringLiteral("Efficiency"));
    plots_->addTab(seriesLabel_, QStringLiteral("Series"));
    convergencePlot_ = new PlotView(plots_);
    frontPlot_ = new PlotView(plots_);
    convergencePlot_->setObjectName(QStringLiteral("LabConvergencePlot"));
    frontPlot_->setObjectName(QStringLiteral("LabFrontPlot"));
    plots_->addTab(convergencePlot_, QStringLiteral("Convergence"));
    plots_->addTab(frontPlot_, QStringLiteral("Front"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(table_);
    splitter->addWidget(plots_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progressLabel_, 1);
    progressRow->addWidget(progressBar_, 1);
    layout->addLayout(progressRow);
    layout->addWidget(BuildFilters());
    layout->addWidget(splitter, 1);
    layout->addWidget(BuildExports());
}

// Makes one combo box per factor column, keyed in factorFilters_ by the column's index among all
// record columns. Item 0 is "any ..." and means no restriction; the values themselves are added
// later by AddFilterValues.
QWidget* LabResultsView::BuildFilters()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Show:"), bar));
    for (const RecordColumn& factor : FactorColumns()) {
        const int column = static_cast<int>(ColumnIndex(factor.name).value());
        auto* box = new QComboBox(bar);
        box->setObjectName(QStringLiteral("Filter_") + ToQString(std::string(factor.name)));
        box->addItem(QStringLiteral("any ") + ToQString(std::string(factor.name)));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Shown once the store holds two values of the factor: one value filters nothing.
        box->hide();
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, column](int index) {
            // The filter is set before the plots are redrawn, since they ask it which rows are
            // left. Index 0 ("any") and Qt's -1 for no current item both lift the restriction on
            // this column.
            filter_->SetFactorValue(column, index <= 0 ? std::nullopt
                                                       : std::optional(box->itemText(index)));
            ShowEfficiencyPlot();
            ShowSeriesPlot();
        });
        row->addWidget(box);
        factorFilters_[column] = box;
    }
    row->addStretch(1);
    return bar;
}

QWidget* LabResultsView::BuildExports()
{
    // One row of the button table. The member pointer names the method that writes the file, so
    // that Export can handle the dialog and the errors for all of them alike.
    struct ExportButton {
        const char* text;
        const char* caption;
        const char* suggestedName;
        const char* filter;
        void (LabResultsView::*write)(const std::string&) const;
        bool needsSeries;
    };
    const char* const csv = "CSV files (*.csv)";
    // The format follows the name's ending: PNG for pixels, SVG or PDF for a paper.
    const char* const plot = "PNG images (*.png);;SVG drawings (*.svg);;PDF documents (*.pdf)";
    const ExportButton buttons[] = {
        {"Runs CSV...", "Export the runs", "runs.csv", csv, &LabResultsView::ExportRunsCsv, false},
        {"Summary CSV...", "Export the summary", "summary.csv", csv,
         &LabResultsView::ExportSummaryCsv, false},
        {"Series CSV...", "Export the series", "series.csv", csv, &LabResultsView::ExportSeriesCsv,
         true},
        {"Efficiency plot...", "Save the efficiency plot", "efficiency.png", plot,
         &LabResultsView::SaveEfficiencyPlot, false},
        {"Series plot...", "Save the series plot", "series.png", plot,
         &LabResultsView::SaveSeriesPlot, true},
    };
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (const ExportButton& made : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(made.text), bar);
        // The entry is captured by value: the array is local to this method, and the click comes
        // long after it has returned.
        connect(button, &QPushButton::clicked, this, [this, made] {
            Export(QString::fromUtf8(made.caption), QString::fromUtf8(made.suggestedName),
                   QString::fromUtf8(made.filter), made.write);
        });
        row->addWidget(button);
        if (made.needsSeries) {
            // Buttons that need series start disabled and are kept here, so that Show can enable
            // them once a look reports that the store has series.
            seriesButtons_.push_back(button);
            button->setEnabled(false);
        }
    }
    row->addStretch(1);
    return bar;
}

// Switches to another store by dropping everything learnt from the last one. A look already
// running for the old store is not interrupted; TakeLook discards its result because its follower
// is no longer the current one.
void LabResultsView::Follow(const std::string& storePath)
{
    path_ = storePath;
    follower_ = std::make_shared<drive::StoreFollower>(storePath);
    pace_ = {};
    stored_ = 0;
    planned_ = 0;
    hasSeries_ = false;
    lookError_.clear();
    runs_->Clear();
    factorValues_.clear();
    for (auto& [column, box] : factorFilters_) {
        // Going back to "any" can fire the box's change signal, which redraws plots from the old
        // store's data. That is why the painters are cleared further down, after this loop.
        box->setCurrentIndex(0);
        while (box->count() > 1) {
            box->removeItem(1);
        }
        box->hide();
    }
    storeEfficiency_.clear();
    storeSeries_.clear();
    storeHasSeries_ = false;
    efficiencyLabel_->SetPainter({});
    seriesLabel_->SetPainter({});
    convergencePlot_->SetPainter({});
    frontPlot_->SetPainter({});
    // With no search held, the next look that finds one counts as the first and brings the
    // Convergence tab forward again.
    search_.reset();
    ShowProgress();
    // This starts nothing if the old store's look is still pending; a later timer tick then begins
    // the first look at the new store.
    StartLook();
    timer_.start();
}

// At most one look is in flight. Assigning over a future from std::async that is still running
// would block the GUI thread until that look ended.
void LabResultsView::StartLook()
{
    if (pending_.valid() || !follower_) {
        return;
    }
    // Remembers whose look this is, for the comparison in TakeLook. The worker holds its own
    // shared pointer, so the follower outlives a call to Follow made meanwhile.
    pendingFollower_ = follower_;
    pending_ = std::async(std::launch::async, [follower = follower_] { return follower->Look(); });
}

void LabResultsView::TakeLook()
{
    // Waiting zero seconds only asks whether the result is ready, so an unfinished look is left
    // for a later tick.
    if (!pending_.valid() ||
        pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    const std::shared_ptr<drive::StoreFollower> lookedBy = std::move(pendingFollower_);
    try {
        // get() empties the future even when it rethrows the look's exception. A failed look
        // therefore doesn't stop the polling, and the next one that succeeds clears the error
        // text.
        drive::StoreLook look = pending_.get();
        // A look at a store shown before Follow chose another is of no use now.
        if (lookedBy == follower_) {
            lookError_.clear();
            Show(look);
        }
    } catch (const std::exception& error) {
        if (lookedBy == follower_) {
            lookError_ = QString::fromUtf8(error.what());
            ShowProgress();
        }
    }
}

// Blocks the caller until a look begun during this call has been shown. A look already pending may
// have read the store before its latest runs were written, so it is finished and taken first, and
// then a fresh one is made.
void LabResultsView::LookNow()
{
    if (pending_.valid()) {
        pending_.wait();
        TakeLook();
    }
    StartLook();
    // Still not valid here when no store is followed, as StartLook then returns without starting
    // anything.
    if (pending_.valid()) {
        pending_.wait();
        TakeLook();
    }
}

void LabResultsView::Show(const drive::StoreLook& look)
{
    stored_ = look.stored;
    planned_ = look.planned;
    hasSeries_ = look.hasSeries;
    pace_.Add(drive::SteadySeconds(), look.stored);
    if (!look.runs.empty()) {
        // Read before AddRuns, so that the columns are fitted to their contents only when the
        // first runs arrive and later looks leave the user's widths alone.
        const bool first = runs_->rowCount() == 0;
        runs_->AddRuns(look.runs);
        if (first) {
            // Qt measures the first thousand rows, not all of a large store.
            table_->resizeColumnsToContents();
        }
        AddFilterValues(look.runs);
    }
    if (look.plotsMade) {
        ShowPlots(look);
    }
    // Must be worked out before search_ is overwritten on the next line. The tab is switched only
    // on this first look, so later looks don't pull the user away from another plot.
    const bool firstSearchLook = look.search && !search_;
    search_ = look.search;
    plots_->setTabEnabled(1, hasSeries_);
    plots_->setTabEnabled(2, search_.has_value());
    plots_->setTabEnabled(3, search_.has_value());
    if (firstSearchLook) {
        // What a search's user watches: how the best improves.
        plots_->setCurrentWidget(convergencePlot_);
    }
    for (QPushButton* button : seriesButtons_) {
        button->setEnabled(hasSeries_);
    }
    ShowProgress();
    // Called last, when the table, plots, buttons and progress all reflect this look.
    if (onLook) {
        onLook();
    }
}

// Keeps the store-wide lines and bands as members, because a later filter change needs them again
// when no look is at hand. The convergence and front curves aren't filtered, so their painters
// simply hold a copy.
void LabResultsView::ShowPlots(const drive::StoreLook& look)
{
    storeEfficiency_ = look.efficiency;
    ShowEfficiencyPlot();
    // Set before ShowSeriesPlot, which returns early while this is false.
    storeHasSeries_ = look.hasSeries;
    storeSeries_ = look.series;
    ShowSeriesPlot();
    if (look.convergence) {
        convergencePlot_->SetPainter([curve = *look.convergence](QPainter& painter, QSize size) {
            PaintConvergencePlot(painter, size, curve, ConvergencePlotTitle);
            return std::vector<PlotPoint>{};
        });
    }
    if (look.front) {
        frontPlot_->SetPainter([front = *look.front](QPainter& painter, QSize size) {
            PaintFrontPlot(painter, size, front, FrontPlotTitle);
            return std::vector<PlotPoint>{};
        });
    }
}

bool LabResultsView::Filtered() const
{
    return std::any_of(factorFilters_.begin(), factorFilters_.end(),
                       [](const auto& entry) { return entry.second->currentIndex() > 0; });
}

// Copies the runs that pass the filters, in the order the table shows them.
std::vector<StoredRun> LabResultsView::ShownRuns() const
{
    std::vector<StoredRun> shown;
    for (int row = 0; row < filter_->rowCount(); ++row) {
        shown.push_back(runs_->Run(filter_->mapToSource(filter_->index(row, 0)).row()));
    }
    return shown;
}

// No value means that no filter is chosen and everything counts. An empty set means that a filter
// is chosen and no run passes it, so nothing counts. Replicates fall together: shown runs of
// points 3, 3 and 7 give {3, 7}.
std::optional<std::set<std::int64_t>> LabResultsView::ShownPoints() const
{
    if (!Filtered()) {
        return std::nullopt;
    }
    std::set<std::int64_t> points;
    for (const StoredRun& run : ShownRuns()) {
        points.insert(run.row.point);
    }
    return points;
}

// The store's lines, or with a filter chosen, the lines of the runs the table shows.
void LabResultsView::ShowEfficiencyPlot()
{
    // The kept lines cover the whole store and can't be narrowed afterwards, so with a filter they
    // are computed again from the shown runs. Bands carry their point, so ShowSeriesPlot can just
    // drop those not shown.
    std::vector<EfficiencySeries> lines =
        Filtered() ? EfficiencyByRation(ShownRuns()) : storeEfficiency_;
    efficiencyLabel_->SetPainter([lines = std::move(lines)](QPainter& painter, QSize size) {
        return PaintEfficiencyPlot(painter, size, lines, EfficiencyPlotTitle);
    });
}

// The store's bands, or with a filter chosen, those of the points the table shows.
void LabResultsView::ShowSeriesPlot()
{
    if (!storeHasSeries_) {
        return;
    }
    std::vector<SeriesBand> bands = storeSeries_;
    if (const auto shown = ShownPoints()) {
        std::erase_if(bands,
                      [&shown](const SeriesBand& band) { return shown->count(band.point) == 0; });
    }
    seriesLabel_->SetPainter([bands = std::move(bands)](QPainter& painter, QSize size) {
        return PaintSeriesPlot(painter, size, bands, SeriesPlotTitle);
    });
}

const QImage& LabResultsView::EfficiencyImage() const
{
    return efficiencyLabel_->Image();
}

const QImage& LabResultsView::SeriesImage() const
{
    return seriesLabel_->Image();
}

const QImage& LabResultsView::ConvergenceImage() const
{
    return convergencePlot_->Image();
}

const QImage& LabResultsView::FrontImage() const
{
    return frontPlot_->Image();
}

// Adds the factor values not seen before to each box. factorValues_ remembers them across looks,
// so a value repeated by many runs is inserted once.
void LabResultsView::AddFilterValues(const std::vector<StoredRun>& runs)
{
    for (auto& [column, box] : factorFilters_) {
        std::set<QString>& values = factorValues_[column];
        for (const StoredRun& run : runs) {
            const QString text = LabRunsModel::CellText(run, column);
            if (!values.insert(text).second) {
                continue;
            }
            // Items after "any ..." in the values' order (numbers by value), the choice kept.
            int at = 1;
            bool number = false;
            // Numbers are compared as numbers. With 2 and 10 listed, 5 passes 2, stops at 10 and
            // is inserted at index 2; compared as text, "10" would come before "5". Anything that
            // doesn't parse is ordered as text.
            const double value = text.toDouble(&number);
            while (at < box->count()) {
                const QString item = box->itemText(at);
                const bool before = number ? item.toDouble() > value : item > text;
                if (before) {
                    break;
                }
                ++at;
            }
            box->insertItem(at, text);
        }
        box->setVisible(values.size() > 1);
    }
}

// Gives null for a column that isn't a factor.
QComboBox* LabResultsView::FactorFilter(int column) const
{
    const auto found = factorFilters_.find(column);
    return found == factorFilters_.end() ? nullptr : found->second;
}

// The first case that fits wins: no store, then a failed look, then a search, then a plain plan.
// After a failed look the error replaces the counts until a look succeeds.
QString LabResultsView::ProgressText() const
{
    if (path_.empty()) {
        return QStringLiteral("No store");
    }
    if (!lookError_.isEmpty()) {
        return QStringLiteral("Cannot read the store: ") + lookError_;
    }
    if (search_) {
        // A search's runs are as many as its new candidates need: its budget is in evaluations.
        QString text = QStringLiteral("generation %1 of %2, %3 of %4 evaluations, %5 runs stored")
                           .arg(search_->generationsDone)
                           .arg(search_->generations)
                           .arg(search_->evaluations)
                           .arg(search_->budget)
                           .arg(stored_);
        if (search_->rechecked) {
            return text + QStringLiteral(", the best re-checked: complete");
        }
        // The budget can be spent before the best has been re-checked, so reaching it alone isn't
        // reported as complete.
        return search_->evaluations >= search_->budget
                   ? text + QStringLiteral(", re-checking the best")
                   : text;
    }
    QString text = QString::number(stored_) + QStringLiteral(" / ") + QString::number(planned_) +
                   QStringLiteral(" runs stored");
    // Without the check for a positive plan, a store with 0 of 0 runs would be called complete.
    if (planned_ > 0 && stored_ >= planned_) {
        return text + QStringLiteral(", complete");
    }
    // While the pace has no rate to give, only the counts are shown.
    if (const std::optional<double> rate = pace_.RunsPerSecond()) {
        text += QStringLiteral(", %1 runs/s, %2 left")
                    .arg(*rate, 0, 'f', 1)
                    .arg(ToQString(drive::ClockText(pace_.SecondsLeft(planned_).value_or(0))));
    }
    return text;
}

void LabResultsView::ShowProgress()
{
    progressLabel_->setText(ProgressText());
    progressLabel_->setToolTip(ToQString(path_));
    // QProgressBar counts in int; a plan holds far fewer runs than that.
    if (search_) {
        // The evaluations, and the re-check as one step more.
        progressBar_->setRange(0, static_cast<int>(search_->budget + 1));
        // With a budget of 200 the range ends at 201: after 200 evaluations the bar is still one
        // step short, and the re-check fills it.
        progressBar_->setValue(
            static_cast<int>(search_->evaluations + (search_->rechecked ? 1 : 0)));
        return;
    }
    // The maximum is at least 1 to avoid Qt's busy indicator for an empty plan. The value is
    // capped because QProgressBar ignores one outside its range: 120 stored of 100 planned shows
    // as 100.
    progressBar_->setRange(0, static_cast<int>(std::max<std::int64_t>(planned_, 1)));
    progressBar_->setValue(
        static_cast<int>(std::min(stored_, std::max<std::int64_t>(planned_, 1))));
}

// The common path of the export buttons: ask for a file, write it through the given method, and
// show any exception as a message box. An empty name means the dialog was cancelled.
void LabResultsView::Export(const QString& caption, const QString& suggestedName,
                            const QString& filter,
                            void (LabResultsView::*write)(const std::string&) const)
{
    if (path_.empty()) {
        QMessageBox::information(this, caption, QStringLiteral("No store is shown yet."));
        return;
    }
    const QString chosen = chooseSaveFile(caption, suggestedName, filter);
    if (chosen.isEmpty()) {
        return;
    }
    try {
        (this->*write)(chosen.toStdString());
        // Reached only if the write didn't throw, so a failed export leaves the remembered folder
        // as it was.
        LabMemory().RememberExport(chosen);
    } catch (const std::exception& error) {
        QMessageBox::warning(this, caption, QString::fromUtf8(error.what()));
    }
}

// The lab links the plot code itself. With a filter chosen, an export holds the runs shown.
void LabResultsView::WriteShownExport(std::string drive::StoreExports::*which,
                                      const std::string& path) const
{
    drive::StoreExports exports = drive::OneExport(which, path);
    // Without a filter this has no value, and the export isn't limited to certain points.
    exports.onlyPoints = ShownPoints();
    drive::WriteExports(path_, exports,
                        {&PlotEfficiencyPng, &PlotSeriesPng, &PlotConvergencePng, &PlotFrontPng});
}

void LabResultsView::ExportRunsCsv(const std::string& path) const
{
    WriteShownExport(&drive::StoreExports::csv, path);
}

void LabResultsView::ExportSummaryCsv(const std::string& path) const
{
    WriteShownExport(&drive::StoreExports::summaryCsv, path);
}

void LabResultsView::ExportSeriesCsv(const std::string& path) const
{
    WriteShownExport(&drive::StoreExports::seriesCsv, path);
}

void LabResultsView::SaveEfficiencyPlot(const std::string& path) const
{
    WriteShownExport(&drive::StoreExports::plot, path);
}

void LabResultsView::SaveSeriesPlot(const std::string& path) const
{
    WriteShownExport(&drive::StoreExports::seriesPlot, path);
}

void LabResultsView::OpenRowAt(const QModelIndex& index)
{
    if (!index.isValid() || !onOpenRun) {
        return;
    }
    const StoredRun& run = runs_->Run(filter_->mapToSource(index).row());
    try {
        // Errors are shown here because this runs from a Qt signal, and an exception must not
        // travel back through Qt's event loop.
        onOpenRun(run);
    } catch (const std::exception& error) {
        QMessageBox::warning(this, QStringLiteral("Open the run"), QString::fromUtf8(error.what()));
    }
}

// Makes the run again from the store, by its point and replicate, and films it as it goes. The
// replay comes first because the filming needs its length, and Finish must follow the whole
// replay. Errors pass to the caller.
void LabResultsView::SaveRunMovie(const StoredRun& run, const std::string& path) const
{
    const drive::StoredRunReplay replay(path_, run.row.point, run.row.replicate, &LoadPictureFile);
    drive::MovieSettings movie;
    movie.path = path;
    movie.seconds = LabMovieSeconds;
    drive::RunFilming filming(movie, std::nullopt, replay.Length(),
                              {&OpenMovieFile, &WritePngPicture});
    replay.Replay(filming.Viewer(), nullptr);
    filming.Finish();
}

void LabResultsView::AddMovieAction()
{
    auto* action = new QAction(QStringLiteral("Save a movie of this run..."), table_);
    connect(action, &QAction::triggered, this, [this] { SaveMovieOfSelectedRun(); });
    table_->addAction(action);
    // With this policy Qt builds the table's context menu from the actions added to it, so no menu
    // code is needed.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void LabResultsView::SaveMovieOfSelectedRun()
{
    const QModelIndex index = table_->currentIndex();
    if (!index.isValid()) {
        return;
    }
    const StoredRun& run = runs_->Run(filter_->mapToSource(index).row());
    const QString caption = QStringLiteral("Save a movie of this run");
    const QString suggested =
        QStringLiteral("run-%1-%2.mp4").arg(run.row.point).arg(run.row.replicate);
    // The format offered depends on the name's ending; the suggested name for point 12, replicate
    // 3 is run-12-3.mp4.
    const QString path =
        chooseSaveFile(caption, suggested, QStringLiteral("Movies (*.mp4 *.webm *.gif)"));
    if (path.isEmpty()) {
        return;
    }
    // The run is made again here, on the GUI thread: a few seconds for a long run.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        SaveRunMovie(run, path.toStdString());
    } catch (const std::exception& error) {
        // Override cursors stack, so the one set above must be undone on both ways out. Here it
        // goes before the message box, which would otherwise appear under a wait cursor.
        QGuiApplication::restoreOverrideCursor();
        QMessageBox::warning(this, caption, QString::fromUtf8(error.what()));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}

} // namespace morvale
