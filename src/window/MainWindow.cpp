#include "window/MainWindow.hpp"

#include "form/RunSettings.hpp"
#include "picture/PictureFile.hpp"
#include "runs/WindowWorld.hpp"
#include "store/StoreReader.hpp"
#include "window/AppIcon.hpp"
#include "window/CanvasWidget.hpp"
#include "window/ControlTips.hpp"
#include "window/LabWindow.hpp"
#include "window/QtColour.hpp"
#include "window/QtText.hpp"
#include "window/SeriesWindow.hpp"
#include "window/WidgetFonts.hpp"
#include "window/WindowRecorder.hpp"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <exception>
#include <map>
#include <string_view>
#include <utility>

namespace morvale {

namespace {

// About one frame of a 60 Hz screen.
constexpr int FrameMilliseconds = 16;
// Room that a button's or combo box's frame, padding and arrow take from its caption.
constexpr int ButtonPadding = 8;
constexpr int ComboBoxPadding = 28;
// Tick marks every 10 positions; a click beside the handle moves it by 2, a key by 1.
constexpr int TickInterval = 10;
constexpr int TrackBarPageStep = 2;
constexpr int ResourceItemsShown = 11;
constexpr int MoveItemsShown = 8;
// The Series button: in the display buttons' column over Clear Screen, as wide as it, where
// the layout leaves the room free.
constexpr ControlSpec SeriesButton{"ButtonSeries", ControlKind::Button, "", 752, 504, 81, 25,
                                   "Series",       ControlFont,         {}};
const QKeySequence SeriesShortcut(Qt::Key_F2);
// The Lab button: right of the Patches group, level with its last row, in the free strip
// between that group and the multiple-runs group.
constexpr ControlSpec LabButton{"ButtonLab", ControlKind::Button, "", 584, 464, 42, 25,
                                "Lab",       ControlFont,         {}};
const QKeySequence LabShortcut(Qt::Key_F3);
// The fixed seed's button: the free strip between the colour legend and the ration group,
// below the drawn grid; shown only while the lab holds a run's seed.
constexpr QRect SeedButtonPlace(16, 494, 404, 22);

void SetColour(QWidget* widget, QPalette::ColorRole role, Rgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(colour));
    widget->setPalette(palette);
}

// A panel's face and the shades of its raised bevel.
void SetPanelColour(QWidget* widget, Rgb colour)
{
    const QColor face = ToQColor(colour);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Light, face.lighter(150));
    palette.setColor(QPalette::Dark, face.darker(160));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Step tells the form about the mouse going down and up around its click; the release is
// reported after the click has been handled. Any mouse button colours the panel; only the left
// one clicks.
class StepButton final : public QPushButton {
public:
    StepButton(const QString& text, QWidget* parent, std::function<void()> onDown,
               std::function<void()> onUp)
        : QPushButton(text, parent), onDown_(std::move(onDown)), onUp_(std::move(onUp))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QPushButton::mousePressEvent(event);
        onDown_();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QPushButton::mouseReleaseEvent(event);
        onUp_();
    }

private:
    std::function<void()> onDown_;
    std::function<void()> onUp_;
};

// A combo box whose list drops down below it and scrolls, instead of the style's menu over the
// box, which shows every item whatever the number of visible items says.
class ListPopupStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

std::size_t IdCount(ControlKind kind)
{
    int largest = -1;
    for (const ControlSpec& entry : FormLayout()) {
        if (entry.kind == kind) {
            largest = std::max(largest, entry.id);
        }
    }
    return static_cast<std::size_t>(largest + 1);
}

} // namespace

