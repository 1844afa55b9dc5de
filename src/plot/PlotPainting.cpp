/*
 * Supplies what the plots share, from the application that text drawing needs to the final save. A
 * session must exist before text is drawn and outlive the drawing. It borrows a running
 * QGuiApplication, or owns one together with a temporary message handler.
 */
#include "plot/PlotPainting.hpp"

#include "export/AtomicFile.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace morvale::painting {

namespace {

// The platform's start-up notes (a missing XDG_RUNTIME_DIR for root, say) are noise to someone
// who asked for a picture; real failures still end in FileWriteError.
void DropNotes(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(qPrintable(message + '\n'), stderr);
    }
}

} // namespace

GuiSession::GuiSession(const std::string& path)
{
    QCoreApplication* running = QCoreApplication::instance();
    if (running != nullptr) {
        if (qobject_cast<QGuiApplication*>(running) == nullptr) {
            throw FileWriteError(path, "drawing text needs a QGuiApplication, and a "
                                       "QCoreApplication is already running");
        }
        // owned_ stays empty here, which tells the destructor to leave the caller's application
        // and message handler alone.
        return;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    // QGuiApplication goes on referring to these, so they must live as long as it does; static
    // storage ensures that.
    static int argc = 1;
    static char name[] = "morvale-plot";
    static char* argv[] = {name, nullptr};
    // Installed before the application is built, since its start-up is what prints the notes.
    previousHandler_ = qInstallMessageHandler(&DropNotes);
    owned_ = std::make_unique<QGuiApplication>(argc, argv);
}

GuiSession::~GuiSession()
{
    if (owned_) {
        owned_.reset();
        qInstallMessageHandler(previousHandler_);
    }
}

QColor ToQColor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

QFont PlotFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, so that text size does not follow the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void DrawTitle(QPainter& painter, const std::string& title, int width)
{
    painter.setFont(PlotFont(TitleFontPixels, true));
    painter.setPen(TextColour);
    const QRect area(10, 14, width - 20, 32);
    const QString text = painter.fontMetrics().elidedText(QString::fromStdString(title),
                                                          Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, text);
}

void DrawFrameAround(QPainter& painter, const QRect& inside)
{
    painter.setPen(FrameColour);
    painter.setBrush(Qt::NoBrush);
    // drawRect's outline already runs one pixel beyond the right and bottom, so only the left and
    // top move out.
    painter.drawRect(inside.adjusted(-1, -1, 0, 0));
}

void SavePng(const QImage& image, const std::string& path)
{
    // Encoding in memory first means a failed encoding never touches the target.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw FileWriteError(path, "the PNG could not be encoded");
    }
    WriteFileAtomically(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace morvale::painting
