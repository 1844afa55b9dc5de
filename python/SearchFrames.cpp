/*
 * Turns a store's search tables into typed columns, one set for the evaluated candidates and one
 * for the best points. Both builders get their tables from TablesOf, which throws when the store
 * cannot give them, and then add identifying integers, the factors of each point and the figures.
 * Fields are pushed in row order, so each column has one field per row and equal positions belong
 * together; std::nullopt marks a missing value.
 */
#include "SearchFrames.hpp"

#include "store/SearchTables.hpp"
#include "world/Errors.hpp"

namespace morvale::python {

namespace {

// Only the best table sets needBest, so the evaluations of a search whose re-check is unfinished
// can still be read.
SearchTables TablesOf(const std::string& storePath, bool needBest)
{
    std::optional<SearchTables> tables = ReadSearchTables(storePath);
    if (!tables || (needBest && tables->best.empty())) {
        // A non-empty `tables` here means that only the best rows were lacking, which tells the
        // two messages apart.
        throw InputError(storePath + (tables ? " holds a search that has not finished its "
                                               "re-check; run it again to finish"
                                             : " holds no search; its plan has no [search]"));
    }
    return *tables;
}

// The reference holds only until `columns` reallocates; a caller that keeps it across further
// additions must reserve first.
StoredColumn& Add(StoredColumns& columns, const std::string& name, ColumnKind kind)
{
    return columns.emplace_back(StoredColumn{name, kind, false, {}});
}

// The factor columns of each row's point, as the runs table has them.
void AddFactors(StoredColumns& columns, const std::vector<PlanPoint>& points)
{
    for (const RecordColumn& factor : FactorColumns()) {
        StoredColumn& column = Add(columns, std::string(factor.name), factor.kind);
        // Picture paths stay text though every one is empty, as read_csv of the export gives.
        column.alwaysText = factor.kind == ColumnKind::Text;
        for (const PlanPoint& point : points) {
            // factor.read takes a whole record, so the point is put into an otherwise default one.
            RunRecord record;
            record.values = point;
            ColumnValue value = factor.read(record);
            // An empty path is missing, as pandas reads the export's empty field.
            const auto* text = std::get_if<std::string>(&value);
            // `text` points into `value`, so it is tested before the value is moved out. A number
            // gives a null `text` and is kept as it is.
            column.fields.push_back(text != nullptr && text->empty()
                                        ? std::nullopt
                                        : std::optional<ColumnValue>(std::move(value)));
        }
    }
}

// Only NaN differs from itself, so zeros and infinities stay values.
std::optional<ColumnValue> Real(double value)
{
    return value == value ? std::optional<ColumnValue>(value) : std::nullopt; // NaN: empty
}

} // namespace

StoredColumns StoredSearchEvaluationColumns(const std::string& storePath)
{
    const SearchTables tables = TablesOf(storePath, false);
    StoredColumns columns;
    // Room for every column first: the references below must outlive the columns added after.
    columns.reserve(4 + FactorColumns().size() + tables.figureNames.size());
    StoredColumn& generation = Add(columns, "generation", ColumnKind::Integer);
    StoredColumn& candidate = Add(columns, "candidate", ColumnKind::Integer);
    StoredColumn& point = Add(columns, "point", ColumnKind::Integer);
    // Gathered across the rows because AddFactors fills one column at a time and goes through all
    // points for each.
    std::vector<PlanPoint> points;
    for (const SearchEvaluationRow& row : tables.evaluations) {
        generation.fields.emplace_back(row.generation);
        candidate.fields.emplace_back(row.candidate);
        point.fields.emplace_back(row.point);
        points.push_back(row.values);
    }
    AddFactors(columns, points);
    for (std::size_t f = 0; f < tables.figureNames.size(); ++f) {
        StoredColumn& figure = Add(columns, tables.figureNames[f], ColumnKind::Real);
        for (const SearchEvaluationRow& row : tables.evaluations) {
            // Figures are matched to names by position, so each row needs at least as many figures
            // as figureNames has entries.
            figure.fields.push_back(Real(row.figures[f]));
        }
    }
    return columns;
}

StoredColumns StoredSearchBestColumns(const std::string& storePath)
{
    const SearchTables tables = TablesOf(storePath, true);
    StoredColumns columns;
    // Rank, point, replicates and alike make the 4, and each figure takes three columns: 5 factors
    // and 2 figures need 4 + 5 + 6 = 15.
    columns.reserve(4 + FactorColumns().size() + 3 * tables.bestFigureNames.size());
    StoredColumn& rank = Add(columns, "rank", ColumnKind::Integer);
    StoredColumn& point = Add(columns, "point", ColumnKind::Integer);
    std::vector<PlanPoint> points;
    for (const SearchBestRow& row : tables.best) {
        rank.fields.emplace_back(row.rank);
        point.fields.emplace_back(row.point);
        points.push_back(row.values);
    }
    AddFactors(columns, points);
    for (std::size_t f = 0; f < tables.bestFigureNames.size(); ++f) {
        const std::string& name = tables.bestFigureNames[f];
        // Each figure's three columns stand side by side: one named "food" gives food, food_low
        // and food_high, each read through its pointer to member.
        for (const auto& [suffix, part] : {std::pair{"", &SearchFigureInterval::mean},
                                           {"_low", &SearchFigureInterval::low},
                                           {"_high", &SearchFigureInterval::high}}) {
            StoredColumn& column = Add(columns, name + suffix, ColumnKind::Real);
            for (const SearchBestRow& row : tables.best) {
                column.fields.push_back(Real(row.figures[f].*part));
            }
        }
    }
    StoredColumn& replicates = Add(columns, "replicates", ColumnKind::Integer);
    for (const SearchBestRow& row : tables.best) {
        replicates.fields.emplace_back(row.replicates);
    }
    StoredColumn& alike = Add(columns, "alike", ColumnKind::Text);
    for (const SearchBestRow& row : tables.best) {
        // An empty text becomes a missing value, as empty picture paths do in AddFactors.
        alike.fields.push_back(row.alike.empty() ? std::nullopt
                                                 : std::optional<ColumnValue>(row.alike));
    }
    return columns;
}

} // namespace morvale::python
