/*
 * Builds the frame, caption and plot of a chart element and handles zoom, context menu and export,
 * while a subclass supplies the content. The subclass creates its curves with AddCurve and answers
 * CaptionLine, ShowView and ExportTable. Zoomed is the shared switch: a drawn rectangle or ZoomTo
 * sets it, and ResetZoom clears it before ShowView restores the subclass's own range. BuildCaption
 * measures the caption and LayoutChart fits the plot below it. Replots are queued, so several
 * changes in a row are drawn together.
 */
#include "instruments/uIxChartFrame.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "common/uConvert.h"
#include "instruments/uChartPlot.h"
#include "widgets/uTextMeasure.h"

namespace {
QLocale AxisLocale()
{
    QLocale locale = DecimalSeparator == ',' ? QLocale(QLocale::German) : QLocale::c();
    // Without group separators 12500 stays "12500"; in the German locale it would read "12.500",
    // easily taken for a decimal number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Points beyond the plot (an infinite value, or one far outside the window) are drawn at the
// plot's edge: the painter gets no coordinate it cannot handle, and a curve that leaves the
// window is seen leaving it. A gap (not a number) stays a gap.
QPointF AtEdge(const QPointF& point, const QRectF& area)
{
    // Clamped points land 2 pixels outside the area: with the right edge at 400, an infinite x
    // becomes 402.
    const double margin = 2.0;
    return {std::clamp(point.x(), area.left() - margin, area.right() + margin),
            std::clamp(point.y(), area.top() - margin, area.bottom() + margin)};
}

// A curve whose points are kept inside the plot area when drawn.
class TChartGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    // The points arrive here already converted to pixels, so clamping changes only the drawing;
    // the recorded values, and with them an export, stay as they are.
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override
    {
        QCPGraph::drawLinePlot(painter, Clamped(lines));
    }
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                         const QCPScatterStyle& style) const override
    {
        QCPGraph::drawScatterPlot(painter, Clamped(scatters), style);
    }

private:
    QVector<QPointF> Clamped(const QVector<QPointF>& points) const
    {
        const QRectF area = keyAxis()->axisRect()->rect();
        QVector<QPointF> clamped(points.size());
        for (qsizetype i = 0; i < points.size(); ++i)
            clamped[i] = AtEdge(points[i], area);
        return clamped;
    }
};
} // namespace

// Moves one end of a range and, if it reaches or passes the other end, pushes that one along by
// the old span. From 0 to 20, a low end of 30 gives 30 to 50, and a high end of -5 gives -25 to
// -5. Returns false if the result is refused.
bool SetRangeEnd(double value, bool low, double& lo, double& hi, double& span)
{
    // Worked out on copies, so a refused value leaves lo, hi and span untouched.
    double newLo = lo;
    double newHi = hi;
    if (low) {
        if (value >= hi)
            newHi = value + span;
        newLo = value;
    } else {
        if (value <= lo)
            newLo = value - span;
        newHi = value;
    }
    const double newSpan = newHi - newLo;
    // Refuses NaN, infinity and ranges that vanish in rounding: a low end of 1e20 with span 20
    // gives a high end of 1e20 again, so the new span is 0. validRange adds QCustomPlot's own
    // limits.
    if (!std::isfinite(newLo) || !std::isfinite(newHi) || !(newSpan > 0) ||
        newLo + newSpan == newLo || !QCPRange::validRange(newLo, newHi))
        return false;
    lo = newLo;
    hi = newHi;
    span = newSpan;
    return true;
}

TIxChartFrame::TIxChartFrame(QWidget* owner, int width, int height)
    : TIxFramed(owner)
{
    resize(width, height);
    BuildFrame(0xF0F0F0);

    NameLabel = new QLabel(QStringLiteral("name"), this);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NameLabel->setGeometry(8, 8, width - 16, height - 16);
    NameLabel->hide();

    // Plot and Chart point to the same widget, which is a child of this element. It must exist
    // before the calls below, the colour setters included, since they all work on Chart.
    Plot = new TChartPlot(this);
    Chart = Plot;
    Chart->setLocale(AxisLocale());
    SetupAxes();
    SetBackgroundColor(0xF0F0F0);
    SetCurveBackColor(0xFFFFFF);
}

void TIxChartFrame::SetupAxes()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    for (QCPAxis* axis : {Chart->xAxis, Chart->yAxis}) {
        axis->setTickLabelFont(font);
        // Pen width 0 is Qt's cosmetic pen: one pixel at any scaling.
        axis->grid()->setPen(QPen(ColorToQColor(0x808080), 0, Qt::SolidLine));
    }
    // In this mode QCustomPlot sets the axis ranges from the drawn rectangle itself. The handler
    // only records the zoom, so that later updates do not put the old range back.
    Chart->setSelectionRectMode(QCP::srmZoom);
    connect(Chart->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect&, QMouseEvent*) { SetZoomed(true); });
    connect(Chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { ResetZoom(); });
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart, &QWidget::customContextMenuRequested, this, &TIxChartFrame::ShowContextMenu);
}

