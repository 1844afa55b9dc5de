/*
 * Shows a plan draft as a form and reads it back. The constructor adds one grid row for each
 * field, and AddRow files the row's widget and its problem label under the field, which is how
 * ShowProblems finds them later. SetDraft fills the widgets and Draft collects them, with texts
 * passed on as typed and not checked here. The design and search have no widgets to edit them, so
 * they are kept aside and handed back unchanged. Edits by the user reach the callback changed_
 * through Changed, which stays quiet while SetDraft works.
 */
#include "window/LabPlanEditor.hpp"

#include "records/Catalog.hpp"
#include "window/QtText.hpp"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace morvale {

namespace {

using drive::DraftField;
using drive::FactorField;

// Several pictures of a season share its field, as a plan's list does.
constexpr char PictureSeparator = ';';

const QString NumbersHint =
    QStringLiteral("a value, a list (5, 10, 20) or a range (1 to 12 step 1)");

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// A choice's value is its row number, the place of its name in the list given to AddChoices. Ticks
// at rows 0 and 2 give {0, 2}, in ascending order whatever order Tick was given.
std::vector<std::int32_t> Ticked(const QListWidget* list)
{
    std::vector<std::int32_t> ticked;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked) {
            ticked.push_back(row);
        }
    }
    return ticked;
}

// Clears the old ticks first, so the list ends up with just the rows given. Rows outside the list
// are passed over.
void Tick(QListWidget* list, const std::vector<std::int32_t>& rows)
{
    for (int row = 0; row < list->count(); ++row) {
        list->item(row)->setCheckState(Qt::Unchecked);
    }
    for (const std::int32_t row : rows) {
        if (row >= 0 && row < list->count()) {
            list->item(row)->setCheckState(Qt::Checked);
        }
    }
    // The list shows a few rows: the first ticked one must be among them.
    const auto first = std::min_element(rows.begin(), rows.end());
    if (first != rows.end() && *first >= 0 && *first < list->count()) {
        list->scrollToItem(list->item(*first), QAbstractItemView::PositionAtTop);
    }
}

// Splits at the semicolons, trims the blanks PathsText puts in and drops empty parts: "a.bmp;
// ;b.png" gives two paths, and an empty field gives none.
std::vector<std::string> Paths(const QLineEdit* edit)
{
    std::vector<std::string> paths;
    for (const QString& path : edit->text().split(QLatin1Char(PictureSeparator))) {
        if (!path.trimmed().isEmpty()) {
            paths.push_back(path.trimmed().toStdString());
        }
    }
    return paths;
}

QString PathsText(const std::vector<std::string>& paths)
{
    QStringList texts;
    for (const std::string& path : paths) {
        texts << ToQString(path);
    }
    return texts.join(QStringLiteral("; "));
}

QString DesignText(const PlanDesign& design)
{
    if (design.kind == DesignKind::FullGrid) {
        return QStringLiteral("full grid: every combination of the values");
    }
    const QString kind = ToQString(DesignKinds().Name(static_cast<std::int32_t>(design.kind)));
    // Morris is sized by trajectories and levels; the other kinds that get this far are shown by
    // their samples.
    QString text = design.kind == DesignKind::Morris
                       ? QStringLiteral("%1: %2 trajectories, %3 levels")
                             .arg(kind)
                             .arg(design.trajectories)
                             .arg(design.levels)
                       : QStringLiteral("%1: %2 samples").arg(kind).arg(design.samples);
    if (!design.cross.empty()) {
        QStringList crossed;
        for (const Factor factor : design.cross) {
            crossed << ToQString(FactorName(factor));
        }
        text += QStringLiteral(", crossed with ") + crossed.join(QStringLiteral(", "));
    }
    return text + QStringLiteral(" (as the plan file gives it)");
}

