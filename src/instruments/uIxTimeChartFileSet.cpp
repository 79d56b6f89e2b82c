// The time chart's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxTimeChart.h"
#include "projects/uFileLoader.h"

void TIxTimeChart::BuildFileSet(TFLSet& section)
{
    using T = TIxTimeChart;
    AddNameEntry(section);
    AddSourceEntry(section);
    // The unit's text and its visibility are separate entries, so a hidden unit keeps its text in
    // the file.
    section.String<T>("unit", &T::GetUnitText, &T::SetUnitText);
    AddGeometryEntries(section);
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    section.Bool<T>("showUnit", &T::GetShowUnit, &T::SetShowUnit);
    AddChartScaleEntries(section);
    // The casts spell out the accessors without a curve index; TIxChartBase has functions of the
    // same names that take one, and these forward to its curve 0.
    section.Color<T>("curveColor", static_cast<uint32_t (T::*)() const>(&T::GetCurveColor),
                     static_cast<void (T::*)(uint32_t)>(&T::SetCurveColor));
    AddChartFrameEntries(section);
}
