// The numeric display's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxNumericDisp.h"
#include "projects/uFileLoader.h"

// Each entry ties a key to a getter and setter pair, and the calls are chained on the section, so
// moving a call moves the entry in the file. The keys are what stored projects carry; a renamed
// key no longer matches them.
void TIxNumericDisp::BuildFileSet(TFLSet& section)
{
    using T = TIxNumericDisp;
    AddNameEntry(section);
    AddSourceEntry(section);
    section.String<T>("unit", &T::GetUnitText, &T::SetUnitText);
    AddGeometryEntries(section);
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    // Only the flag is registered here; the unit's text has its own entry before the geometry.
    section.Bool<T>("showUnit", &T::GetShowUnit, &T::SetShowUnit)
        .Integer<T>("decimal", &T::GetDecimals, &T::SetDecimals)
        .Bool<T>("fixedDecimal", &T::GetFixedDecimals, &T::SetFixedDecimals)
        .Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
