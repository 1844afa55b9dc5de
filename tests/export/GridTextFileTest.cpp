// Grid text files: the exact bytes of the format, a write read back, the failures that must
// leave any old file as it was and say so, and the two save buttons of the form.
#include "support/HeadlessForm.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "export/GridTextFile.hpp"
#include "world/Errors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace morvale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using test::PrintTo;
using test::RowName;

// The file split into lines (each must end in CR LF) and values (each must end in a blank).
std::vector<std::vector<std::string>> Parse(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // The search starts at begin, so each pass takes the next line: for "0 \r\n", end is 2 and
        // begin becomes 4, the size of the text, which ends the loop.
        const std::size_t end = text.find("\r\n", begin);
        // ADD_FAILURE marks the test as failed and carries on. The ASSERT macros can't be used
        // here, because they return without a value and this function returns the lines.
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF";
            break;
        }
        const std::string line = text.substr(begin, end - begin);
        // The empty check comes first because back() on an empty string is undefined. A line that
        // misses its blank is still parsed, so the caller can compare its values too.
        EXPECT_TRUE(!line.empty() && line.back() == ' ') << "line " << lines.size();
        std::vector<std::string> values;
        // Reading words skips blanks of any length, so a doubled blank would not show here. The
        // tests of the exact bytes are the ones that would catch it.
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            values.push_back(word);
        }
        lines.push_back(values);
        begin = end + 2;
    }
    return lines;
}

// ---- The format ----

struct FormatCase {
    const char* name;
    std::int32_t side;
    // The cells run line by line, side * side of them: with side 2, {1, -7, 0, 42} gives a first
    // line of 1 and -7 and a second of 0 and 42.
    std::vector<std::int32_t> cells;
    const char* text;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, ExactBytes)
{
    const FormatCase& row = GetParam();
    EXPECT_EQ(FormatGridText(row.cells, row.side), row.text);
}

// The smallest 32-bit integer is written as -2147483647 - 1 because 2147483648, without its sign,
// doesn't fit in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    GridText, FormatTest,
    ::testing::Values(FormatCase{"OneCell", 1, {0}, "0 \r\n"},
                      FormatCase{"TwoByTwoWithMinusSeven", 2, {1, -7, 0, 42}, "1 -7 \r\n0 42 \r\n"},
                      FormatCase{"ThreeByThreeExtremes",
                                 3,
                                 {-7, 0, 2147483647, -2147483647 - 1, 10, -10, 5, 100, 1},
                                 "-7 0 2147483647 \r\n-2147483648 10 -10 \r\n5 100 1 \r\n"}),
    RowName());

struct ZeroGridCase {
    const char* name;
    std::string (*format)(const World& world);
    std::size_t side;
    // A zero takes two bytes with its blank and a line end two more, so 400 lines of 802 bytes
    // make 320800, and 100 lines of 202 make 20200.
    std::size_t bytes;
};

class ZeroGridTest : public ::testing::TestWithParam<ZeroGridCase> {};

// No cell is set here, so the test also relies on MakeWorld giving grids full of zeros.
TEST_P(ZeroGridTest, IsOneLineOfZerosPerFirstIndex)
{
    const ZeroGridCase& row = GetParam();
    const auto world = MakeWorld();
    std::string line;
    for (std::size_t i = 0; i < row.side; ++i) {
        line += "0 ";
    }
    line += "\r\n";
    std::string expected;
    for (std::size_t i = 0; i < row.side; ++i) {
        expected += line;
    }

    const std::string text = row.format(*world);

    EXPECT_EQ(text.size(), row.bytes);
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    GridText, ZeroGridTest,
    ::testing::Values(ZeroGridCase{"Resource", &FormatResourceGrid, 400, 320800},
                      ZeroGridCase{"Statistics", &FormatStatsGrid, 100, 20200}),
    RowName());

// The marked cells lie off the diagonal, apart from the last corner, so a formatter that swapped
// the two indices would put 5 and 9 in each other's places.
TEST(GridText, EachLineHoldsOneValueOfTheFirstIndex)
{
    const auto world = MakeWorld();
    world->ResourceGrid[1][0] = 5;
    world->ResourceGrid[0][1] = 9;
    world->ResourceGrid[399][399] = -3;
    world->StatsGrid[11][37] = 2;

    const auto resource = Parse(FormatResourceGrid(*world));
    const auto stats = Parse(FormatStatsGrid(*world));

    // The sizes are asserted, not just expected, because the lines below index straight into the
    // vectors.
    ASSERT_THAT(resource, SizeIs(400));
    ASSERT_THAT(resource[0], SizeIs(400));
    EXPECT_EQ(resource[1][0], "5"); // line 1, position 0: cell x = 1, y = 0
    EXPECT_EQ(resource[0][1], "9");
    EXPECT_EQ(resource[399][399], "-3");
    ASSERT_THAT(stats, SizeIs(100));
    EXPECT_EQ(stats[11][37], "2"); // ration 12, efficiency 37
}

