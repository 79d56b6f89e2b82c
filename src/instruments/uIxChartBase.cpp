#include "instruments/uIxChartBase.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "common/uConvert.h"
#include "instruments/uCaptionLine.h"
#include "instruments/uChartExport.h"
#include "instruments/uChartPlot.h"
#include "projects/uFileLoader.h"
#include "widgets/uTextMeasure.h"

namespace {
constexpr size_t MaxUnitChars = 10;
constexpr double MinPeriod = 0.01;
constexpr double MaxPeriod = 60.0;

QLocale AxisLocale()
{
    QLocale locale = DecimalSeparator == ',' ? QLocale(QLocale::German) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Points beyond the plot (an infinite value, or one far outside the window) are drawn at the
// plot's edge: the painter gets no coordinate it cannot handle, and a curve that leaves the
// window is seen leaving it. A gap (not a number) stays a gap.
QPointF AtEdge(const QPointF& point, const QRectF& area)
{
    const double margin = 2.0;
    return {std::clamp(point.x(), area.left() - margin, area.right() + margin),
            std::clamp(point.y(), area.top() - margin, area.bottom() + margin)};
}
// Sets the low or the high end of a range; an end that would reach or pass the other one moves
// the other end first, so that the span stays. A range the chart cannot draw is refused (false)
// and the range stays: an end that is no finite number, ends beyond what the plot can draw,
// or a span lost to rounding (min + span == min).
bool SetRangeEnd(double value, bool low, double& lo, double& hi, double& span)
{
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
    if (!std::isfinite(newLo) || !std::isfinite(newHi) || !(newSpan > 0) ||
        newLo + newSpan == newLo || !QCPRange::validRange(newLo, newHi))
        return false;
    lo = newLo;
    hi = newHi;
    span = newSpan;
    return true;
}
} // namespace

// A curve whose points are kept inside the plot area when drawn.
class TChartGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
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

void TSampledElement::SetValue(double value)
{
    TIxElement::SetValue(value);
    Latest.store(value, std::memory_order_relaxed);
}

void TIxChartBase::SetValue(double value)
{
    TIxFramed::SetValue(value);
    Latest.store(value, std::memory_order_relaxed);
}

TIxChartBase::TIxChartBase(QWidget* owner, int curveCount, const uint32_t* colors)
    : TIxFramed(owner)
{
    InputKind = 1;
    resize(300, 200);
    BuildFrame(0xF0F0F0);

    NameLabel = new QLabel(QStringLiteral("name"), this);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    NameLabel->hide();

    Plot = new TChartPlot(this);
    Chart = Plot;
    Chart->setLocale(AxisLocale());
    SetupAxes();
    for (int i = 0; i < curveCount; ++i) {
        auto* graph = new TChartGraph(Chart->xAxis, Chart->yAxis);
        graph->setAdaptiveSampling(true);
        Series.push_back(graph);
        CurveColors.push_back(0);
        SetCurveColor(i, colors[i]);
    }
    SetBackgroundColor(0xF0F0F0);
    SetCurveBackColor(0xFFFFFF);
    PartsBuilt();
    LayoutChart();

    Inputs.push_back(&Latest);
    Streams = true;
    UseTimer(std::make_unique<TCompareTimer>());

    CreateEditFrame();
    Refreshed = true;
}

TIxChartBase::~TIxChartBase()
{
    Timer.reset();
}

void TIxChartBase::UseTimer(std::unique_ptr<TCompareTimer> timer)
{
    Timer = std::move(timer);
    Timer->SetInterval(static_cast<int>(std::lround(1000 * SamplePeriod)));
    Timer->SetOnTimer([this](int64_t elapsedMs) { Sample(elapsedMs); });
}

void TIxChartBase::SetupAxes()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    for (QCPAxis* axis : {Chart->xAxis, Chart->yAxis}) {
        axis->setTickLabelFont(font);
        axis->grid()->setPen(QPen(ColorToQColor(0x808080), 0, Qt::SolidLine));
    }
    Chart->setSelectionRectMode(QCP::srmZoom);
    connect(Chart->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect&, QMouseEvent*) { SetZoomed(true); });
    connect(Chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { ResetZoom(); });
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart, &QWidget::customContextMenuRequested, this, &TIxChartBase::ShowContextMenu);
    ShowLiveWindow();
}

