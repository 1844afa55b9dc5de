// What the window tests share: a host that keeps errors instead of showing them in a modal box,
// the main window with its world and form, widgets found and used by their object names (or a
// button by its caption), and the check that a run in the window repeated a stored run. GUI
// thread only.
#pragma once

#include "drive/Drivers.hpp"
#include "engine/StateHash.hpp"
#include "form/Form.hpp"
#include "landscapes/Seasons.hpp"
#include "picture/PictureFile.hpp"
#include "records/RunRecord.hpp"
#include "sound/SoundPlayer.hpp"
#include "store/StoreReader.hpp"
#include "window/MainWindow.hpp"
#include "window/QtHost.hpp"
#include "world/World.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvale::test {

class QuietHost final : public QtHost {
public:
    using QtHost::QtHost;
    void ShowError(const std::string& message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

// The main window on a world of its own, muted, its errors kept in host.errors.
struct QuietMainWindow {
    QuietMainWindow() { host.Attach(window); }

    MuteSoundPlayer sound;
    std::unique_ptr<World> world = MakeWorld();
    QuietHost host{sound};
    TForm1 form{*world, host};
    MainWindow window{form, host};
};

// The child of `parent` with this object name; a failure of the test when there is none.
template <typename Widget> Widget* Named(const QWidget& parent, const char* name)
{
    auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The push button below `parent` that reads `caption` (buttons without an object name); a
// failure of the test when there is none.
inline QPushButton* ButtonCaptioned(const QWidget& parent, const char* caption)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(caption)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

// Clears the settings every test may leave (what the lab remembers) before each test starts.
class ForgetSettings final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Morvale"),
                  QStringLiteral("lab"))
            .clear();
    }
};

// Replaces a field's text by typing, as a user does (each key reaches the field's handlers).
inline void TypeInto(const QWidget& parent, const char* field, const QString& text)
{
    auto* edit = Named<QLineEdit>(parent, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline void ClickOn(const QWidget& parent, const char* button)
{
    QTest::mouseClick(Named<QPushButton>(parent, button), Qt::LeftButton);
}

// The world a window's run left repeats this stored run: the same figures, and the state that
// the one fresh run every stored row comes from leaves for the same settings and seed.
inline void ExpectTheWorldRepeats(const World& world, const StoredRun& stored)
{
    const RunFigures ran = MeasureRun(world);
    const RunFigures& kept = stored.row.outcome;
    EXPECT_EQ(ran.beginFood, kept.beginFood);
    EXPECT_EQ(ran.presentFood, kept.presentFood);
    EXPECT_EQ(ran.efficiency, kept.efficiency);
    EXPECT_EQ(ran.iterations, kept.iterations);
    EXPECT_EQ(ran.meanSurvival, kept.meanSurvival);
    EXPECT_EQ(ran.stddevSurvival, kept.stddevSurvival);

    drive::RunRequest fresh;
    fresh.common.landscape = stored.landscape;
    fresh.common.move = stored.move;
    fresh.common.seed = kept.seed;
    fresh.population = stored.row.values.population;
    fresh.ration = stored.row.values.ration;
    fresh.common.patches = stored.row.values.patches;
    fresh.common.width = stored.row.values.width;
    // The one picture the run's landscape reads, as the experiment gave its fresh run.
    if (const auto season = SeasonOfLandscape(stored.row.values.landscape)) {
        fresh.common.seasonFiles[*season] = stored.row.values.pictures[*season];
    }
    std::string freshHash;
    drive::RunOnce(fresh, &LoadPictureFile, nullptr,
                   [&freshHash](const World& done) { freshHash = StateHashText(done); });
    EXPECT_EQ(StateHashText(world), freshHash);
}

} // namespace morvale::test
