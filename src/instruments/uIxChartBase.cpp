/*
 * Records delivered numbers over time and draws them as curves in a window that follows the
 * recording. SetValue leaves the newest number in an atomic; on the timer's thread Sample reads
 * the atomics of all inputs and pushes one sample into the queue. On the GUI thread ShowSnapshot
 * takes the queue's samples, AppendSamples turns them into points and advances SampleTime, and
 * Scroll then moves the window by that time. The atomics and the queue carry the data between the
 * threads.
 */
#include "instruments/uIxChartBase.h"

#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "common/uConvert.h"
#include "instruments/uCaptionLine.h"
#include "instruments/uChartPlot.h"

namespace {
constexpr size_t MaxUnitChars = 10;
constexpr double MinPeriod = 0.01;
constexpr double MaxPeriod = 60.0;

} // namespace

void TSampledElement::SetValue(double value)
{
    TIxElement::SetValue(value);
    // Relaxed order is enough: the sampling thread needs this one number and no other data
    // published along with it.
    Latest.store(value, std::memory_order_relaxed);
}

void TIxChartBase::SetValue(double value)
{
    TIxChartFrame::SetValue(value);
    Latest.store(value, std::memory_order_relaxed);
}

// The colors array must hold at least curveCount entries, and a sample has room for four curves.
TIxChartBase::TIxChartBase(QWidget* owner, int curveCount, const uint32_t* colors)
    : TIxChartFrame(owner, 300, 200)
{
    InputKind = 1;
    for (int i = 0; i < curveCount; ++i) {
        Series.push_back(AddCurve(colors[i]));
        CurveColors.push_back(colors[i]);
    }
    ShowView();
    PartsBuilt();
    LayoutChart();

    // This element's own number must be the first input: input i feeds curve i, and AddCurveInput
    // appends the others behind it.
    Inputs.push_back(&Latest);
    Streams = true;
    UseTimer(std::make_unique<TCompareTimer>());

    CreateEditFrame();
    Refreshed = true;
}

// Timer is declared before Inputs and Queue, so by itself it would be destroyed after them while
// its callback still uses both. Ending it here first prevents that.
TIxChartBase::~TIxChartBase()
{
    Timer.reset();
}

void TIxChartBase::UseTimer(std::unique_ptr<TCompareTimer> timer)
{
    Timer = std::move(timer);
    Timer->SetPeriod(SamplePeriod);
    Timer->SetOnTimer([this](int64_t elapsedMs) { Sample(elapsedMs); });
}

void TIxChartBase::AddCurveInput(TSampledElement* input)
{
    Inputs.push_back(&input->Latest);
}

// Timer thread: sample and hold of every curve's latest number.
void TIxChartBase::Sample(int64_t elapsedMs)
{
    TChartSample sample;
    // Milliseconds to seconds: 1400 ms gives X = 1.4.
    sample.X = static_cast<double>(elapsedMs) / 1000.0;
    for (size_t i = 0; i < Inputs.size(); ++i)
        sample.Y[i] = Inputs[i]->load(std::memory_order_relaxed);
    Queue.Push(sample);
}

// Appending comes before Scroll, which compares the window with the SampleTime that AppendSamples
// has just advanced.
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
    DropOldPoints();
    // Counted rather than summed, so that 100 samples of 0.2 s are exactly 20 s.
    SamplesSinceConnect += static_cast<int64_t>(Taken.size());
    // Uses the period fixed at connect, so a period changed meanwhile does not stretch the time
    // already recorded. Connected at 20 s with 0.2 s, 5 samples give 21 s.
    SampleTime = SampleTimeAtConnect + RecordingPeriod * static_cast<double>(SamplesSinceConnect);
}

void TIxChartBase::DropOldPoints()
{
    if (KeepPoints <= 0)
        return;
    for (QCPGraph* graph : Series) {
        QCPGraphDataContainer& data = *graph->data();
        // With 105 points and KeepPoints 100 the excess is 5; the point at index 5 is the first to
        // stay, and everything before its key goes.
        const int excess = data.size() - KeepPoints;
        if (excess > 0) // the time line only grows, so the oldest points lie before this one
            data.removeBefore((data.constBegin() + excess)->key);
    }
}

void TIxChartBase::Scroll()
{
    // While zoomed the steps are only summed up. With a window of 0 to 20 s, passing 20 s makes 20
    // pending and passing 40 s makes 40; after the zoom ends, the window jumps to 40 to 60 s.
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
    ShowView();
}

void TIxChartBase::ShowView()
{
    if (Zoomed)
        return;
    Chart->xAxis->setRange(ViewXMin, ViewXMax);
    Chart->yAxis->setRange(YMin, YMax);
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
    // Cleared only after Refresh, which still advances SampleTime by the samples it shows.
    SampleTime = 0;
    SampleTimeAtConnect = 0;
    SamplesSinceConnect = 0;
    ScrollPending = 0;
    // Must precede ShowView, which leaves the axes alone while Zoomed is set.
    SetZoomed(false);
    ViewXMin = XMin;
    ViewXMax = XMax;
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

// The time line goes on where the last recording ended: SampleTime becomes the base and counting
// restarts. All of this is set before the timer is enabled.
void TIxChartBase::StreamStart()
{
    RecordingPeriod = SamplePeriod;
    SampleTimeAtConnect = SampleTime;
    SamplesSinceConnect = 0;
    Timer->SetPeriod(SamplePeriod);
    Timer->SetEnabled(true);
}

void TIxChartBase::StreamStop()
{
    Timer->SetEnabled(false);
}

TCaptionLine TIxChartBase::CaptionLine() const
{
    return CaptionLineOf(ElemName, ShowName, UnitText, ShowUnit, Source, ShowSource);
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

// Values outside the limits are pulled in, e.g. 0.001 to 0.01 and 100 to 60. A running recording
// keeps its period; StreamStart hands the new one to the timer.
void TIxChartBase::SetSamplePeriod(double period)
{
    // A value that is not a number is no period; the current one stays.
    if (!std::isnan(period))
        SamplePeriod = std::clamp(period, MinPeriod, MaxPeriod);
    UpdateEditFrame();
}

void TIxChartBase::SetKeepPoints(int32_t count)
{
    if (count >= 0 && count != KeepPoints) {
        KeepPoints = count;
        DropOldPoints();
        Chart->replot(QCustomPlot::rpQueuedReplot);
    }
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
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}

uint32_t TIxChartBase::GetCurveColor(int curve) const
{
    return CurveColors.at(static_cast<size_t>(curve));
}

void TIxChartBase::SetCurveColor(int curve, uint32_t color)
{
    // The checked access comes first: a curve index out of range, negative included, throws before
    // Series is touched.
    CurveColors.at(static_cast<size_t>(curve)) = color;
    ColorCurve(Series[static_cast<size_t>(curve)], color);
    UpdateEditFrame();
}

TCsvTable TIxChartBase::ExportTable()
{
    // Shared pointers to the curves' containers are collected; no points are copied here.
    std::vector<QSharedPointer<QCPGraphDataContainer>> curves;
    for (QCPGraph* graph : Series)
        curves.push_back(graph->data());
    return CurveTable(std::move(curves));
}
