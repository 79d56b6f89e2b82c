#include "views/uViewLook.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <optional>

#include "interfaces/uConnection.h"

namespace {
constexpr int ViewFontPixels = 17;

// True when the font draws every character of a line in the same room, judged by the advance
// widths the user sees (narrow, wide, digit, sign and blank), not by the font's own flag, which
// some monospaced families do not set.
bool DrawsFixedWidth(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QString(10, QLatin1Char('W')));
    for (const char c : {'i', 'l', 'm', '0', '#', ' ', ';', '.'})
        if (metrics.horizontalAdvance(QString(10, QLatin1Char(c))) != width)
            return false;
    return width > 0;
}

// The family at the view's size, or nothing when the machine lacks it or it is not fixed-width.
std::optional<QFont> FixedFamily(const QString& family)
{
    QFont font(family);
    font.setPixelSize(ViewFontPixels);
    if (QFontInfo(font).family() != family || !DrawsFixedWidth(font))
        return std::nullopt;
    return font;
}
} // namespace

QFont FixedViewFont()
{
    // "Lucida Console" where it exists; else a monospaced family that the set-up script
    // installs (fonts-dejavu-core, fonts-liberation2); else the system's fixed-width font.
    for (const char* family : {"Lucida Console", "DejaVu Sans Mono", "Liberation Mono"})
        if (const std::optional<QFont> font = FixedFamily(QString::fromLatin1(family)))
            return *font;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(ViewFontPixels);
    return font;
}

uint32_t ViewStatusColor(bool active)
{
    if (!active)
        return StatusOffColor;
    return (Connection && Connection->Connected) ? StatusConnectedColor : StatusActiveColor;
}
