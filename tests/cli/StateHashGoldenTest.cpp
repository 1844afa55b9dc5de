// Golden state hashes of fixed-seed commands across landscapes, move rules, patches and
// pictures: one row catches any change in what a run or a sweep computes. A golden value
// changes only in a commit that explains the change of behaviour.
#include "support/CommandLineRun.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "CommandLine.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// A 400 x 400 24-bit bitmap whose red component varies over the picture, so every season
// landscape has hills and valleys; `shift` makes the four seasons differ.
std::string SeasonBitmap(int shift)
{
    // A row is 400 x 3 = 1200 bytes, already a multiple of 4 as BMP rows must be, so no padding is
    // written; another Side could need some. The pixels start after the 14-byte file header and
    // the 40-byte info header. Changing the size or the colours changes the hashes of the rows
    // that use pictures.
    constexpr std::uint32_t Side = 400;
    constexpr std::uint32_t RowBytes = Side * 3;
    constexpr std::uint32_t Offset = 54;
    // Header fields not set below stay zero, which for the compression field means plain
    // uncompressed pixels.
    std::string bytes(Offset, '\0');
    // Writes four bytes, lowest first, as BMP asks whatever the host's byte order. It overwrites
    // bytes that already exist, so `at` may be at most 50 in the 54-byte header.
    const auto put = [&bytes](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, Offset + RowBytes * Side);
    put(10, Offset);
    put(14, 40);
    put(18, Side);
    // A positive height means that the rows are stored from the bottom up.
    put(22, Side);
    // Two 16-bit fields are written at once: the value 0x00180001 becomes the bytes 01 00 18 00.
    put(26, 1 + (24U << 16U)); // one plane, 24 bits per pixel
    for (std::uint32_t row = 0; row < Side; ++row) {
        for (std::uint32_t x = 0; x < Side; ++x) {
            // The first row in the file is the bottom of the picture, so row 0 has y = 399 and y
            // counts down from the top.
            const std::uint32_t y = Side - 1 - row;
            bytes += static_cast<char>(x % 256); // blue
            bytes += static_cast<char>(y % 256); // green
            // At x = 10, y = 20 the sum is 70 + 60 = 130 with shift 0 and 180 with shift 50.
            // Larger sums wrap at 256, which makes the repeated slopes.
            bytes +=
                static_cast<char>((x * 7 + y * 3 + static_cast<std::uint32_t>(shift)) % 256); // red
        }
    }
    return bytes;
}

struct GoldenCase {
    std::string name;
    std::string arguments; // blank-separated; {pictures} adds the four season files
    // Compared as text, so leading zeros belong to it.
    std::string hash;
};

// The pictures are written once for the whole suite and shared by its tests, which only read them.
// Each test expands its row's text with Arguments, runs the command and compares one hash.
class StateHashGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder;
        const char* seasons[] = {"fall", "winter", "spring", "summer"};
        for (int i = 0; i < 4; ++i) {
            const std::string file = folder_->File(std::string(seasons[i]) + ".bmp");
            // The shifts are 0, 50, 100 and 150 in the order of the names above, so reordering the
            // seasons would change their pictures and with them the recorded hashes.
            WriteBytes(file, SeasonBitmap(i * 50));
            pictureArguments_.push_back(std::string("--") + seasons[i]);
            pictureArguments_.push_back(file);
        }
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
        // The set-up appends to this list, so if googletest repeats the suite in one process, the
        // options would otherwise pile up and name files of the earlier folder.
        pictureArguments_.clear();
    }

    // Words are split at blanks with no quoting, so a row cannot hold an argument containing one.
    // The picture paths are inserted as whole elements and may contain blanks. The RunFall row
    // becomes 3 words, 8 for the pictures, 4 for seed and limit and 2 added below: 17 arguments.
    static std::vector<std::string> Arguments(const std::string& line)
    {
        std::vector<std::string> arguments;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "{pictures}") {
                arguments.insert(arguments.end(), pictureArguments_.begin(),
                                 pictureArguments_.end());
            } else {
                arguments.push_back(word);
            }
        }
        // Added here so that no row has to ask for the hash or for the JSON it is read from.
        arguments.push_back("--state-hash");
        arguments.push_back("--json");
        return arguments;
    }

    // Null outside the suite's set-up and tear-down, which own the folder.
    static TemporaryFolder* folder_;
    static std::vector<std::string> pictureArguments_;
};

TemporaryFolder* StateHashGolden::folder_ = nullptr;
std::vector<std::string> StateHashGolden::pictureArguments_;

TEST_P(StateHashGolden, FinalStateHasItsRecordedHash)
{
    const test::CliOutcome outcome = test::RunCliInProcess(Arguments(GetParam().arguments));
    // A failed command may leave no JSON to parse, so the test stops here and shows the error
    // text.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json result = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(result.at("state_hash").get<std::string>(), GetParam().hash)
        << "morvale-cli " << GetParam().arguments;
}