// ---- Writing ----

class WriteTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no test sees files that another
    // has written.
    TemporaryFolder folder;
};

TEST_F(WriteTest, WrittenGridReadsBackTheSame)
{
    const auto world = MakeWorld();
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            // The values run from -1000 to 1000 and differ between (x, y) and (y, x), so a
            // transposed grid would not pass: cell (1, 0) holds 916 and cell (0, 1) holds -323.
            // The largest sum is about 45 million, well within 32 bits.
            world->ResourceGrid[x][y] = (x * 7919 + y * 104729) % 2001 - 1000;
        }
    }
    const std::string path = folder.File("grid.dat");

    WriteFileAtomically(path, FormatResourceGrid(*world));

    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, FormatResourceGrid(*world));
    const auto lines = Parse(bytes);
    ASSERT_THAT(lines, SizeIs(GridSize));
    const auto readBack = MakeWorld();
    for (std::size_t x = 0; x < lines.size(); ++x) {
        ASSERT_THAT(lines[x], SizeIs(GridSize)) << "line " << x;
        for (std::size_t y = 0; y < lines[x].size(); ++y) {
            readBack->ResourceGrid[x][y] = std::stoi(lines[x][y]);
        }
    }
    EXPECT_TRUE(readBack->ResourceGrid == world->ResourceGrid);
    // The listing shows that nothing but the target remains once the write is done.
    EXPECT_THAT(folder.Names(), ElementsAre("grid.dat"));
}

TEST_F(WriteTest, ExistingFileIsReplacedWholeAndKeepsItsPermissions)
{
    const std::string path = folder.File("grid.dat");
    // The old text is far longer than the new one, so a write over the old bytes that didn't
    // shorten the file would leave some of them at the end.
    WriteBytes(path, std::string(50000, 'x'));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    WriteFileAtomically(path, "1 \r\n");

    EXPECT_EQ(ReadBytes(path), "1 \r\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask 07777 takes in the set-id and sticky bits as well, so none of them may appear on
    // the replaced file.
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_THAT(folder.Names(), ElementsAre("grid.dat"));
}

TEST_F(WriteTest, SavingToALinkWritesTheFileItPointsTo)
{
    const std::string target = folder.File("grid.dat");
    const std::string link = folder.File("latest.dat");
    WriteBytes(target, "old");
    // The link holds a relative name, which the system resolves from the folder of the link, not
    // from the working directory.
    std::filesystem::create_symlink("grid.dat", link);

    WriteFileAtomically(link, "1 \r\n");

    // Renaming a finished file onto the link's own path would put a plain file in place of the
    // link and leave the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "1 \r\n");
    EXPECT_THAT(folder.Names(), ElementsAre("grid.dat", "latest.dat"));
}

struct FailureCase {
    const char* name;
    // The target, given a fresh folder in which it may make things.
    std::string (*target)(const TemporaryFolder& folder);
};

// The parameter comes from WithParamInterface because WriteTest already derives from
// ::testing::Test. TestWithParam would bring in that base a second time.
class WriteFailureTest : public WriteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteFailureTest, ThrowsNamingTheFileAndLeavesNothingBehind)
{
    const std::string path = GetParam().target(folder);
    // The names are listed after target() has run, since one of the cases makes a folder of its
    // own that must still be there at the end.
    const std::set<std::string> before = folder.Names();

    try {
        WriteFileAtomically(path, std::string(20200, '0'));
        ADD_FAILURE() << "no error for " << path;
    } catch (const FileWriteError& error) {
        EXPECT_THAT(error.what(), HasSubstr(path));
    }

