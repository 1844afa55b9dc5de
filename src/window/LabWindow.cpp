/*
 * Takes an experiment from an edited plan to a store of runs, moving between Editing, Running,
 * Stopping and Paused. DraftChanged checks the draft into check_, which the estimate, the buttons
 * and Start read. Launch hands the plan to a BackgroundPlan in run_, and the poll_ timer brings
 * its counts and its end back to the GUI thread. resumable_, runsStored_ and runsInPlan_ describe
 * the store at hand and must be set before SetState, which derives the buttons from them.
 * Calibration has its own thread, whose results are read only after it is joined.
 */
#include "window/LabWindow.hpp"

#include "drive/Checks.hpp"
#include "drive/StorePairing.hpp"
#include "picture/PictureFile.hpp"
#include "store/StoreReader.hpp"
#include "window/AppIcon.hpp"
#include "window/LabPlanEditor.hpp"
#include "window/LabResultsView.hpp"
#include "window/QtText.hpp"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace morvale {

namespace {

// The end of a run or of a calibration is noticed at the next poll, so up to about a tenth of a
// second late.
constexpr int PollMilliseconds = 100;
// A pause in typing before the plan is timed, so that each keystroke does not start a run.
constexpr int CalibrateAfterMilliseconds = 400;
constexpr int CalibrationRuns = 5;
constexpr std::chrono::milliseconds CalibrationRunLimit{250};
// Runs per second are counted over at least this long, so the first runs do not swing them.
constexpr qint64 LeastRateMilliseconds = 1000;

QString Grouped(std::int64_t number)
{
    return ToQString(drive::GroupedNumber(number));
}

std::int64_t CountStoredRuns(const StoreReader& reader)
{
    return static_cast<std::int64_t>(reader.RunKeys().size());
}

} // namespace

LabWindow::LabWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LabWindow"));
    setWindowTitle(QStringLiteral("Morvale: Lab"));
    setWindowIcon(MakeAppIcon());
    BuildControls();
    editor_->OnChanged([this] { DraftChanged(); });

    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Guarded([this] { Poll(); }); });
    poll_.start();
    calibrateSoon_.setSingleShot(true);
    calibrateSoon_.setInterval(CalibrateAfterMilliseconds);
    connect(&calibrateSoon_, &QTimer::timeout, this,
            [this] { Guarded([this] { StartCalibration(); }); });

    // Below this the run controls crowd each other out and the plots lose their words.
    setMinimumSize(960, 680);
    resize(1260, 880);
    // Fills check_ before RestoreSession opens anything, so there is a checked draft even when the
    // remembered file fails to load.
    DraftChanged();
    RestoreSession();
}

// The last plan comes before the last store, and the template is used when neither file exists any
// more. Testing for the file first keeps one that was moved or deleted from raising a warning each
// time the lab opens.
void LabWindow::RestoreSession()
{
    if (const QByteArray geometry = memory_.Geometry(); !geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    const QString plan = memory_.LastPlan();
    const QString store = memory_.LastStore();
    if (!plan.isEmpty() && QFileInfo::exists(plan)) {
        OpenPlan(plan.toStdString());
    } else if (!store.isEmpty() && QFileInfo::exists(store)) {
        OpenStore(store.toStdString());
    } else {
        NewPlan(drive::TemplateDraft());
    }
}

LabWindow::~LabWindow()
{
    // Asks the run to stop and waits for the runs in flight, so none is lost.
    run_.reset();
    // Destroying a std::thread that is still joinable ends the program. The thread also writes to
    // members of this window, so they must outlive it.
    if (calibration_.joinable()) {
        calibration_.join();
    }
}

void LabWindow::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    auto* files = new QHBoxLayout;
    AddButton(files, QStringLiteral("New Plan"), QStringLiteral("LabNewPlan"),
              [this] { NewPlan(drive::TemplateDraft()); })
        ->setToolTip(QStringLiteral("A new plan from the template: two landscapes, two move "
                                    "rules, rations 1 to 12, 3 replicates"));
    AddButton(files, QStringLiteral("Open Plan..."), QStringLiteral("LabOpenPlan"), [this] {
        OpenChosenFile(QStringLiteral("Open a plan"),
                       QStringLiteral("Plans (*.toml *.json);;All files (*)"),
                       &LabWindow::OpenPlan);
    });
    AddButton(files, QStringLiteral("Save Plan As..."), QStringLiteral("LabSavePlan"), [this] {
        if (const std::string path = ChosenPlanFile(); !path.empty()) {
            SavePlan(path);
        }
    });
    AddButton(files, QStringLiteral("Open Store..."), QStringLiteral("LabOpenStore"), [this] {
        OpenChosenFile(QStringLiteral("Open a run store"),
                       QStringLiteral("Run stores (*.sqlite);;All files (*)"),
                       &LabWindow::OpenStore);
    });
    files->addWidget(BuildRecentButton());
    planLabel_ = new QLabel(QStringLiteral("New plan, not saved yet"), this);
    planLabel_->setObjectName(QStringLiteral("LabPlanPath"));
    planLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    files->addWidget(planLabel_, 1);
    outer->addLayout(files);

    // The plan and the store's results take turns in the window's middle; the run controls
    // below stay in sight with either.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("LabTabs"));
    auto* scroll = new QScrollArea(tabs_);
    editor_ = new LabPlanEditor(scroll);
    scroll->setWidget(editor_);
    scroll->setWidgetResizable(true);
    tabs_->addTab(scroll, QStringLiteral("Plan"));
    results_ = new LabResultsView(tabs_);
    // A search's progress and whether it can resume are read from its store.
    results_->onLook = [this] {
        // A look at a search's store can change whether anything is left to do, so the same state
        // is set again to refresh Resume and the progress line. Other plans take their counts from
        // Poll or from opening the store.
        if (ShowsSearch()) {
            SetState(state_);
        }
    };
    tabs_->addTab(results_, QStringLiteral("Results"));
    outer->addWidget(tabs_, 1);
    BuildRunControls(outer);
}

