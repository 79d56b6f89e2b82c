// The string send instrument's section of project files, entries in the order they are written.
// Its name flag is kept under "showName", unlike the push button's "showDenom".
#include "instruments/uIxEntries.h"
#include "instruments/uIxStringSend.h"
#include "projects/uFileLoader.h"

void TIxStringSend::BuildFileSet(TFLSet& section)
{
    using T = TIxStringSend;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    section.Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color<T>("editBackColor", &T::GetEditColor, &T::SetEditColor)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
