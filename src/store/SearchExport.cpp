/*
 * Gives a search's stored results in two forms: CSV text for files, and the data behind the
 * convergence and front plots. All four public functions start from TablesOf, which throws unless
 * the store has the tables they need. The plot functions also read the store's plan, since the
 * tables hold figure names and numbers but not which figure is an objective or in which direction
 * it is sought.
 */
#include "store/SearchExport.hpp"

#include "export/AtomicFile.hpp"
#include "store/RecordCsv.hpp"
#include "store/SearchTables.hpp"

#include <cmath>

namespace morvale {

namespace {

SearchTables TablesOf(const StoreReader& store, bool needBest)
{
    // No value means the store has no evaluations table; an empty best list means the re-check has
    // stored nothing yet. The message tells the two apart.
    std::optional<SearchTables> tables = ReadSearchTables(store.Path());
    if (!tables || (needBest && tables->best.empty())) {
        throw InputError(store.Path() + (tables ? " holds a search that has not finished its "
                                                  "re-check; run it again to finish"
                                                : " holds no search; its plan has no [search]"));
    }
    return *tables;
}

std::string FactorFields(const PlanPoint& values)
{
    // The factor columns read from a run record, so a default one carries the values; its other
    // fields are not used.
    RunRecord record;
    record.values = values;
    return CsvFields(FactorColumns(), record);
}

} // namespace

void WriteSearchEvaluationsCsv(const StoreReader& store, const std::string& path)
{
    const SearchTables tables = TablesOf(store, false);
    std::string text = "generation,candidate,point," + CsvHeader(FactorColumns());
    for (const std::string& name : tables.figureNames) {
        text += ',' + name;
    }
    text += '\n';
    for (const SearchEvaluationRow& row : tables.evaluations) {
        text += std::to_string(row.generation) + ',' + std::to_string(row.candidate) + ',' +
                std::to_string(row.point) + ',' + FactorFields(row.values);
        for (const double figure : row.figures) {
            text += ',' + CsvText(figure);
        }
        text += '\n';
    }
    WriteFileAtomically(path, text);
}

void WriteSearchBestCsv(const StoreReader& store, const std::string& path)
{
    const SearchTables tables = TablesOf(store, true);
    std::string text = "rank,point," + CsvHeader(FactorColumns());
    for (const std::string& name : tables.bestFigureNames) {
        text += ',' + name + ',' + name + "_low," + name + "_high";
    }
    text += ",replicates,alike\n";
    for (const SearchBestRow& row : tables.best) {
        text += std::to_string(row.rank) + ',' + std::to_string(row.point) + ',' +
                FactorFields(row.values);
        for (const SearchFigureInterval& figure : row.figures) {
            text +=
                ',' + CsvText(figure.mean) + ',' + CsvText(figure.low) + ',' + CsvText(figure.high);
        }
        text += ',' + std::to_string(row.replicates) + ',' + CsvText(row.alike) + '\n';
    }
    WriteFileAtomically(path, text);
}

ConvergenceCurve SearchConvergence(const StoreReader& store)
{
    const SearchTables tables = TablesOf(store, false);
    // Relies on the plan of a store with search tables having a search section; TablesOf has
    // already refused stores without those tables.
    const PlanSearch search = *store.ParsedPlan().search;
    // Calibration's distance is the last figure; otherwise the first objective's.
    const std::size_t figure = search.targets.empty() ? 0 : tables.figureNames.size() - 1;
    std::vector<double> figures;
    for (const SearchEvaluationRow& row : tables.evaluations) {
        figures.push_back(row.figures[figure]);
    }
    // A calibration distance is never maximised. Testing the targets first also keeps
    // objectives[0] from being read when a calibration has no objectives.
    const bool maximised =
        search.targets.empty() && search.objectives[0].direction == SearchDirection::Maximise;
    return BestSoFar(tables.figureNames[figure], maximised, figures);
}

FrontPicture SearchFront(const StoreReader& store)
{
    const SearchTables tables = TablesOf(store, true);
    const PlanSearch search = *store.ParsedPlan().search;
    // A calibration is refused even if it lists two objectives, because the picture needs exactly
    // one figure for each axis.
    if (!search.targets.empty() || search.objectives.size() != 2) {
        throw InputError(store.Path() +
                         ": a front plot shows a search of two objectives (this "
                         "one seeks " +
                         std::to_string(search.ObjectiveCount()) + ")");
    }
    FrontPicture front{tables.figureNames[0], tables.figureNames[1], {}, {}};
    for (const SearchEvaluationRow& row : tables.evaluations) {
        if (!std::isnan(row.figures[0]) && !std::isnan(row.figures[1])) {
            // A single evaluation carries no interval, so its value stands for mean, low and high
            // alike, first for x and then for y.
            front.evaluated.push_back({row.figures[0], row.figures[0], row.figures[0],
                                       row.figures[1], row.figures[1], row.figures[1]});
        }
    }
    // Front points keep the intervals of their re-check, in the order the tables give, which is by
    // rank.
    for (const SearchBestRow& row : tables.best) {
        const SearchFigureInterval& x = row.figures[0];
        const SearchFigureInterval& y = row.figures[1];
        front.front.push_back({x.mean, x.low, x.high, y.mean, y.low, y.high});
    }
    return front;
}

} // namespace morvale
