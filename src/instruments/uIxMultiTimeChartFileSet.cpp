// The multi time chart's section of project files, entries in the order they are written.
#include <string>

#include "instruments/uIxEntries.h"
#include "instruments/uIxMultiTimeChart.h"
#include "projects/uFileLoader.h"

// Accessors count curves from 0 and file keys from 1: curve 0 is stored as "source1",
// "source1Active" and "curve1Color", curve 3 as "source4", "source4Active" and "curve4Color".
void TIxMultiTimeChart::BuildFileSet(TFLSet& section)
{
    using T = TIxMultiTimeChart;
    AddNameEntry(section);
    // The lambdas capture the curve by value because they are called long after the loop has
    // ended; a reference would dangle.
    for (int curve = 0; curve < CurveCount; ++curve)
        section.String<T>("source" + std::to_string(curve + 1),
                          [curve](T& chart) { return chart.GetCurveSource(curve); },
                          [curve](T& chart, const std::string& source) {
                              // "source1" ends in the chart's own SetSource, the other three in
                              // the sub-elements, which exist as soon as the constructor has run.
                              chart.SetCurveSource(curve, source);
                          });
    section.String<T>("unit", &T::GetUnitText, &T::SetUnitText);
    AddGeometryEntries(section);
    AddShowNameEntry(section, "showName");
    section.Bool<T>("showUnit", &T::GetShowUnit, &T::SetShowUnit);
    // The flags are a loop of their own, since the file keeps them apart from the formulas.
    for (int curve = 0; curve < CurveCount; ++curve)
        section.Bool<T>("source" + std::to_string(curve + 1) + "Active",
                        [curve](T& chart) { return chart.GetActive(curve); },
                        [curve](T& chart, bool active) { chart.SetActive(curve, active); });
    AddChartScaleEntries(section);
    for (int curve = 0; curve < CurveCount; ++curve)
        section.Color<T>("curve" + std::to_string(curve + 1) + "Color",
                         [curve](T& chart) { return chart.GetCurveColor(curve); },
                         [curve](T& chart, uint32_t color) { chart.SetCurveColor(curve, color); });
    AddChartFrameEntries(section);
}
