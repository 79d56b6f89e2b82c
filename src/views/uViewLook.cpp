#include "views/uViewLook.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

void SetBackground(QWidget* widget, uint32_t bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(bgr));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

uint32_t BackgroundOf(const QWidget* widget)
{
    return QColorToColor(widget->palette().color(QPalette::Window));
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
