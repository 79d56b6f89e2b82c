#pragma once
// TXYPlot: the XY chart's curve in the plot. It draws the kept points (TXYPoints) in their
// order, as a line, as points or both, into a picture of the plot area that it keeps: a
// refresh draws only the points added since, and the whole picture is drawn again only when
// the view changed (zoom, resize, another axis range), a setting changed, or too many of the
// points drawn have left the ring (a quarter of them; up to SmallCount kept points the picture
// is always drawn whole, so it is exact). Drawing whole takes only the points that land on
// another pixel than the one before, so a million points cost what the plot's pixels can show.
// GUI thread.
#include <cstdint>
#include <qcustomplot.h>

#include "instruments/uXYPoints.h"

class TXYPlot : public QCPAbstractPlottable {
public:
    enum class TStyle { Line, Points, Both };
    static constexpr size_t SmallCount = 50000;

    TXYPlot(QCPAxis* keyAxis, QCPAxis* valueAxis, const TXYPoints& points);

    void SetStyle(TStyle style);
    void SetColor(const QColor& color);
    // The picture is drawn whole at the next replot (the points were cleared or replaced).
    void Invalidate() { Dirty = true; }
    // How often the picture was drawn whole (tests and benchmarks).
    int64_t FullDraws() const { return FullDrawCount; }

    double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // Whether the kept picture still shows the points under the current view.
    bool PictureFits(const QRect& area) const;
    void DrawWhole(const QRect& area);
    // The points with running numbers [from, to) onto the picture; a line starts at from.
    void DrawPoints(uint64_t from, uint64_t to, bool skipSamePixel);
    QPointF PixelOf(const TXYPoint& point) const;

    const TXYPoints& Points;
    TStyle Style = TStyle::Both;
    QColor Color;
    QImage Picture;
    QCPRange PictureX, PictureY;
    bool Dirty = true;
    uint64_t DrawnFrom = 0; // running numbers on the picture: [DrawnFrom, DrawnTo)
    uint64_t DrawnTo = 0;
    int64_t FullDrawCount = 0;
    // The mapping of the picture being drawn.
    double X0 = 0, Y0 = 0, ScaleX = 1, ScaleY = 1, Width = 0, Height = 0;
};
