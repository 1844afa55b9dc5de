// The window program: checks that there is a display, then wires the world, the sound, the
// host, the form and the window together and runs Qt's event loop until the window closes.
#include "drive/Checks.hpp"
#include "form/Form.hpp"
#include "sound/SoundPlayer.hpp"
#include "sound/WaveSoundPlayer.hpp"
#include "window/MainWindow.hpp"
#include "window/QtHost.hpp"
#include "world/Errors.hpp"
#include "world/Version.hpp"
#include "world/World.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// A variable that is set but empty counts as not set.
bool HasEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt would abort with a long message about platform plugins; one plain line helps more.
bool HasDisplay(int argc, char** argv)
{
    // Reads the raw arguments because this runs before QApplication exists. The platform's name is
    // not checked here; Qt judges it when the application is built.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-platform") {
            return true;
        }
    }
    // QT_QPA_PLATFORM counts too, since it can choose a platform such as offscreen that needs no
    // display server.
    return HasEnvironment("DISPLAY") || HasEnvironment("WAYLAND_DISPLAY") ||
           HasEnvironment("QT_QPA_PLATFORM");
}

// The variable mutes only when it is exactly 1, so 0 or true leave the sound on;
// MORVALE_REPORT_SOUNDS, by contrast, works with any non-empty value.
bool MuteRequested(const QStringList& arguments)
{
    const char* mute = std::getenv("MORVALE_MUTE");
    return arguments.contains(QStringLiteral("--mute")) ||
           (mute != nullptr && std::string_view(mute) == "1");
}

// Beside the program in the build tree, ../share/morvale/sounds once installed under any
// prefix, and last the source tree's folder for a build tree whose copy is missing.
std::vector<std::filesystem::path> SoundFolders()
{
    // applicationDirPath needs the application object, so this must not be called before main has
    // built it.
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    // For a program in /usr/bin the first two are /usr/bin/sounds and /usr/share/morvale/sounds.
    // The normalising works on the text of the path alone and does not look at the disk.
    return {programFolder / "sounds",
            (programFolder / ".." / "share" / "morvale" / "sounds").lexically_normal(),
            std::filesystem::path(MORVALE_SOURCE_SOUNDS_DIR)};
}

std::unique_ptr<morvale::SoundPlayer> MakeSoundPlayer(const QStringList& arguments)
{
    // Returns before any folder is looked at, so a muted program prints no sound report even when
    // one is asked for.
    if (MuteRequested(arguments)) {
        return std::make_unique<morvale::MuteSoundPlayer>();
    }
    auto player = std::make_unique<morvale::WaveSoundPlayer>(SoundFolders());
    if (HasEnvironment("MORVALE_REPORT_SOUNDS")) {
        std::cerr << "morvale: " << player->Describe() << std::endl;
    }
    return player;
}

