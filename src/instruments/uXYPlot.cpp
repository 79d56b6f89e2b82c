/*
 * Draws the XY curve through a kept picture. On each replot draw sets the mapping from the axes
 * and asks PictureFits whether the picture still holds; then it either draws everything anew or
 * adds just the points with running numbers from DrawnTo on, and copies the picture to the plot.
 * Setters only mark the picture as outdated, so a change shows at the next replot.
 */
#include "instruments/uXYPlot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double Margin = 2.0; // points beyond the plot are drawn just outside its edge
constexpr int PolylineChunk = 4096;
} // namespace

TXYPlot::TXYPlot(QCPAxis* keyAxis, QCPAxis* valueAxis, const TXYPoints& points)
    : QCPAbstractPlottable(keyAxis, valueAxis)
    , Points(points)
{
}

void TXYPlot::SetStyle(TStyle style)
{
    Style = style;
    Dirty = true;
}

void TXYPlot::SetColor(const QColor& color)
{
    Color = color;
    Dirty = true;
}

QCPRange TXYPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    // No range is reported, so rescaling the axes to their plottables ignores this curve.
    foundRange = false;
    return {};
}

QCPRange TXYPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    foundRange = false;
    return {};
}

void TXYPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    painter->setPen(QPen(Color));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

bool TXYPlot::PictureFits(const QRect& area) const
{
    if (Dirty || Picture.size() != area.size() || PictureX != mKeyAxis->range() ||
        PictureY != mValueAxis->range())
        return false;
    if (Points.Added() < DrawnTo || Points.Size() <= SmallCount)
        return false;
    // Drawn points that have left the ring stay on the picture until a quarter of them went.
    const uint64_t gone = Points.FirstNumber() > DrawnFrom ? Points.FirstNumber() - DrawnFrom : 0;
    // With 100 000 points kept, 25 000 gone ones still pass; one more forces a whole drawing.
    return gone <= Points.Size() / 4;
}

void TXYPlot::draw(QCPPainter* painter)
{
    const QRect area = mKeyAxis->axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // PixelOf reads this mapping, so it is set before any drawing. Y0 is the upper end of the
    // range because picture rows count downwards.
    X0 = mKeyAxis->range().lower;
    Y0 = mValueAxis->range().upper;
    ScaleX = area.width() / mKeyAxis->range().size();
    ScaleY = area.height() / mValueAxis->range().size();
    Width = area.width();
    Height = area.height();
    if (!PictureFits(area)) {
        DrawWhole(area);
    } else if (Points.Added() > DrawnTo) {
        // A line goes on from the last point drawn, if it is still kept.
        const uint64_t from = std::max(DrawnTo > 0 ? DrawnTo - 1 : 0, Points.FirstNumber());
        // With DrawnTo at 60 000, from is 59 999: the last point is drawn again so that the new
        // line joins it.
        DrawPoints(from, Points.Added(), false);
        DrawnTo = Points.Added();
    }
    painter->drawImage(area.topLeft(), Picture);
}

void TXYPlot::DrawWhole(const QRect& area)
{
    if (Picture.size() != area.size())
        Picture = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a reused one still shows the old curve.
    Picture.fill(Qt::transparent);
    PictureX = mKeyAxis->range();
    PictureY = mValueAxis->range();
    Dirty = false;
    ++FullDrawCount;
    DrawnFrom = Points.FirstNumber();
    DrawnTo = Points.Added();
    DrawPoints(DrawnFrom, DrawnTo, true);
}

QPointF TXYPlot::PixelOf(const TXYPoint& point) const
{
    // With 400 pixels for the range 0 to 10, X = 2.5 gives 100, while X = 20 gives 800 and is held
    // at 402. A dot there covers 401 to 403 and stays outside the picture.
    return {std::clamp((point.X - X0) * ScaleX, -Margin, Width + Margin),
            std::clamp((Y0 - point.Y) * ScaleY, -Margin, Height + Margin)};
}

void TXYPlot::DrawPoints(uint64_t from, uint64_t to, bool skipSamePixel)
{
    if (from >= to)
        return;
    QPainter painter(&Picture);
    const bool lines = Style != TStyle::Points;
    const bool dots = Style != TStyle::Line;
    painter.setRenderHint(QPainter::Antialiasing, lines);
    painter.setPen(QPen(Color, 1));
    QVector<QPointF> line;
    line.reserve(PolylineChunk + 1);
    const auto flush = [&] {
        if (line.size() > 1)
            painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
        // The last point is carried over as the first of the next chunk; otherwise the line would
        // break between chunks.
        const QPointF last = line.isEmpty() ? QPointF() : line.back();
        const bool had = !line.isEmpty();
        line.clear();
        if (had)
            line.append(last);
    };
    QPoint lastPixel(INT32_MIN, INT32_MIN);
    for (uint64_t n = from; n < to; ++n) {
        const TXYPoint& point = Points.Numbered(n);
        // This test must precede PixelOf: clamping keeps a NaN, and converting it to int is
        // undefined.
        if (!std::isfinite(point.X) || !std::isfinite(point.Y)) { // a gap
            flush();
            // Drops the point that flush carried over, so no line crosses the gap.
            line.clear();
            lastPixel = QPoint(INT32_MIN, INT32_MIN);
            continue;
        }
        const QPointF pixel = PixelOf(point);
        const QPoint whole(static_cast<int>(std::floor(pixel.x())),
                           static_cast<int>(std::floor(pixel.y())));
        // The last point is drawn even on the same pixel, since the next partial drawing goes on
        // from it.
        if (skipSamePixel && whole == lastPixel && n + 1 < to)
            continue;
        lastPixel = whole;
        if (dots)
            painter.fillRect(QRectF(pixel.x() - 1, pixel.y() - 1, 2, 2), Color);
        if (lines) {
            line.append(pixel);
            if (line.size() > PolylineChunk)
                flush();
        }
    }
    if (lines && line.size() > 1)
        painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
}
