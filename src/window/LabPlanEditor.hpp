// The lab's plan editor: one row per factor (landscapes and move rules ticked in lists, numbers
// typed as a value, a list or a range, season pictures picked as files), the experiment's seed,
// replicates and iteration bound, and the series to record. It holds no rules of its own: it
// turns its widgets into a drive::PlanDraft and shows the draft's problems beside their fields.
// Owned by the LabWindow; GUI thread only.
#pragma once

#include "drive/PlanDraft.hpp"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace morvale {

class LabPlanEditor final : public QWidget {
public:
    explicit LabPlanEditor(QWidget* parent = nullptr);

    drive::PlanDraft Draft() const;
    // Shows the draft in the widgets; no change is reported for it.
    void SetDraft(const drive::PlanDraft& draft);
    // Marks each field that has a problem with its reason and clears the others.
    void ShowProblems(const drive::DraftCheck& check);
    // Called after every change the user makes.
    void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    QLineEdit* AddText(const QString& caption, drive::DraftField field, const QString& name,
                       const QString& hint);
    QListWidget* AddChoices(const QString& caption, drive::DraftField field, const QString& name,
                            const std::vector<std::string>& names);
    void AddPicture(std::size_t season, drive::DraftField field);
    void AddRecordRow();
    void AddRow(const QString& caption, QWidget* widget, drive::DraftField field);
    void Changed();

    QLineEdit* seed_ = nullptr;
    QLineEdit* replicates_ = nullptr;
    QLineEdit* maxIterations_ = nullptr;
    QListWidget* landscapes_ = nullptr;
    QListWidget* moves_ = nullptr;
    QLineEdit* population_ = nullptr;
    QLineEdit* patches_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* ration_ = nullptr;
    std::array<QLineEdit*, SeasonCount> pictures_{};
    QCheckBox* record_ = nullptr;
    QLineEdit* recordEvery_ = nullptr;
    QCheckBox* recordAgents_ = nullptr;
    QLabel* design_ = nullptr;
    // The design is shown, not edited; it goes back into every draft as it came.
    PlanDesign designKept_;
    std::optional<PlanSearch> searchKept_;
    std::map<drive::DraftField, QWidget*> fields_;
    std::map<drive::DraftField, QLabel*> problems_;
    // A text field's hint, its tooltip while the field has no problem to show there.
    std::map<drive::DraftField, QString> hints_;
    std::function<void()> changed_;
    bool setting_ = false; // SetDraft is filling the widgets
    int rows_ = 0;
};

} // namespace morvale
