/*
 * Converts colours and fonts between the model's plain values and Qt's palettes and fonts.
 * ApplyFontValue also stores the unconverted colour number in a dynamic property, which
 * FontValueOf reads back, because the palette holds only the converted colour and could not tell
 * clDefault from black.
 */
#include "widgets/uWidgetLook.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {
const char* const FontColorProperty = "orventoFontColor";
}

QColor ColorToQColor(uint32_t color)
{
    if (color == clDefault)
        return QColor(0, 0, 0);
    // Red is the lowest byte: 0x0000FF gives QColor(255, 0, 0).
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

uint32_t QColorToColor(const QColor& color)
{
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8)
           | (static_cast<uint32_t>(color.blue()) << 16);
}

void SetBackground(QWidget* widget, uint32_t color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    widget->setPalette(palette);
    // Without this a plain child widget does not paint its Window colour.
    widget->setAutoFillBackground(true);
}

uint32_t BackgroundOf(const QWidget* widget)
{
    return QColorToColor(widget->palette().color(QPalette::Window));
}

TFontValue FontValueOf(const QWidget* widget)
{
    const QFont font = widget->font();
    TFontValue value;
    value.Name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels; the value then carries 0, which ApplyFontValue
    // replaces with the application's size.
    value.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    const QVariant color = widget->property(FontColorProperty);
    // A widget that never went through ApplyFontValue has no such property and reports clDefault.
    value.Color = color.isValid() ? color.toUInt() : clDefault;
    value.Bold = font.bold();
    value.Italic = font.italic();
    value.StrikeOut = font.strikeOut();
    value.Underline = font.underline();
    return value;
}

void ApplyFontValue(QWidget* widget, const TFontValue& value)
{
    QFont font = widget->font();
    if (value.Name == "default" || value.Name.empty())
        font.setFamily(QApplication::font().family());
    else
        font.setFamily(QString::fromStdString(value.Name));
    font.setPointSize(value.Size > 0 ? value.Size : QApplication::font().pointSize());
    font.setBold(value.Bold);
    font.setItalic(value.Italic);
    font.setStrikeOut(value.StrikeOut);
    font.setUnderline(value.Underline);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(value.Color));
    widget->setPalette(palette);
    widget->setProperty(FontColorProperty, QVariant::fromValue(value.Color));
}