QWidget* LabWindow::BuildRecentButton()
{
    auto* recent = new QToolButton(this);
    recent->setObjectName(QStringLiteral("LabRecent"));
    recent->setText(QStringLiteral("Recent"));
    recent->setToolTip(QStringLiteral("Plans and stores opened or saved before"));
    recent->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(recent);
    recent->setMenu(menu);
    // The menu is filled anew each time it opens, so it shows what was remembered since. Each
    // action keeps its own copy of the path, because the list it came from is gone by the time of
    // the click.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& plan : memory_.RecentPlans()) {
            menu->addAction(QStringLiteral("Plan: ") + plan, this,
                            [this, plan] { OpenPlan(plan.toStdString()); });
        }
        menu->addSeparator();
        for (const QString& store : memory_.RecentStores()) {
            menu->addAction(QStringLiteral("Store: ") + store, this,
                            [this, store] { OpenStore(store.toStdString()); });
        }
    });
    return recent;
}

void LabWindow::BuildRunControls(QBoxLayout* column)
{
    runCount_ = new QLabel(this);
    runCount_->setObjectName(QStringLiteral("LabRunCount"));
    runCount_->setWordWrap(true);
    column->addWidget(runCount_);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Workers"), this));
    workers_ = new QSpinBox(this);
    workers_->setObjectName(QStringLiteral("LabWorkers"));
    workers_->setRange(drive::FewestJobs, drive::MostJobs);
    workers_->setValue(drive::Workers(std::nullopt));
    workers_->setToolTip(QStringLiteral("worker threads; the machine's cores at first"));
    // Changing the workers redoes only the estimate; Launch reads the count when it builds its
    // request.
    connect(workers_, &QSpinBox::valueChanged, this, [this] { ShowEstimate(); });
    row->addWidget(workers_);
    BuildShardControl(row);
    start_ =
        AddButton(row, QStringLiteral("Start"), QStringLiteral("LabStart"), [this] { Start(); });
    pause_ =
        AddButton(row, QStringLiteral("Pause"), QStringLiteral("LabPause"), [this] { Pause(); });
    resume_ =
        AddButton(row, QStringLiteral("Resume"), QStringLiteral("LabResume"), [this] { Resume(); });
    stop_ = AddButton(row, QStringLiteral("Stop"), QStringLiteral("LabStop"), [this] { Stop(); });
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("LabProgress"));
    row->addWidget(progress_, 1);
    column->addLayout(row);

    progressText_ = new QLabel(this);
    progressText_->setObjectName(QStringLiteral("LabProgressText"));
    column->addWidget(progressText_);
    errorText_ = new QLabel(this);
    errorText_->setObjectName(QStringLiteral("LabError"));
    errorText_->setStyleSheet(QStringLiteral("color: #b00000;"));
    errorText_->setWordWrap(true);
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(errorText_);
    storeLabel_ = new QLabel(QStringLiteral("No store yet: Start makes one beside the plan file, "
                                            "Open Store shows an earlier one."),
                             this);
    storeLabel_->setObjectName(QStringLiteral("LabStorePath"));
    storeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(storeLabel_);
}

