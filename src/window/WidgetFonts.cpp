#include "window/WidgetFonts.hpp"

#include <QFontMetrics>
#include <QStringList>

#include <cmath>

namespace morvale {

namespace {

// The layout was drawn on a 96 dpi screen; pixel sizes keep every caption in its box whatever
// DPI the display reports.
constexpr double LayoutDotsPerInch = 96.0;
constexpr int SmallestPixelSize = 9;
constexpr int NarrowestStretch = 80;
constexpr int StretchStep = 5;

// The first installed family wins. The look-alikes come first; DejaVu Sans is on every
// Debian desktop and is the widest, so it is last.
QStringList FamiliesFor(std::string_view family)
{
    if (family == "Comic Sans MS") {
        return {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                QStringLiteral("Comic Relief"), QStringLiteral("DejaVu Sans")};
    }
    if (family == "MS Sans Serif") {
        return {QStringLiteral("MS Sans Serif"),
                QStringLiteral("Liberation Sans"),
                QStringLiteral("Arimo"),
                QStringLiteral("Nimbus Sans"),
                QStringLiteral("DejaVu Sans Condensed"),
                QStringLiteral("DejaVu Sans")};
    }
    return {QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()))};
}

int Width(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

QFont LayoutFont(const FontSpec& layoutFont)
{
    QFont font;
    font.setFamilies(FamiliesFor(layoutFont.family));
    font.setPixelSize(
        static_cast<int>(std::lround(layoutFont.pointSize * LayoutDotsPerInch / 72.0)));
    return font;
}

QFont FittedFont(const FontSpec& layoutFont, const QString& text, int width)
{
    QFont font = LayoutFont(layoutFont);
    if (text.isEmpty()) {
        return font;
    }
    while (Width(font, text) > width && font.pixelSize() > SmallestPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    for (int stretch = 100 - StretchStep; Width(font, text) > width && stretch >= NarrowestStretch;
         stretch -= StretchStep) {
        font.setStretch(stretch);
    }
    return font;
}

} // namespace morvale