MainWindow::MainWindow(TForm1& form, Host& host) : form_(form), host_(host)
{
    setWindowTitle(ToQString(MainForm.caption));
    setWindowIcon(MakeAppIcon());
    setFont(LayoutFont(FormFont));
    SetPanelColour(this, MainForm.background);
    SetColour(this, QPalette::WindowText, FormFont.colour);

    // First child, so every control lies above it.
    canvas_ = new CanvasWidget(form_.ClientCanvas(), this);
    canvas_->move(0, 0);
    Build();
    AddOpener(SeriesButton, SeriesShortcut,
              QStringLiteral("Living agents and food by day, in a window of its own (%1)"),
              &MainWindow::OpenSeriesView);
    AddOpener(LabButton, LabShortcut,
              QStringLiteral("The experiment lab: plan, run, pause and resume experiments (%1)"),
              &MainWindow::OpenLabWindow);
    AddSeedButton();
    AddRecordShortcut();

    canvasTimer_.setSingleShot(true);
    canvasTimer_.setInterval(FrameMilliseconds);
    connect(&canvasTimer_, &QTimer::timeout, this,
            [this] { canvas_->ShowChanges(CanvasWidget::Paint::Queued); });

    resize(MainForm.clientWidth, MainForm.clientHeight);
    move(MainForm.left, MainForm.top);
}

MainWindow::~MainWindow()
{
    // The world outlives the window: it must not keep reading a clock that goes with it.
    if (runClock_ && form_.GetWorld().SeedClock == &*runClock_) {
        form_.GetWorld().SeedClock = clockBeforeRun_;
    }
}

void MainWindow::Build()
{
    edits_.resize(IdCount(ControlKind::Edit));
    trackBars_.resize(IdCount(ControlKind::TrackBar));
    panels_.resize(IdCount(ControlKind::Panel));
    comboBoxes_.resize(IdCount(ControlKind::ComboBox));

    std::map<std::string_view, QWidget*> byName;
    for (const ControlSpec& entry : FormLayout()) {
        QWidget* parent = entry.parent.empty() ? this : byName.at(entry.parent);
        QWidget* widget = nullptr;
        switch (entry.kind) {
        case ControlKind::Label:
            widget = AddLabel(entry, parent);
            break;
        case ControlKind::Panel:
            widget = AddPanel(entry, parent);
            break;
        case ControlKind::Button:
            widget = AddButton(entry, parent);
            break;
        case ControlKind::Edit:
            widget = AddEdit(entry, parent);
            break;
        case ControlKind::TrackBar:
            widget = AddTrackBar(entry, parent);
            break;
        case ControlKind::ComboBox:
            widget = AddComboBox(entry, parent);
            break;
        }
        widget->setObjectName(ToQString(entry.name));
        widget->setGeometry(entry.left, entry.top, entry.width, entry.height);
        widget->setToolTip(ControlTip(entry.name));
        AddKey(entry.name, widget);
        byName.emplace(entry.name, widget);
    }
}

QWidget* MainWindow::AddLabel(const ControlSpec& entry, QWidget* parent)
{
    const QString caption = ToQString(entry.caption);
    auto* label = new QLabel(caption, parent);
    label->setFont(FittedFont(entry.font, caption, entry.width));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetColour(label, QPalette::WindowText, entry.font.colour);
    if (entry.background) {
        SetPanelColour(label, *entry.background);
    }
    return label;
}

