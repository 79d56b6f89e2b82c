#include "views/uViewLook.h"

#include <QFontDatabase>
#include <QFontInfo>

#include "protocol/uTerminal.h"

QFont FixedViewFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    font.setPixelSize(17);
    if (QFontInfo(font).family() != font.family() || !QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(17);
    }
    return font;
}

uint32_t ViewStatusColor(bool active)
{
    if (!active)
        return StatusOffColor;
    return (Terminal && Terminal->Connected) ? StatusConnectedColor : StatusActiveColor;
}
