/*
 * Turns a plot's paint callback into SVG, PDF or PNG bytes, and holds the pens, font, title, frame
 * and legend drawing that plots can share. SavePlot picks the format from the path and runs the
 * same callback on a vector device or an image, over a white page in each case. The bytes are
 * built whole in memory, so a failure to draw or encode throws before WriteFileAtomically is
 * reached. Text needs a QGuiApplication, so one must be running, borrowed or created by
 * GuiSession, while anything here paints.
 */
#include "plot/PlotPainting.hpp"

#include "export/AtomicFile.hpp"
#include "export/PlotFormat.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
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

// Borrows a running QGuiApplication or creates one. owned_ stays empty when borrowing, and the
// destructor goes by that.
GuiSession::GuiSession(const std::string& path)
{
    QCoreApplication* running = QCoreApplication::instance();
    if (running != nullptr) {
        if (qobject_cast<QGuiApplication*>(running) == nullptr) {
            throw FileWriteError(path, "drawing text needs a QGuiApplication, and a "
                                       "QCoreApplication is already running");
        }
        return;
    }
    // The application reads this variable when it is constructed, so it is set first. A platform
    // the user has already chosen is kept; offscreen needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static
    // rather than locals of this constructor.
    static int argc = 1;
    static char name[] = "morvale-plot";
    static char* argv[] = {name, nullptr};
    // Installed before the application is constructed, so that its start-up messages already pass
    // through the filter.
    previousHandler_ = qInstallMessageHandler(&DropNotes);
    owned_ = std::make_unique<QGuiApplication>(argc, argv);
}

GuiSession::~GuiSession()
{
    if (owned_) {
        // The application goes first, so its shutdown messages are still filtered; only then does
        // the earlier handler return. A borrowed application never had its handler replaced.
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
    // Sized in pixels, not points, so the text does not change with the paint device's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void DrawTitle(QPainter& painter, const std::string& title, int width)
{
    // A narrow plot sets its title smaller, then on two lines, before it cuts it short.
    const QString text = QString::fromStdString(title);
    const QRect line(10, 14, width - 20, 32);
    int pixels = TitleFontPixels;
    painter.setFont(PlotFont(pixels, true));
    while (pixels > TickFontPixels &&
           painter.fontMetrics().horizontalAdvance(text) > line.width()) {
        painter.setFont(PlotFont(--pixels, true));
    }
    painter.setPen(TextColour);
    if (painter.fontMetrics().horizontalAdvance(text) <= line.width()) {
        painter.drawText(line, Qt::AlignCenter, text);
        return;
    }
    painter.drawText(QRect(10, 6, width - 20, 2 * painter.fontMetrics().height() + 2),
                     Qt::AlignCenter | Qt::TextWordWrap, text);
}

void DrawFrameAround(QPainter& painter, const QRect& inside)
{
    painter.setPen(FrameColour);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size. With
    // `inside` covering columns 50 to 149, the frame lands on columns 49 and 150, just clear of
    // the plotted area.
    painter.drawRect(inside.adjusted(-1, -1, 0, 0));
}

void SavePng(const QImage& image, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw FileWriteError(path, "the PNG could not be encoded");
    }
    WriteFileAtomically(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

namespace {

void WriteBytes(const QByteArray& bytes, const std::string& path)
{
    WriteFileAtomically(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray SvgOf(const PlotPainter& paint, QSize size, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    if (!painter.begin(&svg)) {
        throw FileWriteError(path, "the SVG could not be drawn");
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paint(painter, size);
    // Ending the painter completes the SVG document in the buffer; the bytes are not whole before
    // this.
    painter.end();
    return bytes;
}

QByteArray PdfOf(const PlotPainter& paint, QSize size, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // A point per pixel: the page is the plot's size, its lines and text stay sharp at any zoom.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    // Without margins the painter's origin is the page's corner, so the callback's coordinates
    // match those of the other formats.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setCreator(QStringLiteral("Morvale"));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        throw FileWriteError(path, "the PDF could not be drawn");
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paint(painter, size);
    // Ending the painter finishes the PDF, so this has to come before the bytes are returned.
    painter.end();
    return bytes;
}

} // namespace

void SavePlot(const PlotPainter& paint, QSize size, const std::string& path)
{
    switch (RequirePlotFormat(path)) {
    case PlotFormat::Svg:
        WriteBytes(SvgOf(paint, size, path), path);
        return;
    case PlotFormat::Pdf:
        WriteBytes(PdfOf(paint, size, path), path);
        return;
    case PlotFormat::Png:
        break;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        paint(painter, size);
    }
    SavePng(image, path);
}

QPen LinePen(std::size_t index, qreal width)
{
    static constexpr std::array<Qt::PenStyle, 4> Dashes{Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                        Qt::DashDotLine};
    // Steps through the dashes out of step with the hues: lines i and i + 10 share a hue, never
    // a dash, up to 40 lines.
    const std::size_t dash = (index + index / LineColours.size()) % Dashes.size();
    QPen pen(ToQColor(LineColours[index % LineColours.size()]), width, Dashes[dash]);
    // Qt's default square cap would lengthen each dash at both ends and narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Returns the y just below the last row drawn, or the area's top if none fits. With 100 pixels of
// height five rows fit: five labels all show, while eight give four labels and "and 4 more".
int DrawLineLegend(QPainter& painter, const std::vector<std::string>& labels, const QRect& area,
                   int bottom)
{
    painter.setFont(PlotFont(TickFontPixels));
    constexpr int Row = 20;
    // Clamped at zero because a negative height would become a huge unsigned count.
    const auto fitting = static_cast<std::size_t>(std::max(0, (bottom - area.top()) / Row));
    // The last row says how many more there are, when not all fit.
    const std::size_t shown =
        labels.size() <= fitting ? labels.size() : (fitting == 0 ? 0 : fitting - 1);
    int top = area.top();
    for (std::size_t i = 0; i < shown; ++i) {
        // Row i shows the pen of index i, so the labels must be in the order in which the lines
        // took their pens.
        painter.setPen(LinePen(i, 3));
        painter.drawLine(area.left(), top + Row / 2 - 1, area.left() + 28, top + Row / 2 - 1);
        painter.setPen(TextColour);
        const QRect text(area.left() + 34, top, area.width() - 34, Row - 2);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(QString::fromStdString(labels[i]),
                                                          Qt::ElideRight, text.width()));
        top += Row;
    }
    if (shown < labels.size() && fitting > 0) {
        painter.setPen(TextColour);
        painter.drawText(
            QRect(area.left(), top, area.width(), Row - 2), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("and %1 more (hover a point for its line)").arg(labels.size() - shown));
        top += Row;
    }
    return top;
}

} // namespace morvale::painting