void LabWindow::BuildShardControl(QBoxLayout* row)
{
    const QString tip = QStringLiteral(
        "Runs one slice of the plan (shard I of N) into a store of its own, "
        "<plan>-shard-I-of-N.sqlite, as a task of a job array does; morvale-cli merge joins "
        "the shards' stores into one. 1 of 1 runs the whole plan.");
    row->addSpacing(12);
    auto* label = new QLabel(QStringLiteral("Shard"), this);
    label->setToolTip(tip);
    row->addWidget(label);
    shardIndex_ = new QSpinBox(this);
    shardIndex_->setObjectName(QStringLiteral("LabShardIndex"));
    shardIndex_->setRange(1, 1);
    shardIndex_->setToolTip(tip);
    row->addWidget(shardIndex_);
    auto* of = new QLabel(QStringLiteral("of"), this);
    of->setToolTip(tip);
    row->addWidget(of);
    shardCount_ = new QSpinBox(this);
    shardCount_->setObjectName(QStringLiteral("LabShardCount"));
    shardCount_->setRange(1, MostShards);
    shardCount_->setToolTip(tip);
    row->addWidget(shardCount_);
    // The same width for I as for N, which the widest count sets, so the pair reads as one.
    shardIndex_->setMinimumWidth(shardCount_->sizeHint().width());
    row->addSpacing(12);
    connect(shardCount_, &QSpinBox::valueChanged, this, [this](int count) {
        shardIndex_->setMaximum(count);
        ShowEstimate();
    });
    connect(shardIndex_, &QSpinBox::valueChanged, this, [this] { ShowEstimate(); });
}

// A count of 1 is the whole plan and is given as no shard, so the store path and the request are
// those of an unsharded run.
std::optional<Shard> LabWindow::ChosenShard() const
{
    if (shardCount_->value() == 1) {
        return std::nullopt;
    }
    return Shard{shardIndex_->value(), shardCount_->value()};
}

void LabWindow::ShowShard(const std::optional<Shard>& shard)
{
    const Shard shown = shard.value_or(Shard{});
    // The count goes first, since its signal raises the index's maximum. Going from 1 of 1 to 3 of
    // 8 the other way round, the 3 would be cut down to 1.
    shardCount_->setValue(shown.count);
    shardIndex_->setValue(shown.index);
}

// Reads the shard boxes as they stand, so ShowShard has to come before it when a store brings its
// own shard.
std::int64_t LabWindow::RunsToStore(const Plan& plan) const
{
    const std::optional<Shard> shard = ChosenShard();
    return shard ? static_cast<std::int64_t>(RunsOfShard(plan, *shard).size()) : RunCount(plan);
}

// The action runs straight from the click, so one that can throw has to go through Guarded itself.
// SetState finds some of these buttons again by `name`.
QPushButton* LabWindow::AddButton(QBoxLayout* row, const QString& caption, const QString& name,
                                  const std::function<void()>& action)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
    return button;
}

// Starts at the plan's own file when it has one. Returns an empty string when the user cancels,
// which callers take as "do nothing".
std::string LabWindow::ChosenPlanFile()
{
    const QString where = planPath_.empty() ? memory_.DialogFolder() : ToQString(planPath_);
    return QFileDialog::getSaveFileName(this,
                                        QStringLiteral("Save the plan (its store goes beside it)"),
                                        where, QStringLiteral("Plans (*.toml)"))
        .toStdString();
}

void LabWindow::OpenChosenFile(const QString& title, const QString& filter,
                               void (LabWindow::*open)(const std::string&))
{
    const std::string path =
        QFileDialog::getOpenFileName(this, title, memory_.DialogFolder(), filter).toStdString();
    if (!path.empty()) {
        (this->*open)(path);
    }
}

// Must follow each change of the draft, since everything after it reads check_. Restarting the
// single-shot timer puts the timing off again, so only the last of several quick edits is timed.
void LabWindow::DraftChanged()
{
    check_ = drive::CheckDraft(editor_->Draft());
    editor_->ShowProblems(*check_);
    ShowEstimate();
    SetState(state_);
    // A search's runs are its candidates', not known before it runs: there is nothing to time.
    if (check_->plan && !check_->plan->search) {
        calibrateSoon_.start();
    }
}

