/*
 * Paints a picture on a coloured panel whose colour shows hovering and pressing. A change of
 * picture, Alpha colour or size rebuilds Buffer, the scaled picture with the Alpha colour cut out,
 * so painting only has to draw it. Enter and press each save the colour they replace; leave and
 * release put it back.
 */
#include "shell/IconButton.h"

#include <QMouseEvent>
#include <QPainter>

TIconButton::TIconButton(QWidget* parent)
    : QWidget(parent)
{
    HoverSavedColor = PanelColor;
    PressSavedColor = PanelColor;
}

void TIconButton::SetColor(const QColor& color)
{
    PanelColor = color;
    update();
}

void TIconButton::SetPicture(const QImage& picture)
{
    Picture = picture.copy();
    RebuildBuffer();
    update();
}

void TIconButton::SetAlpha(const QColor& alpha)
{
    Alpha = alpha;
    RebuildBuffer();
    update();
}

void TIconButton::enterEvent(QEnterEvent* event)
{
    HoverSavedColor = PanelColor;
    SetColor(HoverColor);
    QWidget::enterEvent(event);
}

void TIconButton::leaveEvent(QEvent* event)
{
    SetColor(HoverSavedColor);
    // A release that comes after the leave then restores the colour from before hovering, not the
    // hover colour saved at the press.
    PressSavedColor = HoverSavedColor;
    QWidget::leaveEvent(event);
}

void TIconButton::mousePressEvent(QMouseEvent* event)
{
    Lowered = true;
    QWidget::mousePressEvent(event);
    PressSavedColor = PanelColor;
    SetColor(PressColor);
}

void TIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    Lowered = false;
    SetColor(PressSavedColor);
    QWidget::mouseReleaseEvent(event);
    // Emitted last, so nothing of the button is touched after the handlers have run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

void TIconButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RebuildBuffer();
}

// Nearest-pixel stretching keeps the Alpha colour exact, so it can be cut out afterwards.
void TIconButton::RebuildBuffer()
{
    // Leaves one pixel free on each side, where paintEvent draws the edge lines.
    const int w = width() - 2;
    const int h = height() - 2;
    if (Picture.isNull() || w <= 0 || h <= 0) {
        Buffer = QPixmap();
        return;
    }
    // RGB32 drops the picture's own transparency before scaling; ARGB32 afterwards lets a pixel
    // set to 0 be fully transparent.
    QImage scaled = Picture.convertToFormat(QImage::Format_RGB32)
                        .scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = Alpha.rgb();
    for (int y = 0; y < scaled.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
    }
    Buffer = QPixmap::fromImage(scaled);
}

void TIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PanelColor);
    // Dark lines at the top and left and white ones at the bottom and right make the button look
    // sunken.
    if (Lowered) {
        painter.setPen(PanelColor.darker(150));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(Qt::white);
        painter.drawLine(1, height() - 1, width() - 1, height() - 1);
        painter.drawLine(width() - 1, 1, width() - 1, height() - 1);
    }
    if (!Picture.isNull() && !Buffer.isNull())
        painter.drawPixmap(1, 1, Buffer);
}
