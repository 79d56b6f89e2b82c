// The analog gauge's section of project files, entries in the order they are written.
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxEntries.h"
#include "projects/uFileLoader.h"

// Each entry ties a key of the project file to a getter and setter pair of this class. The key is
// the stored name, so keep the spelling of existing ones even where it is uneven, as in
// "bckGndColor" beside "framewidth".
void TIxAnalogDisp::BuildFileSet(TFLSet& section)
{
    using T = TIxAnalogDisp;
    AddNameEntry(section);
    AddSourceEntry(section);
    section.String<T>("unit", &T::GetUnitText, &T::SetUnitText);
    // The key is an argument because the classes differ in it: the push button stores the same
    // flag as "showDenom".
    AddShowNameEntry(section, "showName");
    AddShowSourceEntry(section);
    section.Bool<T>("showUnit", &T::GetShowUnit, &T::SetShowUnit);
    AddGeometryEntries(section);
    // One chained statement: a new entry goes in before the semicolon, at the place where it is to
    // be written.
    section.Bool<T>("scaleLabeling", &T::GetShowScaleLabels, &T::SetShowScaleLabels)
        .Integer<T>("decimal", &T::GetLabelDecimals, &T::SetLabelDecimals)
        .Real<T>("minScale", &T::GetMinValue, &T::SetMinValue)
        .Real<T>("maxScale", &T::GetMaxValue, &T::SetMaxValue)
        .Integer<T>("spacing", &T::GetDivisions, &T::SetDivisions)
        .Integer<T>("subspacing", &T::GetSubDivisions, &T::SetSubDivisions)
        .Real<T>("thickness", &T::GetThickness, &T::SetThickness)
        .Real<T>("subThickness", &T::GetSubThickness, &T::SetSubThickness)
        .Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color<T>("scaleBckGndColor", &T::GetScaleBackColor, &T::SetScaleBackColor)
        .Color<T>("needleColor", &T::GetNeedleColor, &T::SetNeedleColor)
        .Color<T>("scaleColor", &T::GetScaleColor, &T::SetScaleColor)
        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