void LabWindow::ShowEstimate()
{
    if (!check_) {
        return;
    }
    QString text = ToQString(check_->RunCountText());
    if (check_->plan && !check_->plan->search) {
        const std::int64_t runs = RunsToStore(*check_->plan);
        if (const std::optional<Shard> shard = ChosenShard()) {
            text += QStringLiteral("  ·  shard %1 of %2: %3 of them")
                        .arg(shard->index)
                        .arg(shard->count)
                        .arg(Grouped(runs));
        }
        // A timing counts only for the plan with the same hash. After an edit, the old figure is
        // dropped at once and the text says the plan is being timed until a result for the new
        // hash arrives.
        if (timing_ && timingHash_ == check_->plan->hash) {
            const double seconds = drive::EstimatedSeconds(*timing_, runs, workers_->value());
            text += QStringLiteral("  ·  estimated %1 on %2 (from %3 runs timed here)")
                        .arg(ToQString(drive::DurationText(seconds)))
                        .arg(workers_->value() == 1
                                 ? QStringLiteral("1 worker")
                                 : QStringLiteral("%1 workers").arg(workers_->value()))
                        .arg(timing_->runsTimed);
        } else if (!calibration_.joinable() && !calibrationError_.empty() &&
                   calibratingHash_ == check_->plan->hash) {
            // (The error is read only once its thread has been joined.)
            text += QStringLiteral("  ·  cannot time it: ") + ToQString(calibrationError_);
        } else {
            text += QStringLiteral("  ·  timing a few of its runs...");
        }
    }
    runCount_->setText(text);
}

// Runs when typing has paused. It does nothing for a draft with no valid plan, for a plan already
// timed, or outside Editing, when a run's workers could be competing for the same cores.
void LabWindow::StartCalibration()
{
    if (!check_ || !check_->plan || state_ != State::Editing || timingHash_ == check_->plan->hash) {
        return;
    }
    if (calibration_.joinable()) {
        // One calibration at a time; the plan is timed once this one is done.
        calibrateSoon_.start();
        return;
    }
    calibratingHash_ = check_->plan->hash;
    calibrationError_.clear();
    // The thread gets its own copy of the plan, because check_ may be replaced by an edit
    // meanwhile. Errors are kept as text, since an exception leaving a thread would end the
    // program.
    calibration_ = std::thread([this, plan = *check_->plan] {
        try {
            const PreparedExperiment experiment(plan, &LoadPictureFile);
            calibrationResult_ =
                drive::CalibratePlan(experiment, CalibrationRuns, CalibrationRunLimit);
        } catch (const std::exception& error) {
            calibrationError_ = error.what();
        }
        // Set last, after the result or the error is in place: Poll takes it as the sign that the
        // thread can be joined.
        calibrated_ = true;
    });
}

void LabWindow::Poll()
{
    // Joining comes before the result is read, and the flag is cleared so that the next
    // calibration is not joined too early. On failure timing_ keeps its old value, and
    // ShowEstimate shows the error instead.
    if (calibrated_) {
        calibration_.join();
        calibrated_ = false;
        if (calibrationError_.empty()) {
            timing_ = calibrationResult_;
            timingHash_ = calibratingHash_;
        }
        ShowEstimate();
    }
    if (!run_) {
        return;
    }
    runsStored_ = run_->RunsStored();
    // The pace is measured from the first poll that sees a stored run. Whatever was counted by
    // then, and the time it took to get there, stay out of the rate.
    if (rateBaseRuns_ < 0 && runsStored_ > 0) {
        rateBaseRuns_ = runsStored_;
        rateBaseMilliseconds_ = runClock_.elapsed();
    }
    if (run_->Finished()) {
        Finished();
    }
    ShowProgress();
}

// Called by Poll once the run reports its end. The error and the report are copied out before run_
// is dropped, as they belong to it.
void LabWindow::Finished()
{
    run_->Wait();
    const std::string error = run_->Error();
    const drive::StoredPlanReport report = run_->Report();
    // Dropped before Tell, whose message box runs an event loop of its own: Poll keeps firing
    // there and would handle the same finished run again.
    run_.reset();
    if (!error.empty()) {
        SetState(State::Editing);
        Tell(QStringLiteral("The experiment stopped: %1\nEvery run committed before stays in %2.")
                 .arg(ToQString(error), ToQString(storePath_)));
    } else {
        runsStored_ = report.progress.reused + report.progress.computed;
        if (!report.movedAside.empty()) {
            storeLabel_->setToolTip(QStringLiteral("The old store is now ") +
                                    ToQString(report.movedAside));
        }
        // Only a run cut short by Pause becomes Paused. One that reached its end, or was ended by
        // Stop, goes back to Editing.
        SetState(report.cancelled && !editAfterStop_ ? State::Paused : State::Editing);
    }
    if (closeAfterStop_) {
        // Cleared before close(), which now finds no run_ in closeEvent and is accepted.
        closeAfterStop_ = false;
        close();
    }
}

