// The spectrum's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxSpectrum.h"
#include "projects/uFileLoader.h"

// Binds each project-file entry of a spectrum to a getter and setter pair, so one table describes
// both what is written and how a read value is applied. Window and scale go through their name
// accessors, so files hold words that don't depend on enumerator order.
void TIxSpectrum::BuildFileSet(TFLSet& section)
{
    using T = TIxSpectrum;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    section.Real<T>("period", &T::GetSamplePeriod, &T::SetSamplePeriod)
        .Integer<T>("length", &T::GetLength, &T::SetLength)
        .String<T>("window", &T::GetWindowName, &T::SetWindowName)
        .String<T>("scale", &T::GetScaleName, &T::SetScaleName)
        .Integer<T>("averaging", &T::GetAveraging, &T::SetAveraging)
        .Color<T>("color", &T::GetCurveColor, &T::SetCurveColor);
    AddChartBackgroundEntries(section);
    AddChartFrameEntries(section);
    AddChartGridEntry(section);
}