// A search's table in a line: its aim, budget, replicates, re-check, method and seed.
QString SearchText(const PlanSearch& search)
{
    // An aim reads "maximise" or "minimise" and the outcome, or the outcome "near" a value;
    // objectives stand before targets and commas join them.
    QStringList aims;
    for (const SearchObjective& objective : search.objectives) {
        aims << (objective.direction == SearchDirection::Maximise ? QStringLiteral("maximise ")
                                                                  : QStringLiteral("minimise ")) +
                    ToQString(objective.outcome);
    }
    for (const SearchTarget& target : search.targets) {
        aims << QStringLiteral("%1 near %2").arg(ToQString(target.outcome)).arg(target.value);
    }
    return QStringLiteral("search: %1; %2 evaluations, %3 a generation, %4 replicates each; "
                          "re-check %5 x %6; %7, seed %8 (as the plan file gives it)")
        .arg(aims.join(QStringLiteral(", ")))
        .arg(search.evaluations)
        .arg(search.generationSize)
        .arg(search.replicates)
        .arg(search.recheck)
        .arg(search.recheckReplicates)
        .arg(ToQString(SearchMethods().Name(static_cast<std::int32_t>(search.method))))
        .arg(search.seed);
}

} // namespace

// The order matters at both ends: the grid layout must exist before AddRow casts and fills it, and
// SetDraft must come last, since it writes to the widgets made above. Rows appear in the order of
// the calls.
LabPlanEditor::LabPlanEditor(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    seed_ = AddText(QStringLiteral("Base seed"), DraftField::Seed, QStringLiteral("LabSeed"),
                    QStringLiteral("every run's seed derives from it"));
    replicates_ = AddText(QStringLiteral("Replicates"), DraftField::Replicates,
                          QStringLiteral("LabReplicates"), QStringLiteral("runs per point"));
    maxIterations_ = AddText(QStringLiteral("Max iterations"), DraftField::MaxIterations,
                             QStringLiteral("LabMaxIterations"),
                             QStringLiteral("a run still going after this stops, marked capped"));
    landscapes_ = AddChoices(QStringLiteral("Landscapes"), FactorField(Factor::Landscape),
                             QStringLiteral("LabLandscapes"), Landscapes().Names());
    moves_ = AddChoices(QStringLiteral("Moves"), FactorField(Factor::Move),
                        QStringLiteral("LabMoves"), Moves().Names());
    population_ = AddText(QStringLiteral("Population"), FactorField(Factor::Population),
                          QStringLiteral("LabPopulation"), NumbersHint);
    ration_ = AddText(QStringLiteral("Ration"), FactorField(Factor::Ration),
                      QStringLiteral("LabRation"), NumbersHint);
    patches_ = AddText(QStringLiteral("Patches"), FactorField(Factor::Patches),
                       QStringLiteral("LabPatches"), NumbersHint);
    width_ = AddText(QStringLiteral("Patch width"), FactorField(Factor::Width),
                     QStringLiteral("LabWidth"), NumbersHint);
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        AddPicture(season, FactorField(SeasonFactor(season)));
    }
    AddRecordRow();
    design_ = new QLabel(this);
    design_->setObjectName(QStringLiteral("LabDesign"));
    AddRow(QStringLiteral("Design"), design_, DraftField::Design);
    // A default draft fills the form, so the fields and their enabled states agree from the start.
    SetDraft(drive::PlanDraft{});
}

// The widget must have its object name by now, as the problem label's name is built from it:
// LabSeed gets LabSeedProblem. The cast relies on the constructor's QGridLayout being this
// widget's layout.
void LabPlanEditor::AddRow(const QString& caption, QWidget* widget, DraftField field)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* label = new QLabel(caption, this);
    label->setBuddy(widget);
    auto* problem = new QLabel(this);
    problem->setObjectName(widget->objectName() + QStringLiteral("Problem"));
    problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    problem->setWordWrap(true);
    // A list's caption stands at its first line; other captions beside their one line.
    const Qt::Alignment beside =
        qobject_cast<QListWidget*>(widget) != nullptr ? Qt::AlignTop : Qt::AlignVCenter;
    grid->addWidget(label, rows_, 0, beside);
    grid->addWidget(widget, rows_, 1);
    grid->addWidget(problem, rows_, 2, beside);
    ++rows_;
    fields_[field] = widget;
    problems_[field] = problem;
}