// The one place where the state changes and the controls follow it. It may be called with the
// current state just to refresh them. The editor is open only in Editing, while workers and shard
// can also be changed in Paused, since Launch reads them afresh.
void LabWindow::SetState(State state)
{
    state_ = state;
    const bool editing = state == State::Editing;
    const bool missing = RunsMissing();
    editor_->setEnabled(editing);
    start_->setEnabled(editing && check_ && check_->plan.has_value());
    pause_->setEnabled(state == State::Running);
    resume_->setEnabled((editing || state == State::Paused) && missing);
    stop_->setEnabled(state == State::Running || state == State::Paused);
    workers_->setEnabled(editing || state == State::Paused);
    shardIndex_->setEnabled(workers_->isEnabled());
    shardCount_->setEnabled(workers_->isEnabled());
    results_->ShowStoreProgress(editing);
    for (const char* name : {"LabOpenPlan", "LabSavePlan", "LabOpenStore"}) {
        // The names must match those given in BuildControls: findChild returns null for an unknown
        // name, and the result is used unchecked.
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(editing || state == State::Paused);
    }
    ShowProgress();
}

bool LabWindow::ShowsSearch() const
{
    return check_ && check_->plan && check_->plan->search;
}

// Decides whether Resume is offered. Without resumable_ there is no plan to hand to Launch, so a
// store that is only being shown never counts as missing runs.
bool LabWindow::RunsMissing() const
{
    if (!resumable_) {
        return false;
    }
    if (ShowsSearch()) {
        // A search is done once its best are re-checked; it counts no runs ahead of time.
        const std::optional<drive::SearchStanding>& standing = results_->Search();
        // A search whose store has not been read yet has no standing and counts as unfinished.
        return !standing || !standing->rechecked;
    }
    return runsStored_ < runsInPlan_;
}

void LabWindow::ShowSearchProgress()
{
    const std::optional<drive::SearchStanding>& standing = results_->Search();
    // One step more than the budget stands for the re-check: with a budget of 200, all 200
    // evaluations fill the bar to 200 of 201, and the re-check completes it.
    progress_->setRange(0, static_cast<int>(standing ? standing->budget + 1 : 1));
    progress_->setValue(
        static_cast<int>(standing ? standing->evaluations + (standing->rechecked ? 1 : 0) : 0));
    QString text = standing ? results_->ProgressText() : QStringLiteral("a search, not started");
    if (state_ != State::Editing) {
        text += RunStateText();
    } else if (RunsMissing()) {
        text += QStringLiteral("  ·  Resume continues the search");
    }
    progressText_->setText(text);
}

QString LabWindow::RunStateText() const
{
    switch (state_) {
    case State::Stopping:
        return QStringLiteral("  ·  stopping: the runs in flight finish and are kept");
    case State::Paused:
        return QStringLiteral("  ·  paused; Resume continues");
    case State::Running:
    case State::Editing:
        break;
    }
    return {};
}

