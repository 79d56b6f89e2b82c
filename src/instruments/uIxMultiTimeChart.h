#pragma once
// The multi time chart ("Mehrfach-Zeitdiagramm"): the time chart widened to four formulas,
// sampled together and drawn as four curves on one time line. Curve 1 is the chart's own
// formula; curves 2 to 4 belong to three hidden sub-elements that the dependency build
// registers like any element. A curve without its "Aktiv" mark is hidden but keeps recording.
#include <array>

#include "instruments/uIxChartBase.h"

class TFLSet;

class TIxMultiTimeChart : public TIxChartBase {
    Q_OBJECT
public:
    static constexpr int CurveCount = 4;

    explicit TIxMultiTimeChart(QWidget* owner);

    static constexpr int KindCode = 4;
    // A new multi time chart on InstrumentSheet, shown. GUI thread.
    static TIxMultiTimeChart* CreateOnSheet() { return NewOnSheet<TIxMultiTimeChart>(); }
    // The class's property rows (uIxMultiTimeChartListing) and file section
    // (uIxMultiTimeChartFileSet), built once at start-up.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    std::array<bool, CurveCount> Active{true, true, true, true};

    // Accessors of the curve rows and entries, curve 0 to 3. GUI thread.
    // Curve 0's formula is the chart's own Source; curves 1 to 3 are their sub-elements'.
    std::string GetCurveSource(int curve) const;
    void SetCurveSource(int curve, const std::string& source);
    bool GetActive(int curve) const { return Active.at(static_cast<size_t>(curve)); }
    void SetActive(int curve, bool active);
};