QLineEdit* LabPlanEditor::AddText(const QString& caption, DraftField field, const QString& name,
                                  const QString& hint)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setToolTip(hint);
    // Kept so that ShowProblems can restore the tooltip once a problem is gone.
    hints_[field] = hint;
    connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    AddRow(caption, edit, field);
    return edit;
}

QListWidget* LabPlanEditor::AddChoices(const QString& caption, DraftField field,
                                       const QString& name, const std::vector<std::string>& names)
{
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    for (const std::string& entry : names) {
        auto* item = new QListWidgetItem(ToQString(entry), list);
        // Without the selectable flag a row can be ticked but not highlighted, so the tick is the
        // one sign of a choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Room for five rows and the frame: rows of 18 pixels and a frame of 1 give 92. The items must
    // be in the list already, as the height of row 0 is asked for.
    list->setMaximumHeight(5 * list->sizeHintForRow(0) + 2 * list->frameWidth());
    connect(list, &QListWidget::itemChanged, this, [this] { Changed(); });
    AddRow(caption, list, field);
    return list;
}

void LabPlanEditor::AddPicture(std::size_t season, DraftField field)
{
    const QString name = ToQString(Seasons().Name(static_cast<std::int32_t>(season)));
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("LabPicture") + name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QStringLiteral("LabPictureText") + name);
    edit->setPlaceholderText(QStringLiteral("no picture; several files separated by ;"));
    auto* pick = new QPushButton(QStringLiteral("Choose..."), row);
    pick->setObjectName(QStringLiteral("LabPick") + name);
    line->addWidget(edit, 1);
    line->addWidget(pick);
    connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    // edit and name are captured by value because the lambda runs after this method has returned.
    connect(pick, &QPushButton::clicked, this, [this, edit, name] {
        const QStringList files = QFileDialog::getOpenFileNames(
            this, QStringLiteral("Pictures of %1").arg(name), QString(),
            QStringLiteral("Pictures (*.bmp *.png);;All files (*)"));
        // A cancelled dialog gives no files and leaves the field alone. Chosen files replace its
        // text, and textChanged then reports the edit.
        if (!files.isEmpty()) {
            edit->setText(files.join(QStringLiteral("; ")));
        }
    });
    pictures_[season] = edit;
    AddRow(name.left(1).toUpper() + name.mid(1) + QStringLiteral(" pictures"), row, field);
}

void LabPlanEditor::AddRecordRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("LabRecordRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    record_ = new QCheckBox(QStringLiteral("a row every"), row);
    record_->setObjectName(QStringLiteral("LabRecord"));
    recordEvery_ = new QLineEdit(row);
    recordEvery_->setObjectName(QStringLiteral("LabRecordEvery"));
    recordEvery_->setMaximumWidth(90);
    auto* iterations = new QLabel(QStringLiteral("iterations"), row);
    recordAgents_ = new QCheckBox(QStringLiteral("and every agent's record"), row);
    recordAgents_->setObjectName(QStringLiteral("LabRecordAgents"));
    line->addWidget(record_);
    line->addWidget(recordEvery_);
    line->addWidget(iterations);
    line->addWidget(recordAgents_);
    line->addStretch(1);
    // Turning the series box off disables the interval and the agents box but keeps what they
    // hold, and Draft still reads them.
    const auto toggled = [this] {
        recordEvery_->setEnabled(record_->isChecked());
        recordAgents_->setEnabled(record_->isChecked());
        Changed();
    };
    connect(record_, &QCheckBox::toggled, this, toggled);
    connect(recordAgents_, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(recordEvery_, &QLineEdit::textChanged, this, [this] { Changed(); });
    AddRow(QStringLiteral("Series"), row, DraftField::RecordEvery);
}

drive::PlanDraft LabPlanEditor::Draft() const
{
    drive::PlanDraft draft;
    draft.seed = Text(seed_);
    draft.replicates = Text(replicates_);
    draft.maxIterations = Text(maxIterations_);
    draft.landscapes = Ticked(landscapes_);
    draft.moves = Ticked(moves_);
    draft.population = Text(population_);
    draft.patches = Text(patches_);
    draft.width = Text(width_);
    draft.ration = Text(ration_);
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        draft.pictures[season] = Paths(pictures_[season]);
    }
    draft.record = record_->isChecked();
    draft.recordEvery = Text(recordEvery_);
    draft.recordAgents = recordAgents_->isChecked();
    // The form cannot edit these two; leaving them out would lose a plan's design or search on the
    // way through the form.
    draft.design = designKept_;
    draft.search = searchKept_;
    return draft;
}

