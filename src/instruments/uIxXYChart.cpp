/*
 * Pairs the values of two formulas into points and draws them as a curve. Values arrive on the
 * decoding thread through SetValue and PairY, meet in Deliver and leave as points in a queue. A
 * refresh first completes a waiting pair in TakeSnapshot under the decoder lock, then ShowSnapshot
 * moves the queued points into the ring on the GUI thread. The extent of the ring's finite points
 * is kept alongside it, so fitted axes need no full search for each point. Code that changes the
 * ring's contents must therefore bring the extent up to date before ShowView.
 */
#include "instruments/uIxXYChart.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/uConvert.h"
#include "instruments/uChartPlot.h"
#include "protocol/uTerminal.h"

namespace {
struct TStyleWord {
    TXYPlot::TStyle Style;
    const char* Name;
};
// The words stand in project files, so changing one makes SetStyleName ignore it in files already
// saved.
const TStyleWord StyleWords[] = {{TXYPlot::TStyle::Line, "line"},
                                 {TXYPlot::TStyle::Points, "points"},
                                 {TXYPlot::TStyle::Both, "both"}};
constexpr int DefaultKeep = 1000;
} // namespace

// Y-Eingang: an element of its own whose delivered numbers go to the chart's pairing.
class TIxXYChart::TYInput : public TIxElement {
public:
    explicit TYInput(TIxXYChart* chart)
        : TIxElement(chart)
        , Chart(chart)
    {
    }
    // Decoding thread, under the decoder lock.
    void SetValue(double value) override
    {
        TIxElement::SetValue(value);
        Chart->PairY(value);
    }

private:
    TIxXYChart* Chart;
};

TIxXYChart::TIxXYChart(QWidget* owner)
    : TIxChartFrame(owner, 300, 300)
{
    Kind = KindCode;
    TypeName = "IxXYChart";
    FileSet = ClassFileSet;
    InputKind = 1;
    Source = "#1";
    // The ring gets its capacity before the curve is built on it; the curve draws from this same
    // ring.
    Kept.SetCapacity(DefaultKeep);
    Curve = new TXYPlot(Chart->xAxis, Chart->yAxis, Kept);
    Curve->SetStyle(Style);
    Curve->SetColor(ColorToQColor(CurveColor));
    // By default X reads "#1" and Y reads "#2", so a new chart has two distinct inputs.
    YInput = new TYInput(this);
    AdoptSubElement(YInput, "#2");
    ShowView();
    PartsBuilt();
    LayoutChart();
    CreateEditFrame();
    Refreshed = true;
}

TIxXYChart::~TIxXYChart()
{
    // Y-Eingang is detached before any member is destroyed, because its SetValue calls back into
    // this chart's pairing state and queue.
    YInput->Detach();
}

void TIxXYChart::SetValue(double value)
{
    TIxChartFrame::SetValue(value);
    Deliver(PendingX, HaveX, value);
}

void TIxXYChart::PairY(double value)
{
    Deliver(PendingY, HaveY, value);
}

// A complete pair waits until its command is over: the same command may still bring the other
// input's value too, which then replaces the one that completed the pair.
void TIxXYChart::Deliver(double& pending, bool& have, double value)
{
    // Example: command 7 brings X=1, command 8 brings Y=2 and then X=3. Y completes the pair, X=3
    // still belongs to command 8 and replaces the 1, and the next command or refresh makes the
    // point (3, 2). Without a Terminal every value counts as command 0, so a complete pair waits
    // for the refresh.
    const uint64_t command = Terminal ? Terminal->NumberCommands : 0;
    if (HaveX && HaveY && command != PairCommand)
        MakePoint();
    pending = value;
    have = true;
    PairCommand = command;
}

void TIxXYChart::MakePoint()
{
    Queue.Push({PendingX, PendingY});
    // Both flags fall together, so the next point needs a new value on each input.
    HaveX = HaveY = false;
}

void TIxXYChart::TakeSnapshot()
{
    TIxChartFrame::TakeSnapshot();
    // Without this the last pair would stay invisible until another command arrived. The lock held
    // here keeps Deliver from changing the pair meanwhile.
    if (HaveX && HaveY)
        MakePoint();
}

void TIxXYChart::ShowSnapshot()
{
    Queue.Take(Taken);
    if (!Taken.empty())
        AddPoints(Taken.data(), Taken.size());
}

