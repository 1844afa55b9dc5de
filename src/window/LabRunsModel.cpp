/*
 * Turns stored runs into table cells and narrows the table by exact cell text. AddRuns takes
 * batches, and rowOfRun_ maps a run's point and replicate to its place in runs_, so a run already
 * in the table is overwritten in its row. Cells are read through RecordColumns(), whose order is
 * the column order. A value has two forms: CellText's, which is shown and filtered on, and
 * SortValue's, which sorting compares. Rows leave only through Clear, so a row number stays good
 * until then.
 */
#include "window/LabRunsModel.hpp"

#include "records/RecordColumns.hpp"
#include "window/QtText.hpp"

#include <QBrush>
#include <QColor>
#include <QString>

#include <variant>

namespace morvale {

namespace {

// A pale amber: a capped run stands out without hiding its figures.
const QColor CappedBackground(255, 236, 196);

// Does no range check: headerData tests its section first, and data relies on indexes made by this
// model.
const RecordColumn& ColumnAt(int column)
{
    return RecordColumns()[static_cast<std::size_t>(column)];
}

// Matched by name: were the column renamed, its cells would show plain numbers instead of
// "capped".
bool IsCapFlag(const RecordColumn& column)
{
    return column.name == "hit_max_iterations";
}

QVariant SortValue(const ColumnValue& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        // std::int64_t is long on some platforms, so naming qlonglong gives the same QVariant type
        // on each.
        return QVariant::fromValue<qlonglong>(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    return ToQString(std::get<std::string>(value));
}

} // namespace

LabRunsModel::LabRunsModel(QObject* parent) : QAbstractTableModel(parent) {}

int LabRunsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int LabRunsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(RecordColumns().size());
}

QString LabRunsModel::CellText(const StoredRun& run, int column)
{
    const RecordColumn& described = ColumnAt(column);
    const ColumnValue value = described.read(run.row);
    if (IsCapFlag(described)) {
        return std::get<std::int64_t>(value) != 0 ? QStringLiteral("capped") : QString();
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return QString::number(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // Ten significant digits: 1234567.891234 shows as 1234567.891.
        return QString::number(*real, 'g', 10);
    }
    return ToQString(std::get<std::string>(value));
}

QVariant LabRunsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const StoredRun& run = Run(index.row());
    const bool capped = run.row.outcome.hitMaxIterations;
    switch (role) {
    case Qt::DisplayRole:
        return CellText(run, index.column());
    case SortRole:
        return SortValue(ColumnAt(index.column()).read(run.row));
    case Qt::BackgroundRole:
        return capped ? QVariant(QBrush(CappedBackground)) : QVariant();
    case Qt::ToolTipRole:
        // The cap's explanation wins over an error text when a run has both.
        if (capped) {
            return QStringLiteral("Capped at max_iterations: the run did not end, so its figures "
                                  "are not its end's and the summary counts it apart.");
        }
        if (!run.row.outcome.error.empty()) {
            return ToQString(run.row.outcome.error);
        }
        return {};
    default:
        return {};
    }
}

QVariant LabRunsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // The base class supplies the row numbers of the vertical header.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const RecordColumn& column = ColumnAt(section);
    if (role == Qt::DisplayRole) {
        return ToQString(column.name);
    }
    if (role == Qt::ToolTipRole) {
        QString tip = ToQString(column.meaning);
        if (!column.unit.empty()) {
            tip += QStringLiteral(" (") + ToQString(column.unit) + QStringLiteral(")");
        }
        return tip;
    }
    return {};
}

void LabRunsModel::AddRuns(const std::vector<StoredRun>& runs)
{
    std::vector<const StoredRun*> added;
    for (const StoredRun& run : runs) {
        const auto found = rowOfRun_.find({run.row.point, run.row.replicate});
        if (found == rowOfRun_.end()) {
            added.push_back(&run);
            continue;
        }
        runs_[found->second] = run;
        const int row = static_cast<int>(found->second);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    // With nothing added, the last row would come before the first, which beginInsertRows does not
    // allow.
    if (added.empty()) {
        return;
    }
    const int first = rowCount();
    // Both ends are inclusive: 2 runs added to 3 rows become rows 3 to 4.
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const StoredRun* run : added) {
        // Taken before push_back, the size is the row the run is about to get.
        rowOfRun_[{run->row.point, run->row.replicate}] = runs_.size();
        runs_.push_back(*run);
    }
    endInsertRows();
}

void LabRunsModel::Clear()
{
    beginResetModel();
    runs_.clear();
    rowOfRun_.clear();
    endResetModel();
}

LabRunsFilter::LabRunsFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(LabRunsModel::SortRole);
}

void LabRunsFilter::SetFactorValue(int column, const std::optional<QString>& text)
{
    if (text) {
        chosen_[column] = *text;
    } else {
        chosen_.erase(column);
    }
    invalidateFilter();
}

// A row must match every chosen column. The comparison uses the display text, not the sort value,
// so a choice has to be spelled as CellText spells it.
bool LabRunsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (const auto& [column, text] : chosen_) {
        const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
        if (sourceModel()->data(cell).toString() != text) {
            return false;
        }
    }
    return true;
}

} // namespace morvale