TEST(StateHashOption, IndependentSweepHasNoSingleWorldToHash)
{
    // The sweeps in the table below leave out --independent and do have a hash. Here the request
    // is refused with exit code 2, and the empty output shows that no partial result was printed
    // first.
    const test::CliOutcome outcome =
        test::RunCliInProcess({"sweep", "--independent", "--seed", "1", "--state-hash"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("--state-hash needs a sequential sweep"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

// Runs stop after iteration 300 where they would go on for long.
const GoldenCase Goldens[] = {
    {"RunZero", "run --landscape zero --seed 1", "9eae8ce754f1eac9"},
    {"RunRandom", "run --landscape random --seed 1 --max-iterations 300", "b3c7e0da949980f2"},
    {"RunUniformRationZero", "run --landscape uniform --ration 0 --seed 2 --max-iterations 300",
     "1cc2476572da8a1f"},
    {"RunIncline", "run --landscape incline --seed 3 --max-iterations 300", "7dd0d908f9291d28"},
    {"RunSine", "run --landscape sine --ration 2 --seed 4 --max-iterations 300",
     "f143686597e4a2ce"},
    {"RunNoisySine", "run --landscape noisy-sine --seed 5 --max-iterations 300",
     "38bf1fb814fa54d6"},
    {"RunInvertedSine", "run --landscape inverted-sine --seed 6 --max-iterations 300",
     "e0e52717f6118c44"},
    {"RunCone", "run --landscape cone --seed 7 --max-iterations 300", "3aa6bb818e81eb87"},
    {"RunFunnel", "run --landscape funnel --population 50 --ration 5 --seed 8", "c05a81401ec7d57e"},
    {"RunPatchesOne", "run --landscape patches --seed 9 --max-iterations 300", "52acef1ebfaa675b"},
    {"RunPatchesSevenWide",
     "run --landscape patches --patches 7 --width 30 --seed 10 --max-iterations 300",
     "86f713c58e6b9797"},
    {"RunPatchesFiftyNarrow",
     "run --landscape patches --patches 50 --width 3 --seed 11 --max-iterations 300",
     "06cbf9d0c1787015"},
    {"RunUniformlyOne", "run --landscape uniformly-one --seed 12", "8c26b41b45b2bb20"},
    {"RunFall", "run --landscape fall {pictures} --seed 13 --max-iterations 300",
     "99f6fcf582657b16"},
    {"RunWinter", "run --landscape winter {pictures} --seed 14 --max-iterations 300",
     "080accf0783dce2e"},
    {"RunSpring", "run --landscape spring {pictures} --seed 15 --max-iterations 300",
     "d6c5566ab67e7eb7"},
    {"RunSummer", "run --landscape summer {pictures} --move random --seed 16 --max-iterations 300",
     "003864a7757137cf"},
    {"RunMoveMaximumFood",
     "run --landscape cone --move maximum-food --population 20 --seed 17 --max-iterations 300",
     "d10e065b8310ffe1"},
    {"RunMoveStayPut",
     "run --landscape cone --move stay-put --population 20 --seed 17 --max-iterations 300",
     "d8e8e1808a4498af"},
    {"RunMoveRandom",
     "run --landscape cone --move random --population 20 --seed 17 --max-iterations 300",
     "c9e26fd57919b1ee"},
    {"RunMoveConverge",
     "run --landscape cone --move converge --population 20 --seed 17 --max-iterations 300",
     "60b0dca4b5e95c16"},
    {"RunMoveDiverge",
     "run --landscape cone --move diverge --population 20 --seed 17 --max-iterations 300",
     "c0d266c8f8d773a7"},
    {"RunMoveInAndMaximum",
     "run --landscape cone --move in-and-maximum --population 20 --seed 17 --max-iterations 300",
     "e73a8b6137e8c251"},
    {"RunMoveOutAndMaximum",
     "run --landscape cone --move out-and-maximum --population 20 --seed 17 --max-iterations 300",
     "cc6671ae081b66cb"},
    {"RunMoveDailyInOutMax",
     "run --landscape sine --move daily-in-out-max --population 20 --seed 17 --max-iterations 800",
     "3518aec9beedccbc"},
    {"RunPatchesDailyInOutMax",
     "run --landscape patches --patches 4 --width 40 --move daily-in-out-max --seed 18 "
     "--max-iterations 800",
     "7c8e204108df5f3d"},
    {"SweepZero", "sweep --landscape zero --increment 1 --seed 1", "2794d5efd9ed1390"},
    {"SweepCone", "sweep --landscape cone --increment 1 --seed 2", "986895970ddd7806"},
    {"SweepFunnelRandomMoves", "sweep --landscape funnel --move random --increment 1 --seed 3",
     "36c876eabf2dadf5"},
    {"SweepSummerPicture", "sweep --landscape summer {pictures} --increment 1 --seed 4",
     "6c685f365362016f"},
};

// Each row becomes a test of its own, named by the row, so a new row in Goldens needs no other
// edit and one changed hash does not hide the others.
INSTANTIATE_TEST_SUITE_P(Commands, StateHashGolden, ::testing::ValuesIn(Goldens), test::RowName());

} // namespace
} // namespace morvale