    EXPECT_EQ(folder.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(GridText, WriteFailureTest,
                         ::testing::Values(FailureCase{"FolderDoesNotExist",
                                                       [](const TemporaryFolder& folder) {
                                                           return folder.File("missing/grid.dat");
                                                       }},
                                           FailureCase{"PathIsAFolder",
                                                       [](const TemporaryFolder& folder) {
                                                           std::filesystem::create_directory(
                                                               folder.Path() / "grid.dat");
                                                           return folder.File("grid.dat");
                                                       }}),
                         RowName());

// On Linux each write to /dev/full fails for want of space, which gives a write error without
// filling a disk. The last check matters when the test runs as root, where a rename onto the path
// could replace the device.
TEST(GridText, FullDeviceReportsTheFailureAndStaysADevice)
{
    const std::string path = "/dev/full";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        GTEST_SKIP() << "no /dev/full here";
    }

    EXPECT_THROW(WriteFileAtomically(path, std::string(20200, '0')), FileWriteError);

    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// Makes every write beyond `bytes` in a file fail, for root too, for as long as it lives.
class FileSizeLimit {
public:
    // The limit holds for the whole process. SIGXFSZ is ignored before the limit drops, because
    // its default action ends the process; once it is ignored, a write past the limit returns an
    // error instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor can
        // raise the soft limit again without special rights.
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back before the signal handler does, so the process is at no moment under the
    // low limit with the default action in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another object
    // still needs them lowered.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

TEST_F(WriteTest, WriteThatFailsPartWayLeavesTheOldFileUntouched)
{
    const std::string path = folder.File("stats.dat");
    WriteBytes(path, "old contents\r\n");
    {
        // The block keeps the limit to this one write, as it would also hit other files the
        // process writes, such as redirected test output. The text of 20200 bytes is far over the
        // 1000 allowed.
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(WriteFileAtomically(path, std::string(20200, '0')), FileWriteError);
    }

    EXPECT_EQ(ReadBytes(path), "old contents\r\n");
    EXPECT_THAT(folder.Names(), ElementsAre("stats.dat"));
}

// ---- The save buttons ----

struct SaveCase {
    const char* name;
    ButtonId button;
    std::string (*format)(const World& world);
};

class SaveButtonTest : public ::testing::Test,
                       public HeadlessForm,
                       public ::testing::WithParamInterface<SaveCase> {
protected:
    SaveButtonTest()
    {
        // One marked cell in each grid makes the saved text differ from that of an empty grid, so
        // a button that wrote a fresh or cleared world would fail.
        world->ResourceGrid[1][0] = -7;
        world->StatsGrid[11][37] = 3;
    }
    TemporaryFolder folder;
};

TEST_P(SaveButtonTest, WritesTheGridToTheChosenFile)
{
    const std::string path = folder.File("saved.dat");
    // The answer is queued before the click because the dialog opens and is answered within it.
    host.QueueDialogAnswer(path);

    form.Click(GetParam().button);

    EXPECT_EQ(ReadBytes(path), GetParam().format(*world));
    EXPECT_THAT(host.Sounds(), ElementsAre(std::string(sounds::Close)));
    EXPECT_THAT(host.Errors(), IsEmpty());
}

TEST_P(SaveButtonTest, CancelWritesNothingAfterTheSoundHasPlayed)
{
    // An empty optional stands for a dialog closed without choosing a file.
    host.QueueDialogAnswer(std::nullopt);

    form.Click(GetParam().button);

    EXPECT_THAT(folder.Names(), IsEmpty());
    EXPECT_THAT(host.Sounds(), ElementsAre(std::string(sounds::Close)));
    EXPECT_THAT(host.Errors(), IsEmpty());
}

TEST_P(SaveButtonTest, FailedSaveShowsAnErrorNamingTheFile)
{
    const std::string path = folder.File("missing/saved.dat");
    host.QueueDialogAnswer(path);

    form.Click(GetParam().button);

    // This must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_THAT(host.Errors(), SizeIs(1));
    EXPECT_THAT(host.Errors().front(), HasSubstr(path));
    EXPECT_THAT(folder.Names(), IsEmpty());
}

TEST_P(SaveButtonTest, FailedSaveKeepsTheOldFile)
{
    const std::string path = folder.File("saved.dat");
    WriteBytes(path, "old contents\r\n");
    host.QueueDialogAnswer(path);
    {
        // Both texts pass the limit by far: the statistics grid takes 20200 bytes and the resource
        // grid 320801, one more than its zeros because of the minus sign.
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        form.Click(GetParam().button);
    }

    ASSERT_THAT(host.Errors(), SizeIs(1));
    EXPECT_THAT(host.Errors().front(), HasSubstr(path));
    EXPECT_EQ(ReadBytes(path), "old contents\r\n");
    EXPECT_THAT(folder.Names(), ElementsAre("saved.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    GridText, SaveButtonTest,
    ::testing::Values(SaveCase{"Resource", ButtonId::SaveResourceGrid, &FormatResourceGrid},
                      SaveCase{"Statistics", ButtonId::SaveStatsGrid, &FormatStatsGrid}),
    RowName());

} // namespace
} // namespace morvale
