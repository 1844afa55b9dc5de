// The real window's behaviour over time and through its dialogs, on Qt's offscreen platform:
// the start-up sound, a paused displayed run that neither hangs nor spins, and the two save
// dialogs (title, suffix, no overwrite question, the last name offered again).
#include "form/Form.hpp"
#include "sound/SoundFiles.hpp"
#include "sound/SoundPlayer.hpp"
#include "support/TemporaryFolder.hpp"
#include "window/MainWindow.hpp"
#include "window/QtHost.hpp"
#include "world/World.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace morvale {
namespace {

class RecordingSoundPlayer final : public SoundPlayer {
public:
    void Play(std::string_view path) override { played.emplace_back(path); }
    std::vector<std::string> played;
};

// CPU time this process has used, user and system, in seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class QtWindowBehaviourTest : public ::testing::Test {
protected:
    QtWindowBehaviourTest()
    {
        host.Attach(window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
    }

    QPushButton* Button(const char* name)
    {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    // Runs `action` once the event loop is reached `milliseconds` from now, also from inside
    // a running loop's pumps or a modal dialog.
    void After(int milliseconds, std::function<void()> action)
    {
        QTimer::singleShot(milliseconds, &window, std::move(action));
    }

    RecordingSoundPlayer sound;
    std::unique_ptr<World> world = MakeWorld();
    QtHost host{sound};
    TForm1 form{*world, host};
    MainWindow window{form, host};
};

TEST_F(QtWindowBehaviourTest, ShowingTheWindowPlaysTheStartSoundOnce)
{
    ASSERT_EQ(sound.played.size(), 1U);
    EXPECT_EQ(sound.played.front(), sounds::WindowsStart);

    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(sound.played.size(), 1U);
}

// Pumps are counted at once only where a pump would do nothing: never while the form has a
// change the widgets do not show yet, nor while a run is paused (it waits in every pump). Each
// check follows a pump at once, so that the next look at the display is not due yet.
TEST_F(QtWindowBehaviourTest, QuietPumpsNeverPassOverAnUnshownChangeOrAPause)
{
    host.PumpEvents();
    form.SetEditText(EditId::Runs, "5");
    EXPECT_EQ(form.PumpQuietly(100), 0);
    host.PumpEvents();
    world->Paused = 1;
    EXPECT_EQ(form.PumpQuietly(100), 0);
    world->Paused = 0;
    EXPECT_EQ(form.PumpQuietly(0), 0);
}

// A displayed run paused for a second: the iteration count stands still, the process uses
// little CPU (a pause that polled without waiting would use the whole second), and Resume lets
// the run go on until Stop.
TEST_F(QtWindowBehaviourTest, PausedRunNeitherSpinsNorHangsAndResumeContinuesIt)
{
    world->ResourceChoice = 2; // Uniform: with ration 0 nobody ever starves
    world->Ration = 0;
    std::int32_t atPause = -1;
    std::int32_t afterPause = -1;
    std::int32_t atResume = -1;
    std::int32_t atStop = -1;
    double cpuAtPause = 0;
    double cpuAfterPause = 0;
    After(300, [&] { QTest::mouseClick(Button("ButtonPause"), Qt::LeftButton); });
    After(500, [&] {
        atPause = world->Iterations;
        cpuAtPause = ProcessCpuSeconds();
    });
    After(1700, [&] {
        cpuAfterPause = ProcessCpuSeconds();
        afterPause = world->Iterations;
        atResume = world->Iterations;
        QTest::mouseClick(Button("ButtonResume"), Qt::LeftButton);
    });
    // Stop only once the resumed run has gone on, however slowly the machine runs it.
    std::function<void()> stopOnceResumed = [&] {
        if (world->Iterations > atResume) {
            atStop = world->Iterations;
            QTest::mouseClick(Button("ButtonStop"), Qt::LeftButton);
        } else {
            After(20, stopOnceResumed);
        }
    };
    After(2200, stopOnceResumed);
    QTest::mouseClick(Button("ButtonStart"), Qt::LeftButton);

    ASSERT_GT(atPause, 0) << "the run did not reach the pause";
    EXPECT_EQ(afterPause, atPause);
    // 1.2 s of pause; a spinning pump would use about all of it.
    EXPECT_LT(cpuAfterPause - cpuAtPause, 0.3);
    EXPECT_GT(atStop, atResume);
    EXPECT_GE(world->Iterations, atStop);
}

struct DialogSeen {
    QString title;
    QString suffix;
    bool confirmsOverwrite = true;
    QString offered;
    bool questionAsked = false;
};

class SaveDialogTest : public QtWindowBehaviourTest {
protected:
    // Clicks the save button; in the dialog that opens, records what it offers, types `name`
    // and accepts. Any question box that follows is recorded and answered.
    DialogSeen SaveAs(const char* button, const QString& name)
    {
        DialogSeen seen;
        WhenVisible<QFileDialog>(0, [&seen, name, this](QFileDialog* dialog) {
            seen.title = dialog->windowTitle();
            seen.suffix = dialog->defaultSuffix();
            seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.offered =
                dialog->selectedFiles().isEmpty() ? QString() : dialog->selectedFiles().first();
            // As a user does: type the name into the dialog's name field.
            auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nameField, nullptr);
            nameField->setText(name);
            WhenVisible<QMessageBox>(0, [&seen](QMessageBox* box) {
                seen.questionAsked = true;
                box->accept();
            });
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
        });
        QTest::mouseClick(Button(button), Qt::LeftButton);
        QTest::qWait(100);
        return seen;
    }

    // Polls for a modal widget of the given kind for a minute at most, so that only a dialog
    // that never opens fails the test, however loaded the machine; any modal left open is
    // closed so nothing hangs.
    template <typename Widget> void WhenVisible(int attempt, std::function<void(Widget*)> action)
    {
        After(50, [this, attempt, action = std::move(action)] {
            if (auto* found = qobject_cast<Widget*>(QApplication::activeModalWidget())) {
                action(found);
                return;
            }
            if (attempt < 1200) {
                WhenVisible<Widget>(attempt + 1, action);
            } else if (std::is_same_v<Widget, QFileDialog>) {
                ADD_FAILURE() << "no save dialog opened";
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->close();
                }
            }
        });
    }

