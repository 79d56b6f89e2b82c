/*
 * Each setter stores its value and requests a repaint with update(); paintEvent draws from the
 * stored members alone.
 */
#include "instruments/uShape.h"

#include <QPainter>

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

void TShape::SetBrushColor(const QColor& color)
{
    BrushColor = color;
    update();
}

void TShape::SetPenColor(const QColor& color)
{
    PenColor = color;
    update();
}

void TShape::SetPenVisible(bool visible)
{
    PenVisible = visible;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BrushColor);
    if (PenVisible && width() > 0 && height() > 0) {
        painter.setPen(PenColor);
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a 1-pixel pen extends one pixel beyond the given size, hence the
        // reduced width and height.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}
