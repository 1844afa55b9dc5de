// Fuzzes the run store's reading: the input is written as a store file in a folder of its own,
// opened for export (every row, both tables, the plot's series) and, when its plan still reads,
// opened for resuming. Any bytes give either the exports or a StoreError, never a crash, a leak,
// or an export of rows the reader did not check.
#include "plans/Plan.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The folder of this process's stores and exports, made once and removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char name[] = "/tmp/morvale-store-fuzz-XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            std::abort();
        }
        path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& Folder()
{
    static const ScratchFolder folder;
    return folder.Path();
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
}

void Export(const std::string& store)
{
    const morvale::StoreReader reader(store);
    std::int64_t rows = 0;
    reader.ForEachRun([&rows](const morvale::StoredRun& run) {
        if (run.row.point < 0 || run.row.replicate < 1) {
            std::abort(); // the reader lets through a row it should have refused
        }
        ++rows;
    });
    morvale::WriteRunsCsv(reader, Folder() + "/runs.csv");
    morvale::WriteSummaryCsv(reader, Folder() + "/summary.csv");
    morvale::EfficiencyByRation(reader);
    // The store keeps the plan's text, not its file's name: a JSON plan opens with a brace.
    const std::string text = reader.PlanText();
    const bool json = text.find_first_not_of(" \t\r\n") != std::string::npos &&
                      text[text.find_first_not_of(" \t\r\n")] == '{';
    const morvale::Plan plan = morvale::ParsePlan(text, json ? "stored.json" : "stored.toml");
    morvale::RunStore resumed(store, plan, text, 1);
    (void)resumed.DoneRuns();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string store = Folder() + "/store.sqlite";
    WriteFile(store, data, size);
    try {
        Export(store);
    } catch (const morvale::StoreError&) {
        // A clear message is the right answer for a damaged or foreign store.
    } catch (const morvale::PlanError&) {
        // The stored plan's text was damaged: a resume refuses it before any run.
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(store + suffix, ignored);
    }
    return 0;
}
