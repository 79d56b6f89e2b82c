#include "views/uViewLook.h"

#include <QFontDatabase>
#include <QFontInfo>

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