void LabWindow::ShowProgress()
{
    if (ShowsSearch()) {
        ShowSearchProgress();
        return;
    }
    // The maximum is at least 1 because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator. The value is held to the plan's count, as the bar ignores values outside its
    // range.
    progress_->setRange(0, static_cast<int>(std::max<std::int64_t>(runsInPlan_, 1)));
    progress_->setValue(static_cast<int>(std::min(runsStored_, runsInPlan_)));
    if (runsInPlan_ == 0) {
        progressText_->clear();
        return;
    }
    QString text =
        QStringLiteral("%1 of %2 runs done").arg(Grouped(runsStored_), Grouped(runsInPlan_));
    // The pace needs a base, a long enough span and at least one run since. With 40 runs at 2 s as
    // the base and 100 of 1000 at 5 s, it is worked out from 60 runs in 3 s, with 900 left.
    const qint64 span = runClock_.isValid() ? runClock_.elapsed() - rateBaseMilliseconds_ : 0;
    if (state_ != State::Editing && state_ != State::Paused && rateBaseRuns_ >= 0 &&
        span >= LeastRateMilliseconds && runsStored_ > rateBaseRuns_) {
        const drive::RunRate rate =
            drive::RateAndTimeLeft(runsStored_ - rateBaseRuns_, static_cast<double>(span) / 1000.0,
                                   runsInPlan_ - runsStored_);
        // Slow rates get two decimals and others one: 9.5 shows as 9.50, 20 as 20.0.
        text += QStringLiteral("  ·  %1 runs per second  ·  %2 left")
                    .arg(rate.perSecond, 0, 'f', rate.perSecond < 10 ? 2 : 1)
                    .arg(ToQString(drive::DurationText(rate.secondsLeft.value_or(0))));
    }
    if (state_ != State::Editing) {
        text += RunStateText();
    } else if (runsStored_ >= runsInPlan_) {
        text += QStringLiteral("  ·  finished");
    } else if (resumable_) {
        text += QStringLiteral("  ·  Resume continues the store");
    }
    progressText_->setText(text);
}

void LabWindow::OpenPlan(const std::string& path)
{
    Guarded([this, &path] {
        // Loading comes first, so a file that cannot be read throws before the plan shown or its
        // path has changed.
        editor_->SetDraft(drive::LoadDraft(path));
        planPath_ = path;
        planLabel_->setText(QStringLiteral("Plan: ") + ToQString(path));
        memory_.RememberPlan(ToQString(path));
        // Has to come before ShowStoreBeside, which compares the store's hash with the plan in
        // check_.
        DraftChanged();
        ShowStoreBeside(path);
    });
}

void LabWindow::NewPlan(const drive::PlanDraft& draft)
{
    if (state_ != State::Editing) {
        return;
    }
    editor_->SetDraft(draft);
    planPath_.clear();
    planLabel_->setText(QStringLiteral("New plan, not saved yet"));
    DraftChanged();
    ShowStoreBeside({});
}

// Expects check_ to be set for the current draft. An empty path stands for a plan with no file,
// which has no store beside it.
void LabWindow::ShowStoreBeside(const std::string& planPath)
{
    // What was known of the earlier store is forgotten first, so that Resume cannot continue it
    // under the new plan.
    resumable_.reset();
    runsStored_ = 0;
    runsInPlan_ = 0;
    // A store of this very plan beside it (from an earlier session) can be resumed: the
    // chosen shard's.
    const std::string store =
        planPath.empty() ? std::string() : drive::DefaultStorePath(planPath, ChosenShard());
    if (check_->plan && !store.empty() && std::filesystem::is_regular_file(store)) {
        const StoreReader reader(store);
        // The file name alone proves nothing: only a store whose hash equals this plan's is taken
        // up for Resume.
        if (reader.PlanHash() == check_->plan->hash) {
            resumable_ = drive::ReadPlan(planPath);
            storePath_ = store;
            runsInPlan_ = RunsToStore(*check_->plan);
            runsStored_ = CountStoredRuns(reader);
            // The Plan tab stays in front, as the user opened or saved a plan and did not ask for
            // results.
            ShowStore(store, Reveal::Plan);
            SetState(State::Editing);
            return;
        }
    }
    storePath_.clear();
    storeLabel_->setText(store.empty()
                             ? QStringLiteral("No store yet: Start makes one beside the plan "
                                              "file, Open Store shows an earlier one.")
                             : QStringLiteral("No store yet: Start makes ") + ToQString(store));
    SetState(State::Editing);
}

// Returns whether the file was written. Guarded swallows the exception of a failed write after
// showing it, so `saved` is set inside the action and stays false if anything before it throws.
bool LabWindow::SavePlan(const std::string& path)
{
    if (!check_ || !check_->plan) {
        Tell(QStringLiteral("The plan cannot be saved yet: ") +
             ToQString(check_ ? check_->RunCountText() : std::string()));
        return false;
    }
    bool saved = false;
    Guarded([this, &path, &saved] {
        drive::SaveDraft(editor_->Draft(), path);
        const bool moved = path != planPath_;
        planPath_ = path;
        planLabel_->setText(QStringLiteral("Plan: ") + ToQString(path));
        memory_.RememberPlan(ToQString(path));
        saved = true;
        // Saved under a new name, the plan goes with the store beside that file, if any.
        if (moved && state_ == State::Editing) {
            ShowStoreBeside(path);
        }
    });
    return saved;
}