// Help goes to stdout (help2man reads it from there); a bad option is one line on stderr, as
// morvale-cli reports its errors.
int Usage(const QString& unknown)
{
    // An empty string means that help was asked for. The result is main's exit status: 2 for a bad
    // option, 0 for help.
    if (!unknown.isEmpty()) {
        std::cerr << "morvale: unknown or incomplete option '" << unknown.toStdString()
                  << "' (see morvale --help)\n";
        return 2;
    }
    std::cout
        << "Morvale: a small foraging society on a landscape of food, in a window.\n"
           "Usage: morvale [--mute] [--seed S] [--series] [--lab] [--record FILE]\n"
           "\n"
           "Options:\n"
           "  --mute      play no sounds\n"
           "  --seed S    every clock-seeded draw reads S seconds (a sweep's run k: S + k - 1)\n"
           "  --series    open the Series view (living agents and food by day) beside the\n"
           "              window; the Series button and F2 open it too\n"
           "  --lab       open the experiment lab (plan, run, pause and resume experiments);\n"
           "              the Lab button and F3 open it too\n"
           "  --record FILE  record what the window shows into FILE (.mp4, .webm, .gif, or a\n"
           "              folder ending in '/'), 25 frames a second, until Ctrl+Shift+R or the\n"
           "              window closes; Ctrl+Shift+R also starts a recording\n"
           "  --version   print the program's version and the git commit it was built from\n"
           "  --help      print this help\n"
           "\n"
           "Environment:\n"
           "  MORVALE_MUTE=1           play no sounds, as --mute\n"
           "  MORVALE_REPORT_SOUNDS=1  print the sounds folder in use on stderr at start\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // This pass comes before the display check and QApplication, so help and version work on a
    // machine without a display. It looks at every position, so --help wins even after an unknown
    // option.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            return Usage({});
        }
        if (std::string_view(argv[i]) == "--version") {
            std::cout << "morvale " << morvale::ProgramVersion() << '\n'
                      << morvale::LicenceNotice() << '\n';
            return 0;
        }
    }
    if (!HasDisplay(argc, argv)) {
        std::cerr << "morvale: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under "
                     "Xvfb with 'xvfb-run -a ./morvale', or use morvale-cli for runs without a "
                     "window\n";
        return 1;
    }
    // From here on Qt is up: the option loop reads Qt's argument list, and the sound folders and
    // the error dialog depend on this object.
    QApplication application(argc, argv);
    // QApplication has taken its own options out already.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Declared outside the try block because the world is given a pointer to it, so it must
    // outlive the world.
    std::optional<morvale::FixedClock> seedClock;
    bool openSeries = false;
    bool openLab = false;
    QString record;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            return Usage({});
        }
        if (argument == QStringLiteral("--seed")) {
            bool valid = false;
            // A missing value and one that is no whole number, such as 12x, both leave valid false
            // and end in the usage error.
            const qlonglong seed =
                i + 1 < arguments.size() ? arguments[i + 1].toLongLong(&valid) : 0;
            if (!valid) {
                return Usage(argument);
            }
            // emplace replaces an earlier clock, so the last of several --seed options counts.
            seedClock.emplace(seed);
            // Steps over the value, which would otherwise be read as an unknown option.
            ++i;
        } else if (argument == QStringLiteral("--series")) {
            openSeries = true;
        } else if (argument == QStringLiteral("--lab")) {
            openLab = true;
        } else if (argument == QStringLiteral("--record")) {
            if (i + 1 >= arguments.size()) {
                return Usage(argument);
            }
            // The increment takes the next argument as the file, so it is not read as an option in
            // this loop.
            record = arguments[++i];
        } else if (argument != QStringLiteral("--mute")) {
            // --mute passes through without effect here, as MakeSoundPlayer looks for it in the
            // same list. Anything else ends the program before the world is built.
            return Usage(argument);
        }
    }
    // Closing the last window is what makes exec below return.
    application.setQuitOnLastWindowClosed(true);

    try {
        // Sound, world, host, form and window are built in this order because the later ones are
        // given references to earlier ones; leaving the block destroys them in reverse.
        const std::unique_ptr<morvale::SoundPlayer> sound = MakeSoundPlayer(arguments);
        const std::unique_ptr<morvale::World> world = morvale::MakeWorld();
        // Without --seed the world keeps the clock that MakeWorld gave it.
        if (seedClock) {
            world->SeedClock = &*seedClock;
        }
        morvale::QtHost host(*sound);
        morvale::TForm1 form(*world, host);
        // Multiple Runs computes its next runs on the other cores: what the user sees and can
        // do stays that of one run after another (runs/MultipleRuns), only sooner.
        form.SetSweepWorkers(morvale::drive::Workers(std::nullopt));
        morvale::MainWindow window(form, host);
        // The form needs the host and the window needs the form, so the host is built without a
        // window and gets it here, before anything is shown.
        host.Attach(window);
        if (!record.isEmpty()) {
            try {
                // Started before the window is shown and the event loop runs, so a recording that
                // cannot start ends the program with a line on stderr and status 2, not with the
                // dialog below. Exceptions of other types still go to the outer handler.
                window.StartRecording(record.toStdString());
            } catch (const morvale::MorvaleError& error) {
                std::cerr << "morvale: " << error.what() << '\n';
                return 2;
            }
        }
        window.show();
        if (openSeries) {
            window.OpenSeriesView();
        }
        if (openLab) {
            window.OpenLabWindow();
        }
        QApplication::exec();
    } catch (const std::exception& error) {
        // By now the window, form and world are destroyed, but the application lives outside the
        // try block, so a dialog can still be shown, without a parent.
        QMessageBox::critical(nullptr, QStringLiteral("Morvale"), QString::fromUtf8(error.what()));
    }
    return 0;
}
