#include "views/uViewLook.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

QColor ToQColor(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

uint32_t FromQColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

void SetBackground(QWidget* widget, uint32_t bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(bgr));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

uint32_t BackgroundOf(const QWidget* widget)
{
    return FromQColor(widget->palette().color(QPalette::Window));
}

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
