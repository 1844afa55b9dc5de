// The `analyse` command: the sensitivity analysis of a run store's outcome (store/StoreAnalysis)
// printed as a table, with the dominant factor named, and written as CSV and a bar chart on
// request. It prints; it does not compute. Main thread only.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace morvale::cli {

struct AnalyseCliOptions {
    std::string store;
    std::string outcome = "efficiency";
    std::string csv;
    std::string plot;
};

CLI::App* AddAnalyseCommand(CLI::App& app, AnalyseCliOptions& options);

// Throws MorvaleError (InputError for a store or outcome that cannot be analysed).
void AnalyseCommand(const AnalyseCliOptions& options, std::ostream& out);

} // namespace morvale::cli
