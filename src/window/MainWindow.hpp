// The program's one window: widgets built from the layout table, user input forwarded to the
// form's handlers, and the form's state mirrored back into the widgets. Created by main() (or a
// test) after the form it shows, and destroyed before it; GUI thread only.
#pragma once

#include "form/Form.hpp"
#include "form/Host.hpp"
#include "form/Layout.hpp"
#include "world/Clock.hpp"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QKeySequence;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace morvale {

class CanvasWidget;
class LabWindow;
class SeriesWindow;
class WindowRecorder;

class MainWindow final : public QWidget {
public:
    MainWindow(TForm1& form, Host& host);
    ~MainWindow() override;

    TForm1& Form() { return form_; }

    // Brings every widget in line with the form's controls. Widgets that already agree are not
    // touched, and no widget signal reaches a handler on the way.
    void MirrorForm();
    // A running loop pumps far more often than a screen refreshes: changes of the canvas are
    // collected and shown once per frame.
    void ShowCanvasSoon();
    // Whether MirrorForm and ShowCanvasSoon would do nothing now: the widgets show the form's
    // controls as they are, and the canvas has no changes unshown or is about to show them.
    bool MirrorsTheForm() const;
    // Paints the changes of the canvas before returning.
    void ShowCanvasNow();

    // Opens the Series view (made at its first opening) or brings it to the front. The Series
    // button and F2 come here; so does main() for --series.
    void OpenSeriesView();
    // A stored run (the lab's double-click): its settings and season picture into the controls
    // and its seed into the clock every clock-seeded draw reads. While the seed is fixed, each
    // Start first puts the world back to a newly started program's (WindowWorld.hpp), so it
    // repeats the run (the same end figures and state) whatever ran before, until the seed is
    // released or another run is opened. The seed shows in a button of its own in room the
    // layout leaves free; pressing it releases the seed. Throws InputError (and the picture's
    // error) for a run the window cannot hold (RunSettings.hpp).
    void OpenRun(const PlanPoint& point, std::int64_t seed);
    // Gives the world back the clock it read before the first run was opened.
    void ReleaseSeed();
    bool SeedFixed() const { return runClock_.has_value(); }

    // The Series view once opened; null before.
    SeriesWindow* SeriesView() { return seriesView_.get(); }
    // Opens the experiment lab (made at its first opening) or brings it to the front. The Lab
    // button and F3 come here; so does main() for --lab.
    void OpenLabWindow();
    // The lab once opened; null before.
    LabWindow* Lab() { return lab_.get(); }

    // Recording what the window shows (WindowRecorder) into `path`, from now until it is
    // stopped or the window closes; --record and the record shortcut (Ctrl+Shift+R) start it.
    // Throws InputError for a path that cannot be a movie, FileWriteError.
    void StartRecording(const std::string& path);
    // The shortcut: stops a recording (the movie put in place), or asks where to record and
    // starts one. Failures are shown in a box.
    void ToggleRecording();
    // The recording under way; null when none is.
    WindowRecorder* Recording() { return recorder_.get(); }
    // Asks where to record; "" when the user cancels. A native save dialog by default.
    std::function<QString()> chooseRecordFile;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct EditView {
        QLineEdit* widget = nullptr;
        std::string text;
        Rgb colour;
    };
    struct PanelView {
        QLabel* widget = nullptr;
        Rgb colour;
    };

    void Build();
    QWidget* AddLabel(const ControlSpec& entry, QWidget* parent);
    QWidget* AddPanel(const ControlSpec& entry, QWidget* parent);
    QWidget* AddButton(const ControlSpec& entry, QWidget* parent);
    QWidget* AddEdit(const ControlSpec& entry, QWidget* parent);
    QWidget* AddTrackBar(const ControlSpec& entry, QWidget* parent);
    QWidget* AddComboBox(const ControlSpec& entry, QWidget* parent);
    // A button and a shortcut that open a window of its own (the Series view, the lab): the
    // window's own, not the form's, so outside the layout table, in room the layout leaves
    // free. `tip` takes the shortcut's name for its %1.
    void AddOpener(const ControlSpec& control, const QKeySequence& key, const QString& tip,
                   void (MainWindow::*open)());
    // The run control's key (ControlTips), when it has one.
    void AddKey(std::string_view name, QWidget* widget);
    void AddSeedButton();
    void StartClicked();
    void MirrorEdits();
    void MirrorPanels();
    void AddRecordShortcut();

    // Runs one user input on the form, then shows its outcome. The form shows its own errors;
    // anything else is shown here, so that no exception unwinds through Qt's event loop.
    void Forward(const std::function<void()>& input);

    TForm1& form_;
    Host& host_;
    CanvasWidget* canvas_ = nullptr;
    std::vector<EditView> edits_;
    std::vector<QSlider*> trackBars_;
    std::vector<PanelView> panels_;
    std::vector<QComboBox*> comboBoxes_;
    // The form's controls revision last mirrored (none yet).
    std::uint64_t mirroredRevision_ = UINT64_MAX;
    QTimer canvasTimer_;
    std::unique_ptr<SeriesWindow> seriesView_;
    std::unique_ptr<WindowRecorder> recorder_;
    // The opened run's seed; the world reads it from here once a run is opened.
    std::optional<FixedClock> runClock_;
    const Clock* clockBeforeRun_ = nullptr;
    QPushButton* seedButton_ = nullptr;
    // Starts in progress: one pressed during a run runs nested inside it.
    int startsRunning_ = 0;
    std::unique_ptr<LabWindow> lab_;
    bool shown_ = false;
};

} // namespace morvale