// A panel is a raised frame; only the legend's panels carry a caption, so a label serves.
QWidget* MainWindow::AddPanel(const ControlSpec& entry, QWidget* parent)
{
    const QString caption = ToQString(entry.caption);
    auto* panel = new QLabel(caption, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFont(FittedFont(entry.font, caption, entry.width - 2));
    SetColour(panel, QPalette::WindowText, entry.font.colour);
    Rgb colour = entry.background.value_or(MainForm.background);
    if (entry.id >= 0) {
        colour = form_.PanelControl(static_cast<PanelId>(entry.id)).Colour();
        panels_[static_cast<std::size_t>(entry.id)] = PanelView{panel, colour};
    }
    SetPanelColour(panel, colour);
    return panel;
}

QWidget* MainWindow::AddButton(const ControlSpec& entry, QWidget* parent)
{
    const QString caption = ToQString(entry.caption);
    const auto id = static_cast<ButtonId>(entry.id);
    QPushButton* button = nullptr;
    if (id == ButtonId::Step) {
        button = new StepButton(
            caption, parent, [this] { Forward([this] { form_.MouseDown(ButtonId::Step); }); },
            [this] { Forward([this] { form_.MouseUp(ButtonId::Step); }); });
    } else {
        button = new QPushButton(caption, parent);
    }
    // A push button draws its caption in the button-text colour whatever its font says;
    // yellow on grey would not be readable anyway.
    button->setFont(FittedFont(entry.font, caption, entry.width - ButtonPadding));
    if (id == ButtonId::Start) {
        connect(button, &QPushButton::clicked, this, [this] { StartClicked(); });
    } else {
        connect(button, &QPushButton::clicked, this,
                [this, id] { Forward([this, id] { form_.Click(id); }); });
    }
    return button;
}

QWidget* MainWindow::AddEdit(const ControlSpec& entry, QWidget* parent)
{
    const auto id = static_cast<EditId>(entry.id);
    const Edit& control = form_.EditControl(id);
    auto* edit = new QLineEdit(ToQString(control.Text()), parent);
    // A number wider than its field must read from its first digit, not its last.
    edit->setCursorPosition(0);
    edit->setReadOnly(entry.readOnly);
    edit->setFont(LayoutFont(entry.font));
    SetColour(edit, QPalette::Base, control.Colour());
    SetColour(edit, QPalette::Text, entry.font.colour);
    auto& view = edits_[static_cast<std::size_t>(entry.id)];
    view = EditView{edit, control.Text(), control.Colour()};
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        std::string typed = text.toStdString();
        // The widget shows the typed text already; mirror only what the handlers make of it.
        edits_[static_cast<std::size_t>(id)].text = typed;
        Forward([this, id, &typed] { form_.TypeText(id, typed); });
    });
    return edit;
}

QWidget* MainWindow::AddTrackBar(const ControlSpec& entry, QWidget* parent)
{
    const auto id = static_cast<TrackBarId>(entry.id);
    const TrackBar& control = form_.TrackBarControl(id);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(control.Minimum(), control.Maximum());
    slider->setValue(control.Position());
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(TickInterval);
    slider->setSingleStep(1);
    slider->setPageStep(TrackBarPageStep);
    trackBars_[static_cast<std::size_t>(entry.id)] = slider;
    // Only the user moves the slider while its signals are live: mirroring blocks them.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) {
        Forward([this, id, position] { form_.DragTrackBar(id, position); });
    });
    return slider;
}

QWidget* MainWindow::AddComboBox(const ControlSpec& entry, QWidget* parent)
{
    const auto id = static_cast<ComboBoxId>(entry.id);
    const ComboBox& control = form_.ComboBoxControl(id);
    auto* comboBox = new QComboBox(parent);
    comboBox->setEditable(false);
    const QFontMetrics metrics(LayoutFont(entry.font));
    QString widest = ToQString(control.Prompt());
    for (const std::string& item : control.Items()) {
        const QString text = ToQString(item);
        comboBox->addItem(text);
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) {
            widest = text;
        }
    }
    comboBox->setPlaceholderText(ToQString(control.Prompt()));
    comboBox->setCurrentIndex(control.ItemIndex());
    comboBox->setMaxVisibleItems(id == ComboBoxId::Resource ? ResourceItemsShown : MoveItemsShown);
    comboBox->setFont(FittedFont(entry.font, widest, entry.width - ComboBoxPadding));
    const Rgb colour = entry.background.value_or(colours::White);
    SetColour(comboBox, QPalette::Button, colour);
    SetColour(comboBox, QPalette::Base, colour);
    // The prompt reads like any other text, not like a faded hint.
    SetColour(comboBox, QPalette::PlaceholderText, entry.font.colour);
    auto* style = new ListPopupStyle;
    style->setParent(comboBox);
    comboBox->setStyle(style);
    // The list took its scroll bar policy from the style it was made with.
    comboBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetColour(comboBox->view(), QPalette::Base, colour);
    comboBoxes_[static_cast<std::size_t>(entry.id)] = comboBox;
    connect(comboBox, &QComboBox::activated, this,
            [this, id](int index) { Forward([this, id, index] { form_.SelectItem(id, index); }); });
    return comboBox;
}

void MainWindow::AddKey(std::string_view name, QWidget* widget)
{
    const QKeySequence key = ControlKey(name);
    auto* button = qobject_cast<QPushButton*>(widget);
    if (key.isEmpty() || button == nullptr) {
        return;
    }
    // The key presses the button as a click does, so its handler runs on the same road.
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) {
            button->click();
        }
    });
}

