// morvale-cli's exit codes, a few commands of each kind: 2 for input that cannot be used (an
// option, a value, a plan, a store, a picture), found before any work; 1 for a failure during
// the work; 0 for success. (130, for Ctrl-C, is sent for real by ExperimentResumeTest.sh.)
#include "support/CommandLineRun.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;
using test::RowName;
using ::testing::HasSubstr;

// One landscape and one ration make a single point, and 20 iterations keep it short. The [factors]
// table stands last, so a line added to the end of this text becomes another factor.
constexpr const char* GoodPlan = "[experiment]\nmax_iterations = 20\n[factors]\n"
                                 "landscape = 'cone'\nration = 50\n";

// One command with the exit code it must give. Both the arguments and the expected message may
// contain "{dir}", because the folder's path is known only once the suite has started.
struct ExitCodeRow {
    std::string name;
    std::vector<std::string> arguments; // "{dir}" stands for the fixture's folder
    int exitCode;
    std::string mentioned; // part of the message on stderr ("" for success)
};

// One folder for every row: plans good and bad, and a store made by the good plan.
class ExitCodes : public ::testing::TestWithParam<ExitCodeRow> {
protected:
    // Runs once, before the first row. The rows then share the plans and the store, so the
    // experiment is not repeated for each of them.
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder();
        // Needs no capture, since folder_ is static. The temporary stream closes with the
        // statement, so each plan is complete before a command opens it.
        auto write = [](const std::string& name, const std::string& text) {
            std::ofstream(folder_->File(name)) << text;
        };
        write("good.toml", GoodPlan);
        // The good plan with one more factor: valid in itself, but not the plan that good.sqlite
        // was made by.
        write("other.toml", std::string(GoodPlan) + "population = 3\n");
        write("bad.toml", "[factors]\nration = [1, 200]\n");
        write("folder-picture.toml",
              "[factors]\nlandscape = 'fall'\nfall = '" + folder_->Path().string() + "'\n");
        // No --store is given, so the store takes the plan's name and place: good.sqlite, which
        // the export rows and the row with another plan use.
        const test::CliOutcome made =
            test::RunCliInProcess({"experiment", folder_->File("good.toml"), "--quiet"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite()
    {
        // Removed only after the last row, as all rows read from it.
        delete folder_;
        folder_ = nullptr;
    }

    static std::vector<std::string> Arguments(const std::vector<std::string>& pattern)
    {
        std::vector<std::string> arguments;
        // Each argument is taken as a copy because it may be changed; the rows themselves stay as
        // written.
        for (std::string argument : pattern) {
            if (const std::size_t at = argument.find("{dir}"); at != std::string::npos) {
                // The 5 is the length of "{dir}". Only the first one in an argument is replaced,
                // which is enough for the rows here: "{dir}/bad.toml" becomes the folder's path
                // followed by /bad.toml.
                argument.replace(at, 5, folder_->Path().string());
            }
            arguments.push_back(argument);
        }
        return arguments;
    }

    // Static because gtest makes a new fixture object for each row, while the folder must outlast
    // them all.
    static TemporaryFolder* folder_;
};

TemporaryFolder* ExitCodes::folder_ = nullptr;

TEST_P(ExitCodes, TellBadInputFromAFailedWork)
{
    const ExitCodeRow& row = GetParam();
    // The folder already holds the plans and the store, so it cannot be expected to be empty. The
    // names before and after are compared instead.
    const std::set<std::string> before = folder_->Names();
    const test::CliOutcome outcome = test::RunCliInProcess(Arguments(row.arguments));
    EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
    if (row.exitCode != 0) {
        // The expected text goes through the same replacement as the arguments, as a list of one,
        // so a message can be checked for a full path.
        EXPECT_THAT(outcome.err, HasSubstr(Arguments({row.mentioned})[0]));
        EXPECT_EQ(folder_->Names(), before) << "a failed command left a file behind";
    }
}

// The rows may run in any order: a refused command leaves the folder's names as they were, and the
// two that succeed name no file to write. Reading /dev/zero never comes to an end, so those rows
// pass only if the path's kind is checked before its content is read. Saving into a missing folder
// gives 1 and not 2, as it counts as a failure of the work, not as bad input.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ExitCodes,
    ::testing::Values(
        // Bad input: 2.
        ExitCodeRow{"UnknownOption", {"run", "--colour", "red"}, 2, "--colour"},
        ExitCodeRow{"ValueOutOfRange", {"run", "--population", "51"}, 2, "51"},
        ExitCodeRow{"UnknownLandscape", {"landscape", "--landscape", "meadow"}, 2, "meadow"},
        ExitCodeRow{"OptionsThatDoNotGoTogether",
                    {"sweep", "--independent", "--state-hash"},
                    2,
                    "--state-hash needs a sequential sweep"},
        ExitCodeRow{"PictureThatIsADevice",
                    {"landscape", "--landscape", "fall", "--fall", "/dev/zero"},
                    2,
                    "/dev/zero is not a regular file"},
        ExitCodeRow{"PictureThatIsAFolder", {"landscape", "--fall", "{dir}"}, 2, "{dir}"},
        ExitCodeRow{"PictureThatIsNoPicture",
                    {"landscape", "--landscape", "fall", "--fall", "{dir}/good.toml"},
                    2,
                    "{dir}/good.toml"},
        ExitCodeRow{"BadPlan",
                    {"experiment", "{dir}/bad.toml", "--quiet"},
                    2,
                    "bad.toml: line 2: factors.ration: 200 is out of range"},
        ExitCodeRow{"MissingPlan", {"experiment", "{dir}/none.toml"}, 2, "none.toml"},
        ExitCodeRow{"PlanThatIsADevice",
                    {"experiment", "/dev/zero", "--store", "{dir}/zero.sqlite"},
                    2,
                    "cannot read the plan /dev/zero: it is not a regular file"},
        ExitCodeRow{"PlanWithAFolderForAPicture",
                    {"experiment", "{dir}/folder-picture.toml", "--quiet"},
                    2,
                    "folder-picture.toml: line 3: factors.fall: "},
        ExitCodeRow{"StoreThatIsAFolder",
                    {"experiment", "{dir}/good.toml", "--store", "{dir}", "--quiet"},
                    2,
                    "it is a folder"},
        ExitCodeRow{"StoreOfAnotherPlan",
                    {"experiment", "{dir}/other.toml", "--store", "{dir}/good.sqlite", "--quiet"},
                    2,
                    "was made by a different plan"},
        ExitCodeRow{"ExportOfAMissingStore", {"export", "{dir}/none.sqlite"}, 2, "none.sqlite"},
        ExitCodeRow{"ExportOfAFileThatIsNoStore",
                    {"export", "{dir}/good.toml", "--csv", "{dir}/runs.csv"},
                    2,
                    "is not a run store"},
        ExitCodeRow{"ExportOfADevice", {"export", "/dev/full"}, 2, "it is not a regular file"},
        // A failure during the work: 1.
        ExitCodeRow{"SaveIntoAMissingFolder",
                    {"landscape", "--save-resource", "{dir}/no/resource.dat"},
                    1,
                    "{dir}/no/resource.dat"},
        ExitCodeRow{"ExportIntoAMissingFolder",
                    {"export", "{dir}/good.sqlite", "--csv", "{dir}/no/runs.csv"},
                    1,
                    "{dir}/no/runs.csv"},
        // Success: 0.
        ExitCodeRow{"Template", {"experiment", "--template"}, 0, ""},
        ExitCodeRow{"Export", {"export", "{dir}/good.sqlite"}, 0, ""}),
    RowName());

// A plain test beside the rows. They run under the name CommandLine/ExitCodes, so the shared name
// does not clash, and this one does without the fixture and its folder.
TEST(ExitCodes, AreListedInTheHelp)
{
    const test::CliOutcome help = test::RunCliInProcess({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The texts include the indent and the gap between columns, so a change to the layout of the
    // help fails as well as a change of wording.
    for (const char* line : {"Exit codes:", "  0    success", "  1    a failure during the work",
                             "  2    bad input", "  130  interrupted"}) {
        EXPECT_THAT(help.out, HasSubstr(line));
    }
}

} // namespace
} // namespace morvale
