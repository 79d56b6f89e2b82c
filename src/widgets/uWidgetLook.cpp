#include "instruments/uColors.h"

#include "common/uFontValue.h"

QColor ColorToQColor(uint32_t color)
{
    if (color == clDefault)
        return QColor(0, 0, 0);
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

uint32_t QColorToColor(const QColor& color)
{
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8)
           | (static_cast<uint32_t>(color.blue()) << 16);
}
