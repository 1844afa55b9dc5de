// A manual check, not a test: runs a plan in the experiment lab on a real (or virtual) display
// and reports how long the plan took and the longest gap between two ticks of a 10 ms timer on
// the window's event loop, the time the window could not have answered the user.
//   xvfb-run -a morvale_lab_check PLAN.toml [WORKERS]
// The plan's store (beside it) must not exist yet, so that every run is computed.
#include "drive/StoredPlan.hpp"
#include "window/LabWindow.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: morvale_lab_check PLAN.toml [WORKERS]\n");
        return 2;
    }
    const std::string plan = argv[1];
    if (std::filesystem::exists(morvale::drive::DefaultStorePath(plan))) {
        std::fprintf(stderr, "morvale_lab_check: %s exists; give a plan without a store\n",
                     morvale::drive::DefaultStorePath(plan).c_str());
        return 2;
    }
    morvale::LabWindow lab;
    lab.SetTeller([](const QString& text) {
        std::fprintf(stderr, "lab: %s\n", text.toLocal8Bit().constData());
        QCoreApplication::exit(1);
    });
    lab.show();
    lab.OpenPlan(plan);
    if (argc > 2) {
        lab.findChild<QSpinBox*>(QStringLiteral("LabWorkers"))->setValue(std::stoi(argv[2]));
    }

    QElapsedTimer sinceTick;
    QElapsedTimer wall;
    std::vector<qint64> gaps;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        gaps.push_back(sinceTick.nsecsElapsed());
        sinceTick.restart();
        if (lab.CurrentState() == morvale::LabWindow::State::Editing &&
            lab.RunsStored() == lab.RunsInPlan() && lab.RunsInPlan() > 0) {
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(0, [&] {
        wall.start();
        sinceTick.start();
        ticks.start();
        lab.Start();
    });
    const int code = QApplication::exec();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::sort(gaps.begin(), gaps.end());
    const auto at = [&gaps](double share) {
        return gaps.empty() ? 0.0
                            : static_cast<double>(gaps[static_cast<std::size_t>(
                                  share * static_cast<double>(gaps.size() - 1))]) /
                                  1e6;
    };
    std::printf("runs %lld in %.2f s; timer ticks %zu; gap ms: median %.1f, 99th %.1f, "
                "longest %.1f\n",
                static_cast<long long>(lab.RunsStored()), seconds, gaps.size(), at(0.5), at(0.99),
                at(1.0));
    return code;
}
