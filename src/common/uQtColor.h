#pragma once
// The one conversion between the program's 0x00BBGGRR colour values and QColor, used wherever
// a colour of the model reaches a widget. Header-only, so the core stays free of Qt Gui.
#include <QColor>
#include <cstdint>

inline QColor ToQColor(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}
