#include "window/QtHost.hpp"

#include "picture/PictureFile.hpp"
#include "window/MainWindow.hpp"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
#include <thread>

namespace morvale {

namespace {

// Short enough that a paused run still notices a flag set by code at once; long enough that
// waiting costs nothing.
constexpr int PausedWakeMilliseconds = 10;

QString PictureFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return QStringLiteral("Pictures (%1);;Bitmaps (*.bmp);;All files (*)")
        .arg(patterns.join(QLatin1Char(' ')));
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

std::string ToLocalPath(const QString& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

} // namespace

QtHost::QtHost(SoundPlayer& sound) : sound_(sound)
{
    pausedWake_.setSingleShot(true);
    pausedWake_.setInterval(PausedWakeMilliseconds);
}

void QtHost::PumpEvents()
{
    if (window_ == nullptr) {
        QCoreApplication::processEvents();
        return;
    }
    window_->MirrorForm();
    window_->ShowCanvasSoon();
    const bool paused = window_->Form().GetWorld().Paused != 0;
    // Asking the display server for events costs a system call or two; a run pumps once per
    // iteration, many thousand times a second. Nobody clicks twice within a millisecond, so
    // ask at most once per millisecond and return at once in between.
    const auto now = std::chrono::steady_clock::now();
    if (!paused && now - lastPoll_ < PollInterval) {
        return;
    }
    lastPoll_ = now;
    // A paused run pumps in a tight loop until Resume or Step; waiting here for the next
    // event keeps it from burning a core and answers the user just as fast.
    if (paused) {
        pausedWake_.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    QCoreApplication::processEvents();
}

std::int32_t QtHost::PumpQuietly(std::int32_t most)
{
    // Until the next look at the display is due, a pump whose form the window shows as it is
    // does nothing: those pumps are counted at once. A paused run waits in every pump.
    if (window_ == nullptr || most <= 0 || window_->Form().GetWorld().Paused != 0 ||
        !window_->MirrorsTheForm() ||
        std::chrono::steady_clock::now() - lastPoll_ >= PollInterval) {
        return 0;
    }
    return most;
}

void QtHost::RepaintNow()
{
    if (window_ == nullptr) {
        return;
    }
    window_->MirrorForm();
    window_->ShowCanvasNow();
    // Carries out the repaints the mirroring asked for, without delivering any user input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void QtHost::SetCursor(Cursor cursor)
{
    if (cursor == Cursor::Default) {
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
        return;
    }
    const QCursor shape(cursor == Cursor::HourGlass ? Qt::WaitCursor : Qt::CrossCursor);
    if (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
    }
}

// Pixels drawn before a pause must be on the screen during it (the blinking of Find Agents
// depends on it), but no user event may run.
void QtHost::Sleep(std::int32_t milliseconds)
{
    if (milliseconds <= 0) {
        return;
    }
    // What was drawn before the pause should be on the screen during it (the blinking agents).
    if (window_ != nullptr) {
        window_->ShowCanvasNow();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void QtHost::PlaySound(std::string_view path)
{
    sound_.Play(path);
}

std::optional<std::string> QtHost::ChoosePicture(Season season)
{
    QString& last = lastPictures_[static_cast<std::size_t>(season)];
    const QString fileName =
        QFileDialog::getOpenFileName(window_, QString(), last, PictureFilter());
    if (fileName.isEmpty()) {
        return std::nullopt;
    }
    last = fileName;
    return ToLocalPath(fileName);
}

std::optional<std::string> QtHost::ChooseSaveFile(SaveTarget target)
{
    const bool resource = target == SaveTarget::ResourceGrid;
    QString& last = lastSaveFiles_[resource ? 0 : 1];
    QFileDialog dialog(window_, resource ? QStringLiteral("Save Resource Grid")
                                         : QStringLiteral("Save Stats Grid"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    // Saving over an existing file replaces it without a question, as it always has.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(last.isEmpty() ? DocumentsFolder() : QFileInfo(last).absolutePath());
    if (!last.isEmpty()) {
        dialog.selectFile(last);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    QString fileName = dialog.selectedFiles().constFirst();
    // Some platform dialogs ignore the default suffix.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QStringLiteral(".dat");
    }
    last = fileName;
    return ToLocalPath(fileName);
}

Picture QtHost::LoadPicture(const std::string& path)
{
    return LoadPictureFile(path);
}

void QtHost::ShowError(const std::string& message)
{
    QMessageBox::critical(window_, QStringLiteral("Morvale"), QString::fromStdString(message));
}

} // namespace morvale
