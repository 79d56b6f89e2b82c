#pragma once
// The XY chart ("XY-Diagramm"): one value plotted against another (a Lissajous figure, a
// current-voltage curve, a position in a plane). The chart's own formula is "X-Eingang"; a
// hidden sub-element holds "Y-Eingang". A point is made once both inputs have a value newer
// than the last point: a second value on one input before its partner replaces the first, and
// one command that feeds both inputs makes one point (a complete pair waits until the next
// command or the refresh, so the command can bring both values). The pairing runs on the
// decoding thread under the decoder lock; the points reach the GUI through the lossless hand-over
// (TSampleQueue) and are kept, up to "Punkte behalten", in a ring (TXYPoints) that the curve
// (TXYPlot) draws from. Each axis has a fixed range or fits the kept points ("automatisch").
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uIxChartFrame.h"
#include "instruments/uSampleQueue.h"
#include "instruments/uXYPlot.h"
#include "instruments/uXYPoints.h"

class TFLSet;

class TIxXYChart : public TIxChartFrame {
    Q_OBJECT
public:
    explicit TIxXYChart(QWidget* owner);
    // Y-Eingang hands its values to this chart: no reader may reach it once the chart goes.
    ~TIxXYChart() override;

    static constexpr int KindCode = 12;
    static constexpr int MinKeep = 2;
    static constexpr int MaxKeep = 1000000;
    // A new XY chart on InstrumentSheet, shown. GUI thread.
    static TIxXYChart* CreateOnSheet() { return NewOnSheet<TIxXYChart>(); }
    // The class's property rows (uIxXYChartListing) and file section (uIxXYChartFileSet),
    // built once at start-up.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    // One axis: its fixed range and whether it fits the kept points instead.
    struct TAxis {
        double Min = 0.0, Max = 10.0, Span = 10.0;
        bool Auto = false;
    };

    TXYPlot* Curve = nullptr;
    TXYPoints Kept;
    TAxis AxisX, AxisY;

    // Decoding thread, under the decoder lock: X-Eingang's and Y-Eingang's values meet here.
    void SetValue(double value) override;
    void PairY(double value);

    // Refresh, copy step (under the decoder lock): a complete pair becomes a point.
    void TakeSnapshot() override;
    // Refresh, show step (GUI thread): the points made since the last refresh join the kept
    // ones, the fitted axes follow, a replot is queued.
    void ShowSnapshot() override;
    // "Werte löschen": no kept point, no half-made pair. GUI thread.
    void ResetValue() override;
    // Points as the pairing makes them, oldest first (tests and benchmarks). GUI thread.
    void AddPoints(const TXYPoint* points, size_t count);

    // Accessors of the rows and entries. GUI thread.
    std::string GetYSource() const;
    void SetYSource(const std::string& source);
    int GetKeep() const { return static_cast<int>(Kept.Capacity()); }
    void SetKeep(int count);
    TXYPlot::TStyle GetStyle() const { return Style; }
    void SetStyle(TXYPlot::TStyle style);
    // The file's words: "line", "points", "both"; others are ignored.
    std::string GetStyleName() const;
    void SetStyleName(const std::string& name);
    uint32_t GetCurveColor() const { return CurveColor; }
    void SetCurveColor(uint32_t color);
    double GetXMin() const { return AxisX.Min; }
    void SetXMin(double value) { SetAxisEnd(AxisX, value, true); }
    double GetXMax() const { return AxisX.Max; }
    void SetXMax(double value) { SetAxisEnd(AxisX, value, false); }
    bool GetXAuto() const { return AxisX.Auto; }
    void SetXAuto(bool fit) { SetAxisAuto(AxisX, fit); }
    double GetYMin() const { return AxisY.Min; }
    void SetYMin(double value) { SetAxisEnd(AxisY, value, true); }
    double GetYMax() const { return AxisY.Max; }
    void SetYMax(double value) { SetAxisEnd(AxisY, value, false); }
    bool GetYAuto() const { return AxisY.Auto; }
    void SetYAuto(bool fit) { SetAxisAuto(AxisY, fit); }

protected:
    // Name, then " =" the two formulas.
    TCaptionLine CaptionLine() const override;
    // Each axis at its fixed range or fitted to the kept points.
    void ShowView() override;
    // X and Y of every kept point.
    TCsvTable ExportTable() override;

private:
    class TYInput;

    // Decoding thread, under the decoder lock.
    void Deliver(double& pending, bool& have, double value);
    void MakePoint();
    void SetAxisEnd(TAxis& axis, double value, bool low);
    void SetAxisAuto(TAxis& axis, bool fit);
    void SettingChanged();
    // The range the axis shows: the fixed one, or the kept points' extent on rounded steps.
    QCPRange RangeOf(const TAxis& axis, bool x) const;
    void FindExtent();
    // Takes a finite point into the extent.
    void Widen(const TXYPoint& point);

    TYInput* YInput = nullptr;
    TXYPlot::TStyle Style = TXYPlot::TStyle::Both;
    uint32_t CurveColor = 0x1C46F0;

    // Decoding thread, under the decoder lock: the pair being made.
    double PendingX = 0.0, PendingY = 0.0;
    bool HaveX = false, HaveY = false;
    uint64_t PairCommand = 0; // the command that delivered the pair's last value

    TSampleQueue<TXYPoint> Queue;
    std::vector<TXYPoint> Taken;
    // The kept points' extent (finite values only); Extent false while there is none.
    bool Extent = false;
    double LowX = 0, HighX = 0, LowY = 0, HighY = 0;
};
