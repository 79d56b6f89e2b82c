#pragma once
// The time line that the time chart and the multi time chart share on the plot frame
// (uIxChartFrame): one curve per formula, the sampling timer that takes the curves' latest
// values at the sampling period on its own thread, the hand-over of the samples to the GUI at
// each refresh, and the live time window that moves right by one window width when the
// recording passes its right edge (held while the user has zoomed).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instruments/uCompareTimer.h"
#include "instruments/uIxChartFrame.h"
#include "instruments/uSampleQueue.h"

// One sample of every curve at one moment of the time line.
struct TChartSample {
    double X = 0.0; // seconds of the time line
    double Y[4] = {};
};

// An element whose delivered numbers a sampling thread reads: SetValue also keeps the number
// in an atomic. The multi time chart's curves 2 to 4 are such elements.
class TSampledElement : public TIxElement {
    Q_OBJECT
public:
    using TIxElement::TIxElement;
    // Decoding thread, under the decoder lock.
    void SetValue(double value) override;
    // The last delivered number, 0 before the first. Any thread.
    std::atomic<double> Latest{0.0};
};

class TIxChartBase : public TIxChartFrame {
    Q_OBJECT
public:
    // curveCount 1 to 4 curves with the given colours (0x00BBGGRR). The sampling thread starts
    // disabled and reads curve 1 from this element; AddCurveInput adds the others.
    TIxChartBase(QWidget* owner, int curveCount, const uint32_t* colors);
    // Ends the sampling thread before anything it reads goes.
    ~TIxChartBase() override;

    std::vector<QCPGraph*> Series;
    std::unique_ptr<TCompareTimer> Timer;

    double SamplePeriod = 0.2; // seconds, 0.01 ... 60
    double SampleTime = 0.0;   // number of samples x the period they were taken at
    double XMin = 0.0, XMax = 20.0, XSpan = 20.0; // the configured time window
    double YMin = 0.0, YMax = 10.0, YSpan = 10.0; // the configured value range
    double ViewXMin = 0.0, ViewXMax = 20.0;       // the live time window
    double ScrollPending = 0.0; // window movement withheld while the user has zoomed
    // "Punkte behalten": each curve keeps at most this many of its latest points, dropping the
    // oldest; 0 keeps every point.
    int32_t KeepPoints = 0;
    std::string UnitText; // at most 10 characters
    bool ShowUnit = false;

    // Decoding thread, under the decoder lock: also keeps the number for the sampling thread.
    void SetValue(double value) override;
    // The last delivered number, 0 before the first: curve 1's input. Any thread.
    std::atomic<double> Latest{0.0};

    // Refresh, show step (GUI thread): every sample taken since the last refresh goes to the
    // curves in order, the live window moves at most one step, a replot is queued.
    void ShowSnapshot() override;
    // "Werte löschen": the time line restarts at 0, the curves empty, the configured window
    // returns. GUI thread.
    void ResetValue() override;
    // Connect and disconnect: sampling at the current period on and off. GUI thread.
    void StreamStart() override;
    void StreamStop() override;

    // Replaces the sampling timer (tests drive one on their own clock). Not while connected.
    void UseTimer(std::unique_ptr<TCompareTimer> timer);
    // The number of recorded points of each curve (all curves hold the same number).
    int PointCount() const;

    // Accessors of the shared rows and entries. GUI thread.
    std::string GetUnitText() const { return UnitText; }
    void SetUnitText(const std::string& unit);
    bool GetShowUnit() const { return ShowUnit; }
    void SetShowUnit(bool show);
    double GetSamplePeriod() const { return SamplePeriod; }
    void SetSamplePeriod(double period);
    int32_t GetKeepPoints() const { return KeepPoints; }
    // A negative count is refused; a smaller bound drops the oldest points at once.
    void SetKeepPoints(int32_t count);
    double GetXMin() const { return XMin; }
    void SetXMin(double value);
    double GetXMax() const { return XMax; }
    void SetXMax(double value);
    double GetYMin() const { return YMin; }
    void SetYMin(double value);
    double GetYMax() const { return YMax; }
    void SetYMax(double value);
    uint32_t GetCurveColor(int curve) const;
    void SetCurveColor(int curve, uint32_t color);

protected:
    // Curves 2 ... n sample this element's number. Constructor only, before any connect.
    void AddCurveInput(TSampledElement* input);
    // The caption line: name, " in " unit and " =" formula as their show flags say.
    TCaptionLine CaptionLine() const override;
    // The live window (back from a zoom, the withheld movement follows at the next refresh).
    void ShowView() override;
    // Time, then one column per curve.
    TCsvTable ExportTable() override;

private:
    void Sample(int64_t elapsedMs);
    void AppendSamples();
    // Drops each curve's oldest points beyond KeepPoints.
    void DropOldPoints();
    void Scroll();
    void ScaleChanged();

    std::vector<const std::atomic<double>*> Inputs; // read by the sampling thread
    TSampleQueue<TChartSample> Queue;
    std::vector<TChartSample> Taken;
    double RecordingPeriod = 0.2; // the period the current recording samples at
    double SampleTimeAtConnect = 0.0;
    int64_t SamplesSinceConnect = 0;
    std::vector<uint32_t> CurveColors;
};

// The rows and entries both time chart kinds share (uIxChartRows): from "Abtastperiode/Sek" to
// "Kurvenhintergrund" ("dutycycle" to "curveBackColor"); the curve rows and then the frame's
// (AddChartFrameRows, AddChartFrameEntries) follow. Start-up, GUI thread.
void AddChartScaleRows();
void AddChartScaleEntries(TFLSet& section);
