// The `merge` command: joins the run stores of a job array's shards into one store of the whole
// plan (store/StoreMerge.hpp) and says which runs are still missing, or, with --missing, prints
// the commands that run them. It prints; the store library merges. Main thread only.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace morvale::cli {

struct MergeCliOptions {
    std::string out;
    std::vector<std::string> stores;
    bool listMissing = false;
};

CLI::App* AddMergeCommand(CLI::App& app, MergeCliOptions& options);

// Throws MorvaleError (StoreError for a store that cannot be merged).
void MergeCommand(const MergeCliOptions& options, std::ostream& out, std::ostream& err);

} // namespace morvale::cli