void MainWindow::AddOpener(const ControlSpec& control, const QKeySequence& key, const QString& tip,
                           void (MainWindow::*open)())
{
    const QString caption = ToQString(control.caption);
    auto* button = new QPushButton(caption, this);
    button->setObjectName(ToQString(control.name));
    button->setFont(FittedFont(control.font, caption, control.width - ButtonPadding));
    button->setGeometry(control.left, control.top, control.width, control.height);
    button->setToolTip(tip.arg(key.toString(QKeySequence::NativeText)));
    // Clicking it must not take the keyboard from the field the user was typing in.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, open] { (this->*open)(); });
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this, open] { (this->*open)(); });
}

void MainWindow::OpenLabWindow()
{
    if (!lab_) {
        lab_ = std::make_unique<LabWindow>();
        lab_->SetRunOpener([this](const StoredRun& run) {
            OpenRun(run.row.values, run.row.outcome.seed);
            show();
        });
    }
    lab_->show();
    lab_->raise();
    lab_->activateWindow();
}

void MainWindow::AddRecordShortcut()
{
    // A shortcut alone: recording is the window's own, and the layout has no room of its own.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    connect(shortcut, &QShortcut::activated, this, [this] { ToggleRecording(); });
    chooseRecordFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Record the window"),
                                            QStringLiteral("morvale.mp4"),
                                            QStringLiteral("Movies (*.mp4 *.webm *.gif)"));
    };
}

void MainWindow::StartRecording(const std::string& path)
{
    recorder_.reset();
    recorder_ = std::make_unique<WindowRecorder>(form_.ClientCanvas(), path);
}

void MainWindow::ToggleRecording()
{
    try {
        if (recorder_) {
            const std::unique_ptr<WindowRecorder> recorder = std::move(recorder_);
            recorder->Finish();
            return;
        }
        const QString path = chooseRecordFile ? chooseRecordFile() : QString();
        if (!path.isEmpty()) {
            StartRecording(path.toStdString());
        }
    } catch (const std::exception& error) {
        QMessageBox::warning(this, QStringLiteral("Record the window"),
                             QString::fromUtf8(error.what()));
    }
}

void MainWindow::OpenSeriesView()
{
    if (!seriesView_) {
        seriesView_ = std::make_unique<SeriesWindow>(form_.GetWorld());
    }
    seriesView_->Open(*this);
}

void MainWindow::AddSeedButton()
{
    seedButton_ = new QPushButton(this);
    seedButton_->setObjectName(QStringLiteral("ButtonReleaseSeed"));
    seedButton_->setGeometry(SeedButtonPlace);
    seedButton_->setFlat(true);
    seedButton_->setFocusPolicy(Qt::NoFocus);
    seedButton_->setToolTip(QStringLiteral(
        "While the lab holds a run's seed, every Start repeats that run exactly, whatever ran "
        "before. Press to release the seed: Start then seeds from the clock again."));
    SetColour(seedButton_, QPalette::ButtonText, colours::Yellow);
    seedButton_->hide();
    connect(seedButton_, &QPushButton::clicked, this, [this] { ReleaseSeed(); });
}

void MainWindow::OpenRun(const PlanPoint& point, std::int64_t seed)
{
    SetFormToPoint(form_, point, &LoadPictureFile);
    World& world = form_.GetWorld();
    if (!runClock_) {
        clockBeforeRun_ = world.SeedClock;
    }
    runClock_.emplace(seed);
    world.SeedClock = &*runClock_;
    seedButton_->setText(QStringLiteral("seed %1 fixed by the lab  (press to release)").arg(seed));
    seedButton_->show();
    MirrorForm();
    raise();
    activateWindow();
}

void MainWindow::ReleaseSeed()
{
    if (runClock_) {
        World& world = form_.GetWorld();
        if (world.SeedClock == &*runClock_) {
            world.SeedClock = clockBeforeRun_;
        }
        runClock_.reset();
    }
    seedButton_->hide();
}

