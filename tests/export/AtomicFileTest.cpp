// The one file writer: bytes written in pieces of any size arrive whole and in order, and a
// file given up before Commit leaves the old one as it was and nothing beside it.
#include "support/TemporaryFolder.hpp"

#include "export/AtomicFile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace morvale {
namespace {

using ::testing::ElementsAre;

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AtomicFile, PiecesSmallerAndLargerThanItsBufferArriveInOrder)
{
    TemporaryFolder folder;
    const std::string path = folder.File("table.csv");
    std::string expected;
    {
        AtomicFile file(path);
        // Sizes around the 64 KiB buffer: many small pieces fill it, a large one bypasses it.
        for (const std::size_t size : {1U, 7U, 65535U, 65536U, 3U, 200000U, 65537U, 11U}) {
            const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
            file.Write(piece);
            expected += piece;
        }
        file.Commit();
    }
    EXPECT_EQ(ReadWhole(path), expected);
    EXPECT_THAT(folder.Names(), ElementsAre("table.csv"));
}

TEST(AtomicFile, GivenUpBeforeCommitLeavesTheOldFileAndNoTemporary)
{
    TemporaryFolder folder;
    const std::string path = folder.File("plot.png");
    WriteFileAtomically(path, "old");
    {
        AtomicFile file(path);
        file.Write(std::string(100000, 'x'));
        // No Commit: an error while the rows were being read, say.
    }
    EXPECT_EQ(ReadWhole(path), "old");
    EXPECT_THAT(folder.Names(), ElementsAre("plot.png"));
}

TEST(AtomicFile, ANewFileTakesTheUmaskWhichItLeavesAlone)
{
    TemporaryFolder folder;
    const mode_t before = ::umask(027);
    WriteFileAtomically(folder.File("grid.txt"), "1 2 3 \r\n");
    const mode_t during = ::umask(before);
    struct stat written {};
    ASSERT_EQ(::stat(folder.File("grid.txt").c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0640U);
    EXPECT_EQ(during, 027U);
}

} // namespace
} // namespace morvale
