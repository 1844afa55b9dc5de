// The experiment lab's results: a store followed as it grows (its runs in a table that can be
// sorted and filtered by factor values, the efficiency plot of the runs shown and the series
// plot, a search's convergence and front plots, the writer's progress), its exports through save
// dialogs, and a double-clicked run handed on to be opened in the main window. Works for any store:
// finished, partial, or being written by this or another process. A widget of the lab window; GUI
// thread only (the store is read on a worker thread, one look at a time, and what it found is shown
// on the GUI thread).
#pragma once

#include "drive/Export.hpp"
#include "drive/StoreFollower.hpp"
#include "window/LabRunsModel.hpp"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace morvale {

class PlotView;

class LabResultsView final : public QWidget {
public:
    explicit LabResultsView(QWidget* parent = nullptr);
    ~LabResultsView() override;
    LabResultsView(const LabResultsView&) = delete;
    LabResultsView& operator=(const LabResultsView&) = delete;

    // Shows this store and keeps reading it as it grows, every half second; forgets the store
    // shown before. A store that cannot be read yet (not made yet, say) is tried again.
    void Follow(const std::string& storePath);
    // One look at the store now, after the one in flight: for whoever needs the view up to date
    // at once.
    void LookNow();

    // Called with a double-clicked run, to open it in the main window.
    std::function<void(const StoredRun&)> onOpenRun;
    // Asks where to save an export; "" when the user cancels. A native save dialog by default.
    std::function<QString(const QString& caption, const QString& suggestedName,
                          const QString& filter)>
        chooseSaveFile;

    // The exports behind the buttons, through drive::WriteExports: the same files, a table's
    // .meta.json included, that `morvale-cli export` writes. Throw MorvaleError (StoreError,
    // FileWriteError, InputError for series a store does not keep).
    void ExportRunsCsv(const std::string& path) const;
    void ExportSummaryCsv(const std::string& path) const;
    void ExportSeriesCsv(const std::string& path) const;
    void SaveEfficiencyPlot(const std::string& path) const;
    void SaveSeriesPlot(const std::string& path) const;
    // A movie of one stored run, replayed exactly from the store's plan and the run's seed, as
    // `morvale-cli export --movie` makes it: LabMovieSeconds long at 25 frames a second. The
    // table's context menu ("Save a movie of this run...") comes here. Throws MorvaleError.
    void SaveRunMovie(const StoredRun& run, const std::string& path) const;
    static constexpr double LabMovieSeconds = 10;

    // What the view shows, for the lab window and tests.
    const LabRunsModel& Runs() const { return *runs_; }
    QTableView* Table() const { return table_; }
    QComboBox* FactorFilter(int column) const;
    // The plots as drawn at their panel's size (null before the store has runs to plot).
    const QImage& EfficiencyImage() const;
    const QImage& SeriesImage() const;
    // A search's plots (null before its first generation is stored, and the front before the
    // re-check of a search of two objectives), and how far it has come (none for a store of no
    // search).
    const QImage& ConvergenceImage() const;
    const QImage& FrontImage() const;
    const std::optional<drive::SearchStanding>& Search() const { return search_; }
    QString ProgressText() const;
    // Called after each look at the store is shown.
    std::function<void()> onLook;
    // The store's progress line (runs stored of the plan's, pace, time left), for a store that
    // another process writes; the lab hides it while its own run, with its own line, goes on.
    void ShowStoreProgress(bool shown);

private:
    void Build();
    QWidget* BuildFilters();
    QWidget* BuildExports();
    void StartLook();
    void TakeLook();
    void Show(const drive::StoreLook& look);
    void ShowPlots(const drive::StoreLook& look);
    void ShowEfficiencyPlot();
    void ShowSeriesPlot();
    // Whether a factor's list has a value chosen, the runs the table shows, and their points
    // while a filter is chosen (none without one).
    bool Filtered() const;
    std::vector<StoredRun> ShownRuns() const;
    std::optional<std::set<std::int64_t>> ShownPoints() const;
    void WriteShownExport(std::string drive::StoreExports::*which, const std::string& path) const;
    void AddFilterValues(const std::vector<StoredRun>& runs);
    void ShowProgress();
    // Asks where to save and writes there with `write`, showing what goes wrong.
    void Export(const QString& caption, const QString& suggestedName, const QString& filter,
                void (LabResultsView::*write)(const std::string&) const);
    void OpenRowAt(const QModelIndex& index);
    void AddMovieAction();
    void SaveMovieOfSelectedRun();

    std::string path_;
    std::shared_ptr<drive::StoreFollower> follower_;
    std::future<drive::StoreLook> pending_;
    std::shared_ptr<drive::StoreFollower> pendingFollower_;
    drive::StorePace pace_;
    std::int64_t stored_ = 0;
    std::int64_t planned_ = 0;
    bool hasSeries_ = false;
    QString lookError_;
    QTimer timer_;

    LabRunsModel* runs_ = nullptr;
    LabRunsFilter* filter_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTableView* table_ = nullptr;
    QTabWidget* plots_ = nullptr;
    PlotView* efficiencyLabel_ = nullptr;
    PlotView* seriesLabel_ = nullptr;
    PlotView* convergencePlot_ = nullptr;
    PlotView* frontPlot_ = nullptr;
    std::optional<drive::SearchStanding> search_;
    // The exports of series, enabled for a store that keeps them.
    std::vector<QPushButton*> seriesButtons_;
    std::map<int, QComboBox*> factorFilters_;
    std::map<int, std::set<QString>> factorValues_;
    // The store's efficiency lines and series bands as last read, which the filters narrow.
    std::vector<EfficiencySeries> storeEfficiency_;
    std::vector<SeriesBand> storeSeries_;
    bool storeHasSeries_ = false;
};

} // namespace morvale
