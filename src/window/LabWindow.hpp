// The experiment lab, a window of its own beside the main window: a plan edited, saved as the
// TOML file that `morvale-cli experiment` runs, and run into the store beside that file on
// worker threads, with Start, Pause, Resume and Stop, progress, and the store's results below.
// It can run one shard of the plan instead, into that shard's own store, as a task of a job
// array does.
// It keeps its runs in the plan file and its store, so a paused experiment resumes after the
// program is closed and opened again, and remembers (LabMemory) the last plan and store, the
// recent ones, its geometry and where files were saved: it opens on the last plan, else on the
// command line's template plan. Owned by the main window (or a test); GUI thread only.
#pragma once

#include "drive/BackgroundPlan.hpp"
#include "drive/PlanDraft.hpp"
#include "drive/PlanTiming.hpp"
#include "plans/Shards.hpp"
#include "window/LabMemory.hpp"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace morvale {

class LabPlanEditor;
class LabResultsView;
struct StoredRun;

class LabWindow final : public QWidget {
public:
    enum class State {
        Editing,  // the plan can change; Start runs it (Resume continues its store)
        Running,  // runs go on; Pause and Stop ask them to end
        Stopping, // the runs in flight finish and are committed; nothing starts
        Paused    // the store keeps what is done; Resume continues, Stop returns to editing
    };

    // The lab's questions (a store of another plan; closing during a run): the text and the
    // choices, answered with the index of the one taken, or -1 when none is.
    using Asker = std::function<int(const QString& text, const QStringList& choices)>;
    // What went wrong, for the user to read.
    using Teller = std::function<void(const QString& text)>;

    explicit LabWindow(QWidget* parent = nullptr);
    ~LabWindow() override;

    // What the buttons and dialogs do, without the dialogs (tests, benchmarks).
    // A new plan, not saved yet, from `draft` (New Plan: the template plan).
    void NewPlan(const drive::PlanDraft& draft);
    void OpenPlan(const std::string& path);
    // Saves the plan there; the store goes beside it. False (and told) when it cannot be saved.
    bool SavePlan(const std::string& path);
    // Shows a store and its plan; a store with runs missing can then be resumed.
    void OpenStore(const std::string& path);
    void Start();
    void Pause();
    void Resume();
    void Stop();

    State CurrentState() const { return state_; }
    LabResultsView& Results() { return *results_; }
    // Where a double-clicked run of the results goes (the main window); what it throws is told.
    void SetRunOpener(std::function<void(const StoredRun&)> open);
    const std::string& PlanPath() const { return planPath_; }
    const std::string& StorePath() const { return storePath_; }
    // Runs in the store as last seen, and in its plan (in its slice, for a shard's store).
    std::int64_t RunsStored() const { return runsStored_; }
    std::int64_t RunsInPlan() const { return runsInPlan_; }

    void SetAsker(Asker asker) { ask_ = std::move(asker); }
    void SetTeller(Teller teller) { tell_ = std::move(teller); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildRecentButton();
    // The last session's plan (and its store), else its store, else the template plan.
    void RestoreSession();
    // The store beside a plan file, when it holds this plan: shown, and Resume continues it.
    // Otherwise no store is shown until Start makes one.
    void ShowStoreBeside(const std::string& planPath);
    void BuildRunControls(QBoxLayout* column);
    void BuildShardControl(QBoxLayout* row);
    QPushButton* AddButton(QBoxLayout* row, const QString& caption, const QString& name,
                           const std::function<void()>& action);
    // Where to save the plan, from a dialog (Save Plan As, and Start with no plan file yet);
    // "" when the user cancels.
    std::string ChosenPlanFile();
    // A file chosen in an open dialog, handed to `open`; nothing when the user cancels.
    void OpenChosenFile(const QString& title, const QString& filter,
                        void (LabWindow::*open)(const std::string&));
    void DraftChanged();
    // The slice of the plan the shard control names; none for the whole plan (N = 1).
    std::optional<Shard> ChosenShard() const;
    void ShowShard(const std::optional<Shard>& shard);
    // The runs a store of `plan` holds when complete: the chosen shard's, or all.
    std::int64_t RunsToStore(const Plan& plan) const;
    // What to do with the store a plan is to run into: use it (there is none yet, or it holds
    // this plan), move it aside first (Fresh), or leave it alone (Keep: the user reads it, or
    // thinks again). A store of another plan asks which.
    enum class StoreChoice { Use, Fresh, Keep };
    StoreChoice ChooseStore(const std::string& store, const std::string& hash);
    // Runs the plan of `resumable_` into `storePath_` on the background thread.
    void Launch(bool fresh);
    void Poll();
    void Finished();
    void SetState(State state);
    void ShowProgress();
    // A search plan's progress is its generations and evaluations, read from its store.
    bool ShowsSearch() const;
    void ShowSearchProgress();
    // Whether Resume has runs to do: the plan's runs not all stored, or a search not done.
    bool RunsMissing() const;
    // What a running, stopping or paused experiment adds to its progress line.
    QString RunStateText() const;
    void ShowEstimate();
    void StartCalibration();
    // Called whenever the lab's store changes (a run starts, a store is opened): the results
    // view follows that store, and comes to the front unless the plan is what was opened.
    enum class Reveal { Plan, Results };
    void ShowStore(const std::string& path, Reveal reveal = Reveal::Results);
    void Tell(const QString& text);
    int Ask(const QString& text, const QStringList& choices);
    // Runs `action`, showing what it throws, so that no exception reaches Qt's event loop.
    void Guarded(const std::function<void()>& action);

    LabPlanEditor* editor_ = nullptr;
    QLabel* planLabel_ = nullptr;
    QLabel* runCount_ = nullptr;
    QSpinBox* workers_ = nullptr;
    QSpinBox* shardIndex_ = nullptr;
    QSpinBox* shardCount_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* resume_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QLabel* errorText_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    LabResultsView* results_ = nullptr;
    QLabel* storeLabel_ = nullptr;
    LabMemory memory_;

    State state_ = State::Editing;
    std::optional<drive::DraftCheck> check_;
    std::string planPath_;
    std::string storePath_;
    // The plan text that Resume hands the driver: the file's, or the opened store's.
    std::optional<drive::PlanText> resumable_;
    std::int64_t runsStored_ = 0;
    std::int64_t runsInPlan_ = 0;
    bool editAfterStop_ = false;
    bool closeAfterStop_ = false;

    std::unique_ptr<drive::BackgroundPlan> run_;
    QTimer poll_;
    QElapsedTimer runClock_;
    std::int64_t rateBaseRuns_ = -1;
    qint64 rateBaseMilliseconds_ = 0;

    // The calibration of the plan last checked: on a thread of its own, its result handed back
    // through an atomic flag that the poll timer reads.
    QTimer calibrateSoon_;
    std::thread calibration_;
    std::atomic<bool> calibrated_{false};
    std::string calibratingHash_;
    drive::PlanTiming calibrationResult_;
    std::string calibrationError_;
    std::optional<drive::PlanTiming> timing_;
    std::string timingHash_;

    Asker ask_;
    Teller tell_;
};

} // namespace morvale