QCPGraph* TIxChartFrame::AddCurve(uint32_t color)
{
    // Made directly because addGraph would create a plain QCPGraph without the clamping. The
    // constructor registers the graph with the plot, which then owns it.
    auto* graph = new TChartGraph(Chart->xAxis, Chart->yAxis);
    graph->setAdaptiveSampling(true);
    ColorCurve(graph, color);
    return graph;
}

void TIxChartFrame::ColorCurve(QCPGraph* graph, uint32_t color)
{
    const QColor qcolor = ColorToQColor(color);
    graph->setPen(QPen(qcolor));
    // Small filled squares without an outline keep a single point visible, where a line needs two.
    graph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::NoPen), QBrush(qcolor), 2));
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

// Change the flag through this method only, since both tickers have to follow it. The axis ranges
// are left to the caller.
void TIxChartFrame::SetZoomed(bool zoomed)
{
    Zoomed = zoomed;
    Plot->XTicker->Rounded = zoomed;
    Plot->YTicker->Rounded = zoomed;
}

void TIxChartFrame::ResetZoom()
{
    SetZoomed(false);
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxChartFrame::ZoomTo(double x1, double x2, double y1, double y2)
{
    SetZoomed(true);
    Chart->xAxis->setRange(x1, x2);
    Chart->yAxis->setRange(y1, y2);
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxChartFrame::BuildCaption()
{
    const TCaptionLine caption = CaptionLine();
    if (!caption.Shown) {
        NameLabel->hide();
        // Height 0 tells LayoutChart that there is no caption, so the plot gets the whole inside
        // of the frame.
        CaptionHeight = 0;
    } else {
        NameLabel->setText(QString::fromStdString(caption.Text));
        CaptionHeight = MeasureTextHeight(NameLabel->font());
        NameLabel->resize(NameLabel->width(), CaptionHeight);
        NameLabel->show();
    }
    LayoutChart();
}

// With a height of 200, frame width 1 and a caption of 16, the plot starts at 22 and is 176 high,
// ending one pixel above the frame's inner edge. The limits at 0 cover a frame thicker than the
// element.
void TIxChartFrame::LayoutChart()
{
    const int fw = FrameWidth;
    const int w = std::max(0, width() - 2 * fw);
    NameLabel->setGeometry(fw + 6, fw + 3, std::max(0, w - 6), NameLabel->height());
    if (CaptionHeight == 0)
        Chart->setGeometry(fw, fw, w, std::max(0, height() - 2 * fw));
    else
        Chart->setGeometry(fw, fw + CaptionHeight + 5, w,
                           std::max(0, height() - 2 * fw - CaptionHeight - 6));
}

void TIxChartFrame::SetXIntervals(int count)
{
    XIntervals = count;
    Plot->XTicker->Intervals = count;
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartFrame::SetYIntervals(int count)
{
    YIntervals = count;
    Plot->YTicker->Intervals = count;
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartFrame::SetBackgroundColor(uint32_t color)
{
    // The plot paints over the inside of the frame, so it needs the colour as well as the base
    // class.
    Chart->setBackground(QBrush(ColorToQColor(color)));
    Chart->replot(QCustomPlot::rpQueuedReplot);
    TIxFramed::SetBackgroundColor(color);
}

void TIxChartFrame::SetCurveBackColor(uint32_t color)
{
    CurveBackColor = color;
    Chart->axisRect()->setBackground(QBrush(ColorToQColor(color)));
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartFrame::ShowContextMenu(const QPoint& pos)
{
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Zoom zurücksetzen"), this, &TIxChartFrame::ResetZoom);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Als Bild speichern…"), this, &TIxChartFrame::SavePicture);
    menu->addAction(QStringLiteral("Daten exportieren…"), this, &TIxChartFrame::ExportData);
    // The position is in the chart's coordinates, not this element's, so the chart has to convert
    // it.
    menu->popup(Chart->mapToGlobal(pos));
}

void TIxChartFrame::SavePicture()
{
    using F = TExportFormat;
    const std::optional<TExportTarget> target =
        ChooseExportTarget(QStringLiteral("Als Bild speichern"), {F::Png, F::Jpg, F::Pdf}, this);
    // No target means nothing was chosen: leave without a message.
    if (!target)
        return;
    Chart->selectionRect()->cancel(); // the picture holds the chart alone
    bool saved = false;
    switch (target->Format) {
    case F::Jpg:
        saved = Chart->saveJpg(target->Path);
        break;
    case F::Pdf:
        saved = Chart->savePdf(target->Path);
        break;
    default:
        saved = Chart->savePng(target->Path);
        break;
    }
    if (!saved)
        ShowExportFailure(this, target->Path);
}

void TIxChartFrame::ExportData()
{
    const std::optional<TExportTarget> target =
        ChooseExportTarget(QStringLiteral("Daten exportieren"), {TExportFormat::Csv}, this);
    if (!target)
        return;
    // The table is built only after a target is chosen, so it holds the data of that moment and a
    // cancelled dialog costs nothing.
    StartCsvExport(this, ExportTable(), target->Path);
}