void TIxChartBase::AddCurveInput(TSampledElement* input)
{
    Inputs.push_back(&input->Latest);
}

// Timer thread: sample and hold of every curve's latest number.
void TIxChartBase::Sample(int64_t elapsedMs)
{
    TChartSample sample;
    sample.X = static_cast<double>(elapsedMs) / 1000.0;
    for (size_t i = 0; i < Inputs.size(); ++i)
        sample.Y[i] = Inputs[i]->load(std::memory_order_relaxed);
    Queue.Push(sample);
}

void TIxChartBase::ShowSnapshot()
{
    Queue.Take(Taken);
    if (Taken.empty())
        return;
    AppendSamples();
    Scroll();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxChartBase::AppendSamples()
{
    for (size_t curve = 0; curve < Series.size(); ++curve) {
        QCPGraphDataContainer& data = *Series[curve]->data();
        for (const TChartSample& sample : Taken)
            data.add(QCPGraphData(sample.X, sample.Y[curve]));
    }
    // Counted rather than summed, so that 100 samples of 0.2 s are exactly 20 s.
    SamplesSinceConnect += static_cast<int64_t>(Taken.size());
    SampleTime = SampleTimeAtConnect + RecordingPeriod * static_cast<double>(SamplesSinceConnect);
}

void TIxChartBase::Scroll()
{
    if (Zoomed) {
        if (SampleTime > ViewXMax + ScrollPending)
            ScrollPending += XSpan;
        return;
    }
    if (ScrollPending > 0) {
        ViewXMin += ScrollPending;
        ViewXMax += ScrollPending;
        ScrollPending = 0;
    }
    if (SampleTime > ViewXMax) {
        ViewXMin += XSpan;
        ViewXMax += XSpan;
    }
    ShowLiveWindow();
}

void TIxChartBase::ShowLiveWindow()
{
    if (Zoomed)
        return;
    Chart->xAxis->setRange(ViewXMin, ViewXMax);
    Chart->yAxis->setRange(YMin, YMax);
}

void TIxChartBase::SetZoomed(bool zoomed)
{
    Zoomed = zoomed;
    Plot->XTicker->Rounded = zoomed;
    Plot->YTicker->Rounded = zoomed;
}

void TIxChartBase::ResetZoom()
{
    SetZoomed(false);
    ShowLiveWindow();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxChartBase::ZoomTo(double x1, double x2, double y1, double y2)
{
    SetZoomed(true);
    Chart->xAxis->setRange(x1, x2);
    Chart->yAxis->setRange(y1, y2);
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

int TIxChartBase::PointCount() const
{
    return Series.empty() ? 0 : Series.front()->data()->size();
}

void TIxChartBase::ResetValue()
{
    Timer->Reset();
    Refresh(); // the samples taken so far go first
    for (QCPGraph* graph : Series)
        graph->data()->clear();
    SampleTime = 0;
    SampleTimeAtConnect = 0;
    SamplesSinceConnect = 0;
    ScrollPending = 0;
    SetZoomed(false);
    ViewXMin = XMin;
    ViewXMax = XMax;
    ShowLiveWindow();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxChartBase::StreamStart()
{
    RecordingPeriod = SamplePeriod;
    SampleTimeAtConnect = SampleTime;
    SamplesSinceConnect = 0;
    Timer->SetInterval(static_cast<int>(std::lround(1000 * SamplePeriod)));
    Timer->SetEnabled(true);
}

void TIxChartBase::StreamStop()
{
    Timer->SetEnabled(false);
}

void TIxChartBase::UpdateCaption()
{
    BuildCaption();
}

void TIxChartBase::SourceChanged()
{
    BuildCaption();
}

void TIxChartBase::BuildCaption()
{
    const TCaptionLine caption =
        CaptionLineOf(ElemName, ShowName, UnitText, ShowUnit, Source, ShowSource);
    if (!caption.Shown) {
        NameLabel->hide();
        CaptionHeight = 0;
    } else {
        NameLabel->setText(QString::fromStdString(caption.Text));
        CaptionHeight = MeasureTextHeight(NameLabel->font());
        NameLabel->resize(NameLabel->width(), CaptionHeight);
        NameLabel->show();
    }
    LayoutChart();
}

void TIxChartBase::LayoutChart()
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

void TIxChartBase::SetUnitText(const std::string& unit)
{
    UnitText = CutText(unit, MaxUnitChars);
    BuildCaption();
    UpdateEditFrame();
}

void TIxChartBase::SetShowUnit(bool show)
{
    ShowUnit = show;
    BuildCaption();
    UpdateEditFrame();
}

void TIxChartBase::SetSamplePeriod(double period)
{
    // A value that is not a number is no period; the current one stays.
    if (!std::isnan(period))
        SamplePeriod = std::clamp(period, MinPeriod, MaxPeriod);
    UpdateEditFrame();
}

void TIxChartBase::SetXMin(double value)
{
    if (SetRangeEnd(value, true, XMin, XMax, XSpan))
        ScaleChanged();
}

void TIxChartBase::SetXMax(double value)
{
    if (SetRangeEnd(value, false, XMin, XMax, XSpan))
        ScaleChanged();
}

void TIxChartBase::SetYMin(double value)
{
    if (SetRangeEnd(value, true, YMin, YMax, YSpan))
        ScaleChanged();
}

void TIxChartBase::SetYMax(double value)
{
    if (SetRangeEnd(value, false, YMin, YMax, YSpan))
        ScaleChanged();
}

// A new time window or value range is shown at once (the live window restarts at the
// configured one), unless the user has zoomed.
void TIxChartBase::ScaleChanged()
{
    ViewXMin = XMin;
    ViewXMax = XMax;
    ShowLiveWindow();
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartBase::SetXIntervals(int count)
{
    XIntervals = count;
    Plot->XTicker->Intervals = count;
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartBase::SetYIntervals(int count)
{
    YIntervals = count;
    Plot->YTicker->Intervals = count;
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartBase::SetBackgroundColor(uint32_t color)
{
    Chart->setBackground(QBrush(ColorToQColor(color)));
    Chart->replot(QCustomPlot::rpQueuedReplot);
    TIxFramed::SetBackgroundColor(color);
}

void TIxChartBase::SetCurveBackColor(uint32_t color)
{
    CurveBackColor = color;
    Chart->axisRect()->setBackground(QBrush(ColorToQColor(color)));
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

uint32_t TIxChartBase::GetCurveColor(int curve) const
{
    return CurveColors.at(static_cast<size_t>(curve));
}

void TIxChartBase::SetCurveColor(int curve, uint32_t color)
{
    CurveColors.at(static_cast<size_t>(curve)) = color;
    const QColor qcolor = ColorToQColor(color);
    QCPGraph* graph = Series[static_cast<size_t>(curve)];
    graph->setPen(QPen(qcolor));
    graph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::NoPen), QBrush(qcolor), 2));
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxChartBase::ShowContextMenu(const QPoint& pos)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Zoom zurücksetzen"), this, &TIxChartBase::ResetZoom);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Als Bild speichern…"), this, &TIxChartBase::SavePicture);
    menu->addAction(QStringLiteral("Daten exportieren…"), this, &TIxChartBase::ExportData);
    menu->popup(Chart->mapToGlobal(pos));
}

void TIxChartBase::SavePicture()
{
    using F = TExportFormat;
    const std::optional<TExportTarget> target =
        ChooseExportTarget(QStringLiteral("Als Bild speichern"), {F::Png, F::Jpg, F::Pdf}, this);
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

void TIxChartBase::ExportData()
{
    const std::optional<TExportTarget> target =
        ChooseExportTarget(QStringLiteral("Daten exportieren"), {TExportFormat::Csv}, this);
    if (!target)
        return;
    std::vector<QSharedPointer<QCPGraphDataContainer>> curves;
    for (QCPGraph* graph : Series)
        curves.push_back(graph->data());
    StartCsvExport(this, std::move(curves), target->Path);
}