void LabWindow::OpenStore(const std::string& path)
{
    Guarded([this, &path] {
        // Start asks where to save a plan with no file of its own, and leaves the file beside
        // the store alone when it holds another plan.
        drive::StorePlan stored = drive::PlanOfStore(path);
        editor_->SetDraft(drive::DraftOfPlan(stored.parsed));
        planPath_ = stored.planFile;
        planLabel_->setText(planPath_.empty()
                                ? QStringLiteral("Plan kept in the store (no plan file beside it)")
                                : QStringLiteral("Plan: ") + ToQString(planPath_));
        storePath_ = path;
        memory_.RememberStore(ToQString(path));
        resumable_ = std::move(stored.plan);
        // Resumed as the slice it holds, which the store would insist on anyway.
        const StoreReader reader(path);
        const std::optional<StoreShard> held = reader.HeldShard();
        // Set before RunsToStore, which counts the runs of the shard shown in the boxes. A store
        // that holds no shard puts them back to the whole plan.
        ShowShard(held ? std::optional<Shard>(held->shard) : std::nullopt);
        runsInPlan_ = RunsToStore(stored.parsed);
        runsStored_ = CountStoredRuns(reader);
        DraftChanged();
        ShowStore(path);
        SetState(State::Editing);
    });
}

void LabWindow::Start()
{
    Guarded([this] {
        if (state_ != State::Editing || !check_ || !check_->plan) {
            return;
        }
        if (planPath_.empty()) {
            std::string path = ChosenPlanFile();
            if (path.empty()) {
                return;
            }
            // A name typed without the ending gets it: "trial" becomes "trial.toml".
            if (std::filesystem::path(path).extension() != ".toml") {
                path += ".toml";
            }
            // Set before SavePlan, which therefore sees no change of file and does not go through
            // ShowStoreBeside. The store's path, plan and run count are filled in below instead.
            planPath_ = path;
        }
        // Asked before the plan file is written, so that a store kept as it is keeps the plan
        // file that goes with it too.
        const std::string store = drive::DefaultStorePath(planPath_, ChosenShard());
        const StoreChoice choice = ChooseStore(store, check_->plan->hash);
        if (choice == StoreChoice::Keep || !SavePlan(planPath_)) {
            return;
        }
        storePath_ = store;
        // Read back from the file just written, so what runs is the plan as the file holds it.
        resumable_ = drive::ReadPlan(planPath_);
        runsInPlan_ = RunsToStore(*check_->plan);
        Launch(choice == StoreChoice::Fresh);
    });
}

// Continues in the same store from Paused, or from Editing with a store opened or found beside its
// plan. Passing false to Launch keeps the runs already stored.
void LabWindow::Resume()
{
    Guarded([this] {
        if ((state_ == State::Editing || state_ == State::Paused) && resumable_) {
            Launch(false);
        }
    });
}

// Asks only when the store belongs to another plan; otherwise the answer is Use. Keep tells Start
// to go no further, and is returned both for a cancelled question and after the old store has been
// opened for viewing.
LabWindow::StoreChoice LabWindow::ChooseStore(const std::string& store, const std::string& hash)
{
    const drive::StoreOwnership whose = drive::WhoseStore(store, hash);
    if (whose.owner != drive::StoreOwner::AnotherPlan) {
        return StoreChoice::Use;
    }
    const std::string& storedHash = whose.storedHash;
    const int choice =
        Ask(QStringLiteral("The store %1 was made by another plan (hash %2; this plan's is %3).")
                .arg(ToQString(store), ToQString(storedHash), ToQString(hash)),
            {QStringLiteral("Start a new store (the old one is kept under a new name)"),
             QStringLiteral("Open the old store read-only")});
    if (choice == 0) {
        return StoreChoice::Fresh;
    }
    if (choice == 1) {
        // Shown, never written: nothing of this lab's can resume it.
        resumable_.reset();
        storePath_ = store;
        // With no plan of this window behind the store there is no total to count towards.
        runsInPlan_ = 0;
        runsStored_ = CountStoredRuns(StoreReader(store));
        ShowStore(store);
        SetState(State::Editing);
    }
    return StoreChoice::Keep;
}