    TemporaryFolder folder;
};

TEST_F(SaveDialogTest, TitlesSuffixNoOverwriteQuestionAndTheLastNameOfferedAgain)
{
    const QString resourceName = QString::fromStdString(folder.File("food"));
    const DialogSeen first = SaveAs("ButtonSaveResourceGrid", resourceName);
    EXPECT_EQ(first.title, QStringLiteral("Save Resource Grid"));
    EXPECT_EQ(first.suffix, QStringLiteral("dat"));
    EXPECT_FALSE(first.confirmsOverwrite);
    const std::string saved = folder.File("food.dat");
    ASSERT_TRUE(std::filesystem::exists(saved)) << "a name without extension gets .dat";

    WriteBytes(saved, "old contents");
    const DialogSeen again = SaveAs("ButtonSaveResourceGrid", resourceName + ".dat");
    EXPECT_EQ(again.offered, QString::fromStdString(saved));
    EXPECT_FALSE(again.questionAsked);
    EXPECT_NE(ReadBytes(saved), "old contents");

    // The statistics dialog has its own title and remembers its own last name.
    const DialogSeen stats =
        SaveAs("ButtonSaveStatsGrid", QString::fromStdString(folder.File("histogram")));
    EXPECT_EQ(stats.title, QStringLiteral("Save Stats Grid"));
    EXPECT_EQ(stats.suffix, QStringLiteral("dat"));
    EXPECT_NE(stats.offered, QString::fromStdString(saved));
    EXPECT_TRUE(std::filesystem::exists(folder.File("histogram.dat")));
}

} // namespace
} // namespace morvale
