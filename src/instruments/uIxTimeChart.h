#pragma once
// The time chart ("Zeitdiagramm"): the result of its formula sampled at a fixed period on the
// chart's own timer thread, independent of how often values arrive, and drawn as a curve over
// the seconds since the recording started. The shared chart (uIxChartBase) does the work.
#include "instruments/uIxChartBase.h"

class TFLSet;

class TIxTimeChart : public TIxChartBase {
    Q_OBJECT
public:
    explicit TIxTimeChart(QWidget* owner);

    static constexpr int KindCode = 3;
    // A new time chart on InstrumentSheet, shown. GUI thread.
    static TIxTimeChart* CreateOnSheet() { return NewOnSheet<TIxTimeChart>(); }
    // The class's property rows (uIxTimeChartListing) and file section (uIxTimeChartFileSet),
    // built once at start-up.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    // "Farbe Messkurve". GUI thread.
    uint32_t GetCurveColor() const { return TIxChartBase::GetCurveColor(0); }
    void SetCurveColor(uint32_t color) { TIxChartBase::SetCurveColor(0, color); }
};