// Needs resumable_, storePath_ and runsInPlan_ to be set, and reads resumable_ without a check. A
// rateBaseRuns_ of -1 means that no base for the pace has been taken yet; Poll takes it once runs
// are seen. The stored count starts at 0 and is filled from the run itself.
void LabWindow::Launch(bool fresh)
{
    // The driver parses the plan; the runs in it are known already (Start, OpenPlan, OpenStore).
    runsStored_ = 0;
    rateBaseRuns_ = -1;
    rateBaseMilliseconds_ = 0;
    editAfterStop_ = false;
    errorText_->clear();
    drive::StoredPlanRequest request;
    request.plan = *resumable_;
    request.storePath = storePath_;
    request.jobs = workers_->value();
    request.fresh = fresh;
    request.shard = ChosenShard();
    request.planPath = planPath_;
    run_ = std::make_unique<drive::BackgroundPlan>(std::move(request), &LoadPictureFile);
    memory_.RememberStore(ToQString(storePath_));
    runClock_.start();
    ShowStore(storePath_);
    SetState(State::Running);
}

// Only asks: the state is Stopping until Poll sees the run end, and Finished then moves on to
// Paused. Runs already stored stay, so Resume can go on from them.
void LabWindow::Pause()
{
    if (state_ == State::Running && run_) {
        run_->AskToStop();
        editAfterStop_ = false;
        SetState(State::Stopping);
    }
}

// Differs from Pause in where it ends: editAfterStop_ makes Finished choose Editing. When already
// Paused there is no run left to stop, so the state changes at once.
void LabWindow::Stop()
{
    if (state_ == State::Running && run_) {
        run_->AskToStop();
        editAfterStop_ = true;
        SetState(State::Stopping);
    } else if (state_ == State::Paused) {
        SetState(State::Editing);
    }
}

void LabWindow::closeEvent(QCloseEvent* event)
{
    // The window's place and size are remembered only on a close that goes through. While run_
    // exists the event is refused, since destroying the window would block until the run has
    // ended.
    if (!run_) {
        memory_.RememberGeometry(saveGeometry());
        event->accept();
        return;
    }
    event->ignore();
    // A stop is already under way, so the wish to close is only noted and Finished acts on it.
    if (state_ == State::Stopping) {
        closeAfterStop_ = true;
        return;
    }
    const int choice = Ask(QStringLiteral("An experiment is running. Stop it and close the lab? "
                                          "The finished runs stay in the store, and Resume "
                                          "continues it later."),
                           {QStringLiteral("Stop and close"), QStringLiteral("Keep running")});
    if (choice == 0) {
        closeAfterStop_ = true;
        Pause();
    }
}

// Makes the results view follow the store from now on. The tab changes only for Reveal::Results,
// so a store found beside a plan does not pull the user away from the editor.
void LabWindow::ShowStore(const std::string& path, Reveal reveal)
{
    storeLabel_->setText(QStringLiteral("Store: ") + ToQString(path));
    results_->Follow(path);
    if (reveal == Reveal::Results) {
        tabs_->setCurrentWidget(results_);
    }
}

void LabWindow::SetRunOpener(std::function<void(const StoredRun&)> open)
{
    results_->onOpenRun = [this, open = std::move(open)](const StoredRun& run) {
        // The opener comes from outside this window, so an exception it throws is shown here like
        // the lab's own errors.
        Guarded([&open, &run] { open(run); });
    };
}

// The text also stays in the window's error line after the message is dismissed, until Launch
// clears it. A tell_ that is set takes the place of the message box.
void LabWindow::Tell(const QString& text)
{
    errorText_->setText(text);
    if (tell_) {
        tell_(text);
    } else {
        QMessageBox::warning(this, windowTitle(), text);
    }
}

// Returns the place of the answer in `choices`, counted from 0, or -1 for Cancel. An ask_ that is
// set answers instead and has to keep to the same numbering.
int LabWindow::Ask(const QString& text, const QStringList& choices)
{
    if (ask_) {
        return ask_(text, choices);
    }
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Cancel, this);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices) {
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    }
    box.exec();
    // Looked up in the order the choices were given, since the platform may lay the buttons out
    // differently. Cancel is not in the list, which is how it becomes -1.
    const auto found = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return found == buttons.end() ? -1 : static_cast<int>(found - buttons.begin());
}

// An exception must not leave a slot called by Qt, so actions that can fail run in here and their
// message goes to Tell. Whatever the action did before it threw stays done, so steps that may fail
// belong before changes to the window's members.
void LabWindow::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        Tell(ToQString(error.what()));
    }
}

} // namespace morvale