void MainWindow::StartClicked()
{
    // A Start pressed during a run, or during a sweep (which ignores it), leaves the world to
    // the loop that owns it.
    if (runClock_ && startsRunning_ == 0 && !form_.SweepRunning()) {
        RenewWindowWorld(form_.GetWorld());
    }
    ++startsRunning_;
    Forward([this] { form_.Click(ButtonId::Start); });
    --startsRunning_;
}

void MainWindow::Forward(const std::function<void()>& input)
{
    try {
        input();
    } catch (const std::exception& error) {
        host_.ShowError(error.what());
    }
    MirrorForm();
    ShowCanvasSoon();
}

void MainWindow::MirrorEdits()
{
    for (std::size_t index = 0; index < edits_.size(); ++index) {
        EditView& view = edits_[index];
        if (view.widget == nullptr) {
            continue;
        }
        const Edit& control = form_.EditControl(static_cast<EditId>(index));
        if (control.Text() != view.text) {
            const QSignalBlocker blocker(view.widget);
            view.widget->setText(ToQString(control.Text()));
            // setText leaves the cursor at the end, which scrolls a long number so that its
            // first digits are hidden; text the program sets reads from its beginning. Typing
            // never comes here (its text is mirrored already), so the user's cursor stays.
            view.widget->setCursorPosition(0);
            view.text = control.Text();
        }
        if (control.Colour() != view.colour) {
            SetColour(view.widget, QPalette::Base, control.Colour());
            view.colour = control.Colour();
        }
    }
}

void MainWindow::MirrorPanels()
{
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        PanelView& view = panels_[index];
        const Rgb colour = form_.PanelControl(static_cast<PanelId>(index)).Colour();
        if (view.widget != nullptr && colour != view.colour) {
            SetPanelColour(view.widget, colour);
            view.colour = colour;
        }
    }
}

void MainWindow::MirrorForm()
{
    // A run pumps, and so mirrors, once per iteration, and mostly nothing was written since the
    // last time: comparing every control took about a fifth of the window's sweep.
    if (form_.ControlsRevision() == mirroredRevision_) {
        return;
    }
    mirroredRevision_ = form_.ControlsRevision();
    MirrorEdits();
    MirrorPanels();
    for (std::size_t index = 0; index < trackBars_.size(); ++index) {
        const std::int32_t position =
            form_.TrackBarControl(static_cast<TrackBarId>(index)).Position();
        if (QSlider* slider = trackBars_[index]; slider != nullptr && slider->value() != position) {
            const QSignalBlocker blocker(slider);
            slider->setValue(position);
        }
    }
    for (std::size_t index = 0; index < comboBoxes_.size(); ++index) {
        const std::int32_t itemIndex =
            form_.ComboBoxControl(static_cast<ComboBoxId>(index)).ItemIndex();
        if (QComboBox* comboBox = comboBoxes_[index];
            comboBox != nullptr && comboBox->currentIndex() != itemIndex) {
            const QSignalBlocker blocker(comboBox);
            comboBox->setCurrentIndex(itemIndex);
        }
    }
}

void MainWindow::ShowCanvasSoon()
{
    if (form_.ClientCanvas().Dirty() && !canvasTimer_.isActive()) {
        canvasTimer_.start();
    }
}

bool MainWindow::MirrorsTheForm() const
{
    return form_.ControlsRevision() == mirroredRevision_ &&
           (!form_.ClientCanvas().Dirty() || canvasTimer_.isActive());
}

void MainWindow::ShowCanvasNow()
{
    canvasTimer_.stop();
    canvas_->ShowChanges(CanvasWidget::Paint::Now);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // From the event loop, like every other handler, once the window is on the screen.
        QTimer::singleShot(0, this, [this] { Forward([this] { form_.Show(); }); });
    }
}

// The form stops every loop that is still running, so each returns to the event loop, which
// then ends because the last window has closed.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // The program ends with this window, not with the last of its windows. A lab that is
    // running asks first, and keeps both open unless it is told to stop.
    if (lab_ && lab_->isVisible() && !lab_->close()) {
        event->ignore();
        return;
    }
    if (seriesView_) {
        seriesView_->close();
    }
    Forward([this] { form_.Close(); });
    event->accept();
}

} // namespace morvale
