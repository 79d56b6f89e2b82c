#include "widgets/uShape.h"

#include <QPainter>

#include "widgets/uWidgetLook.h"

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

void TShape::SetBrushColor(uint32_t color)
{
    BrushColor = color;
    update();
}

void TShape::SetPenColor(uint32_t color)
{
    PenColor = color;
    update();
}

void TShape::SetPenWidth(int width)
{
    PenWidth = width;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int penWidth = PenWidth > 0 ? PenWidth : 1;
    QPen pen(ColorToQColor(PenColor), penWidth, Qt::SolidLine, Qt::SquareCap, PenJoin);
    painter.setPen(pen);
    painter.setBrush(ColorToQColor(BrushColor));
    // The pen is centred on the outline; inset by half its width so it stays inside.
    const qreal half = penWidth / 2.0;
    painter.drawRect(QRectF(half, half, width() - penWidth, height() - penWidth));
}
