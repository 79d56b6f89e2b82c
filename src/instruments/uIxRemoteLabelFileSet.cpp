// The remote label's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxRemoteLabel.h"
#include "projects/uFileLoader.h"

void TIxRemoteLabel::BuildFileSet(TFLSet& section)
{
    using T = TIxRemoteLabel;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddGeometryEntries(section);
    section.Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
