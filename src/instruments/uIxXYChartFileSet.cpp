// The XY chart's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxXYChart.h"
#include "projects/uFileLoader.h"

void TIxXYChart::BuildFileSet(TFLSet& section)
{
    using T = TIxXYChart;
    AddNameEntry(section);
    // X is the chart's own formula, Y that of the sub-element; both are stored in this one
    // section.
    section.String<T>("xSource", &T::GetSource, &T::SetSource)
        .String<T>("ySource", &T::GetYSource, &T::SetYSource);
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    // Values from a file pass through the same setters as the panel's: a keep of 0 becomes 2, and
    // an unknown style word leaves the style as it is.
    section.Integer<T>("keep", &T::GetKeep, &T::SetKeep)
        .String<T>("style", &T::GetStyleName, &T::SetStyleName)
        .Color<T>("color", &T::GetCurveColor, &T::SetCurveColor)
        .Real<T>("xMin", &T::GetXMin, &T::SetXMin)
        .Real<T>("xMax", &T::GetXMax, &T::SetXMax)
        .Bool<T>("xAuto", &T::GetXAuto, &T::SetXAuto)
        .Real<T>("yMin", &T::GetYMin, &T::SetYMin)
        .Real<T>("yMax", &T::GetYMax, &T::SetYMax)
        .Bool<T>("yAuto", &T::GetYAuto, &T::SetYAuto);
    // Background, frame and grid come from helpers shared between instruments.
    AddChartBackgroundEntries(section);
    AddChartFrameEntries(section);
    AddChartGridEntry(section);
}
