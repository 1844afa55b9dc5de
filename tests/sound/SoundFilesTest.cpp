// Finding the window's sound files: the historic folder path is reduced to its file name, our
// own folders are searched in order, and a missing sound falls back to the default one.
#include "sound/SoundFiles.hpp"
#include "world/WindowOps.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvale {
namespace {

namespace fs = std::filesystem;

class SoundFilesTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so both paths are ready. The folders
    // start out empty for each test.
    SoundFilesTest()
    {
        fs::create_directories(first);
        fs::create_directories(second);
    }
    ~SoundFilesTest() override { fs::remove_all(root); }

    // The four bytes are no playable sound, but these tests only look for files. The temporary
    // stream closes at the end of the statement, so the file is complete on return.
    static void Touch(const fs::path& file) { std::ofstream(file) << "RIFF"; }

    // The process id and test name keep tests running at the same time out of each other's
    // folders. `root` must stay declared before `first` and `second`, which are built from it.
    fs::path root = fs::temp_directory_path() /
                    ("morvale-sounds-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path first = root / "first";
    fs::path second = root / "second";
};

TEST_F(SoundFilesTest, FindsTheFileByItsNameInTheFirstFolderThatHasIt)
{
    Touch(second / "utopia close.wav");
    EXPECT_EQ(ResolveSoundFile(sounds::Close, {first, second}), second / "utopia close.wav");

    // Now both folders hold the file, and the order of the list decides.
    Touch(first / "utopia close.wav");
    EXPECT_EQ(ResolveSoundFile(sounds::Close, {first, second}), first / "utopia close.wav");
    EXPECT_EQ(ResolveSoundFile("media/utopia close.wav", {first}), first / "utopia close.wav");
}

TEST_F(SoundFilesTest, MissingSoundPlaysTheDefaultAndNoSoundAtAllIsEmpty)
{
    EXPECT_TRUE(ResolveSoundFile(sounds::Asterisk, {first, second}).empty());

    Touch(second / "default.wav");
    EXPECT_EQ(ResolveSoundFile(sounds::Asterisk, {first, second}), second / "default.wav");
    // This path ends in a separator, so it has no file name to look for and gets the default too.
    EXPECT_EQ(ResolveSoundFile("c:\\Windows\\Media\\", {first, second}), second / "default.wav");
}

TEST(ShippedSoundsTest, EverySoundTheWindowPlaysIsShipped)
{
    const fs::path folder = MORVALE_SOURCE_SOUNDS_DIR;
    for (const std::string_view path :
         {sounds::WindowsStart, sounds::WindowsExit, sounds::Question, sounds::CriticalStop,
          sounds::Close, sounds::Minimize, sounds::Asterisk}) {
        // A sound that is not shipped would resolve to the default file or to an empty path, and
        // either differs from the expected one.
        EXPECT_EQ(ResolveSoundFile(path, {folder}), folder / std::string(SoundFileName(path)))
            << path;
    }
    // The default needs its own check, since the loop above does not ask for it.
    EXPECT_TRUE(fs::is_regular_file(folder / std::string(DefaultSoundName)));
}

} // namespace
} // namespace morvale
