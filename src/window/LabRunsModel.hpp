// The lab's table of stored runs: one row per run as the store holds it, one column per column of
// the record table, rows added as a followed store grows; and the filter over it by factor
// values. Owned by the results view; GUI thread only.
#pragma once

#include "store/StoreReader.hpp"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace morvale {

class LabRunsModel final : public QAbstractTableModel {
public:
    // Sorting reads this role: numbers as numbers, so that 10 follows 9.
    static constexpr int SortRole = Qt::UserRole;

    explicit LabRunsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // New runs are appended; a run already shown (a failed run stored again) is replaced.
    void AddRuns(const std::vector<StoredRun>& runs);
    void Clear();
    const StoredRun& Run(int row) const { return runs_.at(static_cast<std::size_t>(row)); }

    // The text a cell shows: the value as the runs CSV writes it, except the iteration bound's
    // flag, which reads "capped".
    static QString CellText(const StoredRun& run, int column);

private:
    std::vector<StoredRun> runs_;
    std::map<std::pair<std::int64_t, std::int32_t>, std::size_t> rowOfRun_;
};

// Rows whose factors have the chosen values; every row while nothing is chosen.
class LabRunsFilter final : public QSortFilterProxyModel {
public:
    explicit LabRunsFilter(QObject* parent = nullptr);

    // Only rows whose `column` shows `text`; none: any value of that column.
    void SetFactorValue(int column, const std::optional<QString>& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::map<int, QString> chosen_;
};

} // namespace morvale
