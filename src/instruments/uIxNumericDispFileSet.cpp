// The numeric display's section of project files, entries in the order they are written.
#include "instruments/uIxNumericDisp.h"
#include "projects/uFileLoader.h"

void TIxNumericDisp::BuildFileSet()
{
    using T = TIxNumericDisp;
    ClassFileSet = &DeclareSection("IXNUMERICDISP", &T::CreateOnSheet)
                        .String<T>("denom", &T::GetElemName, &T::SetElemName)
                        .String<T>("source", &T::GetSource, &T::SetSource)
                        .String<T>("unit", &T::GetUnitText, &T::SetUnitText)
                        .IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop)
                        .IntXY<T>("size", &T::GetWidth, &T::SetWidth, &T::GetHeight, &T::SetHeight)
                        .Bool<T>("showName", &T::GetShowName, &T::SetShowName)
                        .Bool<T>("showSource", &T::GetShowSource, &T::SetShowSource)
                        .Bool<T>("showUnit", &T::GetShowUnit, &T::SetShowUnit)
                        .Integer<T>("decimal", &T::GetDecimals, &T::SetDecimals)
                        .Bool<T>("fixedDecimal", &T::GetFixedDecimals, &T::SetFixedDecimals)
                        .Font<T>("font", &T::GetFont, &T::SetFont)
                        .Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
                        .Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
                        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
