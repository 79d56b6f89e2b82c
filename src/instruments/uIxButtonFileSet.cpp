// The push button's section of project files, entries in the order they are written.
#include "instruments/uIxButton.h"
#include "instruments/uIxEntries.h"
#include "projects/uFileLoader.h"

void TIxButton::BuildFileSet(TFLSet& section)
{
    using T = TIxButton;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddShowNameEntry(section, "showDenom");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    section.Bool<T>("doubleNotify", &T::GetDoubleNotify, &T::SetDoubleNotify)
        .Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
