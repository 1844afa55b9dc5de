/*
 * Turns the search tables of a store into two CSV files, one of evaluations and one of re-checked
 * candidates. Each writer reads the tables through TablesOf, which throws when they are missing,
 * builds the whole text in memory and hands it over in a single write. Header and rows are built
 * separately, so both must follow the same column order.
 */
#include "store/SearchCsv.hpp"

#include "export/AtomicFile.hpp"
#include "store/RecordCsv.hpp"
#include "store/SearchTables.hpp"

namespace morvale {

namespace {

SearchTables TablesOf(const StoreReader& store, bool needBest)
{
    std::optional<SearchTables> tables = ReadSearchTables(store.Path());
    // Evaluations can be exported while the re-check is still to come; only the best list needs
    // its rows to exist.
    if (!tables || (needBest && tables->best.empty())) {
        throw InputError(store.Path() + (tables ? " holds a search that has not finished its "
                                                  "re-check; run it again to finish"
                                                : " holds no search; its plan has no [search]"));
    }
    return *tables;
}

std::string FactorFields(const PlanPoint& values)
{
    // CsvFields reads factors out of a run record, so the point's values are placed in an
    // otherwise default one.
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
        // One figure becomes three columns, in the order mean, low, high that the row loop below
        // follows.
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

} // namespace morvale
