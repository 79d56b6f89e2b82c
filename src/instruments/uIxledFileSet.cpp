// The LED's section of project files, entries in the order they are written. The dark colour
// follows from the lamp colour and is not written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxled.h"
#include "projects/uFileLoader.h"

void TIxled::BuildFileSet(TFLSet& section)
{
    using T = TIxled;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddShowNameEntry(section, "showDenom");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    section.Color<T>("ledColor", &T::GetLedColor, &T::SetLedColor)
        .Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