void LabPlanEditor::SetDraft(const drive::PlanDraft& draft)
{
    // The setters below emit the same signals as typing. Without this flag changed_ would be
    // called in between, when Draft still mixes old and new values. It is not called at the end
    // either, so a caller that wants to react to the new draft does so itself.
    setting_ = true;
    seed_->setText(ToQString(draft.seed));
    replicates_->setText(ToQString(draft.replicates));
    maxIterations_->setText(ToQString(draft.maxIterations));
    Tick(landscapes_, draft.landscapes);
    Tick(moves_, draft.moves);
    population_->setText(ToQString(draft.population));
    patches_->setText(ToQString(draft.patches));
    width_->setText(ToQString(draft.width));
    ration_->setText(ToQString(draft.ration));
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        pictures_[season]->setText(PathsText(draft.pictures[season]));
    }
    record_->setChecked(draft.record);
    recordEvery_->setText(ToQString(draft.recordEvery));
    // Set here as well as in the toggled handler, because setChecked emits toggled only when the
    // state changes: in a new form, an unchecked box and a draft without a series would otherwise
    // leave the field enabled.
    recordEvery_->setEnabled(draft.record);
    recordAgents_->setChecked(draft.recordAgents);
    recordAgents_->setEnabled(draft.record);
    designKept_ = draft.design;
    searchKept_ = draft.search;
    design_->setText(draft.search ? SearchText(*draft.search) : DesignText(draft.design));
    // A search's replicates are its table's, shown but not edited here.
    replicates_->setEnabled(!draft.search);
    setting_ = false;
}

// Goes over the rows without a problem too, so that an earlier problem's text, border and tooltip
// are cleared once it is solved.
void LabPlanEditor::ShowProblems(const drive::DraftCheck& check)
{
    for (const auto& [field, label] : problems_) {
        const std::optional<std::string> problem = check.ProblemOf(field);
        label->setText(problem ? ToQString(*problem) : QString());
        // The border rule names QLineEdit and QListWidget because a style sheet also reaches child
        // widgets: in the picture and series rows, whose widget is a plain QWidget, it marks the
        // edits inside.
        QWidget* widget = fields_.at(field);
        // The field itself says it is wrong too, for whoever does not read the column beside.
        widget->setStyleSheet(problem ? QStringLiteral("QLineEdit, QListWidget { border: 1px "
                                                       "solid #b00000; }")
                                      : QString());
        const auto hint = hints_.find(field);
        // The problem comes first, then the hint AddText filed; rows without a hint, such as the
        // lists, get an empty tooltip.
        widget->setToolTip(problem                ? ToQString(*problem)
                           : hint != hints_.end() ? hint->second
                                                  : QString());
    }
}

// An empty changed_ is skipped, so the form works without a listener.
void LabPlanEditor::Changed()
{
    if (!setting_ && changed_) {
        changed_();
    }
}

} // namespace morvale