void TIxXYChart::AddPoints(const TXYPoint* points, size_t count)
{
    bool lostEdge = false;
    for (size_t i = 0; i < count; ++i) {
        // A full ring drops its oldest point on Add, so that point is examined first. The exact
        // comparison works because the limits are copies of point coordinates.
        if (Kept.Size() == Kept.Capacity() && Extent) { // the oldest goes
            const TXYPoint& gone = Kept.At(0);
            lostEdge = lostEdge || gone.X == LowX || gone.X == HighX || gone.Y == LowY ||
                       gone.Y == HighY;
        }
        const TXYPoint& point = points[i];
        Kept.Add(point);
        Widen(point);
    }
    // The extent can shrink only when a point on its edge has gone. One search after the whole
    // batch replaces one per lost point.
    if (lostEdge)
        FindExtent();
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TIxXYChart::FindExtent()
{
    Extent = false;
    for (size_t i = 0; i < Kept.Size(); ++i)
        Widen(Kept.At(i));
}

void TIxXYChart::Widen(const TXYPoint& point)
{
    // A point with one non-finite coordinate widens neither axis, though it stays in the ring.
    if (!std::isfinite(point.X) || !std::isfinite(point.Y))
        return;
    if (!Extent) {
        LowX = HighX = point.X;
        LowY = HighY = point.Y;
        Extent = true;
        return;
    }
    LowX = std::min(LowX, point.X);
    HighX = std::max(HighX, point.X);
    LowY = std::min(LowY, point.Y);
    HighY = std::max(HighY, point.Y);
}

QCPRange TIxXYChart::RangeOf(const TAxis& axis, bool x) const
{
    if (!axis.Auto || !Extent)
        return {axis.Min, axis.Max};
    const double low = x ? LowX : LowY;
    const double high = x ? HighX : HighY;
    const int intervals = std::max(1, x ? XIntervals : YIntervals);
    double span = high - low;
    // Equal values have no span, so one is made up: 50 gives 10, while 2 gives the minimum of 1.
    if (!(span > 0))
        span = std::max(std::abs(low) * 0.2, 1.0);
    // The ends move outward to multiples of the step: with a step of 2, values from 1.2 to 8.7
    // show as 0 to 10.
    const double step = RoundedStep(span / intervals);
    double lo = std::floor(low / step) * step;
    double hi = std::ceil(high / step) * step;
    // A single value lying exactly on a step would give an empty range; 50 with a step of 2
    // becomes 50 to 52.
    if (!(hi > lo))
        hi = lo + step;
    if (!QCPRange::validRange(lo, hi))
        return {axis.Min, axis.Max};
    return {lo, hi};
}

void TIxXYChart::ShowView()
{
    // A fitted axis writes its labels at rounded steps, as a zoomed one does.
    Plot->XTicker->Rounded = Zoomed || AxisX.Auto;
    Plot->YTicker->Rounded = Zoomed || AxisY.Auto;
    // A zoomed view keeps its range while new points arrive; only the tick rounding above is
    // updated.
    if (Zoomed)
        return;
    Chart->xAxis->setRange(RangeOf(AxisX, true));
    Chart->yAxis->setRange(RangeOf(AxisY, false));
}

TCaptionLine TIxXYChart::CaptionLine() const
{
    TCaptionLine caption;
    caption.Shown = ShowName || ShowSource;
    if (ShowName)
        caption.Text = ElemName;
    if (ShowSource)
        caption.Text += " X=" + Source + " Y=" + GetYSource();
    return caption;
}

TCsvTable TIxXYChart::ExportTable()
{
    // The points as they are now: new points would shift a full ring under the export.
    auto points = std::make_shared<std::vector<TXYPoint>>();
    points->reserve(Kept.Size());
    for (size_t i = 0; i < Kept.Size(); ++i)
        points->push_back(Kept.At(i));
    std::string header = std::string("X") + CsvFieldSeparator() + "Y";
    // Both lambdas share ownership of the copied points, so the copy lives as long as the table
    // can still be read.
    auto rows = [points] { return static_cast<int>(points->size()); };
    auto append = [points](std::string& out, int from, int to) {
        const char sep = CsvFieldSeparator();
        for (int i = from; i < to; ++i) {
            AppendCsvField(out, (*points)[static_cast<size_t>(i)].X);
            out += sep;
            AppendCsvField(out, (*points)[static_cast<size_t>(i)].Y);
            out += "\r\n";
        }
    };
    return {std::move(header), rows, append};
}

void TIxXYChart::ResetValue()
{
    // The pair is cleared before the queue is emptied; the other way round, an old pair could
    // still be queued after the emptying.
    UnderDecoderLock([this] { HaveX = HaveY = false; });
    Queue.Take(Taken);
    Kept.Clear();
    Extent = false;
    Curve->Invalidate();
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

std::string TIxXYChart::GetYSource() const
{
    return YInput->Source;
}

void TIxXYChart::SetYSource(const std::string& source)
{
    YInput->Source = CutText(source, 255);
    SourceChanged();
    UpdateEditFrame();
}

void TIxXYChart::SettingChanged()
{
    Curve->Invalidate();
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

void TIxXYChart::SetKeep(int count)
{
    // Clamping comes before the cast, since a negative count would turn into a huge size: -5
    // becomes 2. The extent is searched again because a smaller ring may hold fewer points.
    Kept.SetCapacity(static_cast<size_t>(std::clamp(count, MinKeep, MaxKeep)));
    FindExtent();
    SettingChanged();
}

void TIxXYChart::SetStyle(TXYPlot::TStyle style)
{
    Style = style;
    Curve->SetStyle(style);
    SettingChanged();
}

std::string TIxXYChart::GetStyleName() const
{
    for (const TStyleWord& word : StyleWords)
        if (word.Style == Style)
            return word.Name;
    return "both";
}

void TIxXYChart::SetStyleName(const std::string& name)
{
    for (const TStyleWord& word : StyleWords)
        if (name == word.Name)
            SetStyle(word.Style);
}

void TIxXYChart::SetCurveColor(uint32_t color)
{
    CurveColor = color;
    Curve->SetColor(ColorToQColor(color));
    SettingChanged();
}

void TIxXYChart::SetAxisEnd(TAxis& axis, double value, bool low)
{
    if (SetRangeEnd(value, low, axis.Min, axis.Max, axis.Span))
        SettingChanged();
}

void TIxXYChart::SetAxisAuto(TAxis& axis, bool fit)
{
    axis.Auto = fit;
    SettingChanged();
}
