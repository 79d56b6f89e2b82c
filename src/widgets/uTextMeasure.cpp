/*
 * Both measuring functions build their QFontMetrics against MeasureCanvas, a 1x1 image held as a
 * function-local static, so no widget or screen enters the result.
 */
#include "widgets/uTextMeasure.h"

#include <QFontMetrics>
#include <QImage>

const QImage& MeasureCanvas()
{
    static const QImage canvas(1, 1, QImage::Format_RGB32);
    return canvas;
}

int MeasureTextWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font, &MeasureCanvas()).horizontalAdvance(text);
}

int MeasureTextHeight(const QFont& font)
{
    return QFontMetrics(font, &MeasureCanvas()).size(0, QStringLiteral("Qg")).height();
}
