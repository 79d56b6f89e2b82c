#include "instruments/uIxAnalogDispGauge.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "widgets/uWidgetLook.h"

namespace {
// round(width) as the pen width of a line on a control w x h: a negative or not-a-number width
// draws the thinnest line, and none is wider than the control, whatever a file says.
int PenWidthOf(double width, int w, int h)
{
    const double rounded = std::nearbyint(width); // ties to even
    if (!(rounded > 0))
        return 0;
    return static_cast<int>(std::min(rounded, static_cast<double>(w + h)));
}

void SetPen(QPainter& painter, uint32_t color, int width)
{
    painter.setPen(QPen(ColorToQColor(color), width, Qt::SolidLine, Qt::SquareCap));
}

void VerticalLine(QPainter& painter, int x, int top, int bottom)
{
    painter.drawLine(x, top, x, bottom);
}
} // namespace

TAnalogDisp::TAnalogDisp(QWidget* parent)
    : QWidget(parent)
{
    // Paint covers every pixel: no background is filled before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAnalogDisp::SetNeedleValue(double value)
{
    NeedleValue = value;
    update();
}

int TAnalogDisp::DrawnDivisions() const
{
    return std::clamp(Divisions, 1, MaxDrawnDivisions);
}

int TAnalogDisp::NeedleX(int x0, int span)
{
    if (std::isnan(NeedleValue))
        NeedleValue = MinValue;
    const double range = MaxValue - MinValue;
    double f = range == 0.0 ? 0.0 : (NeedleValue - MinValue) / range;
    if (std::isnan(f)) // an infinite range
        f = 0.0;
    f = std::clamp(f, 0.0, 1.0);
    return x0 + static_cast<int>(std::nearbyint(span * f));
}

void TAnalogDisp::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ColorToQColor(ScaleBackColor));
    QPainter canvas(&image);

    const int x0 = ScaleStart(w);
    const int x1 = ScaleEnd(w);
    const int span = x1 - x0;
    const int thick = PenWidthOf(Thickness, w, h);
    const int fine = PenWidthOf(SubThickness, w, h);

    // The needle first, so the ticks lie on top of it.
    SetPen(canvas, NeedleColor, thick + 2);
    VerticalLine(canvas, NeedleX(x0, span), 0, h);

    const int divisions = DrawnDivisions();
    // At most one fine tick per pixel of a division.
    const int subDivisions = std::min(SubDivisions, span / divisions + 1);
    for (int i = 0; i < divisions; ++i) {
        const int xi = x0 + static_cast<int>(int64_t{i} * span / divisions);
        SetPen(canvas, ScaleColor, thick);
        VerticalLine(canvas, xi, 4, h - 4);
        SetPen(canvas, ScaleColor, fine);
        for (int j = 1; j < subDivisions; ++j)
            VerticalLine(canvas, xi + static_cast<int>(int64_t{j} * span / divisions / subDivisions),
                         6, h - 6);
    }
    SetPen(canvas, ScaleColor, thick);
    VerticalLine(canvas, x1, 4, h - 4);
    canvas.end();

    QPainter(this).drawImage(0, 0, image);
}
