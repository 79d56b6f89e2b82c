// The file recorder's section of project files, entries in the order they are written.
#include "instruments/uIxFileRec.h"
#include "projects/uFileLoader.h"

void TIxFileRec::BuildFileSet()
{
    using T = TIxFileRec;
    ClassFileSet = &DeclareSection("IXFILEREC", &T::CreateOnSheet)
                        .String<T>("denom", &T::GetElemName, &T::SetElemName)
                        .String<T>("source", &T::GetSource, &T::SetSource)
                        .Bool<T>("showDenom", &T::GetShowName, &T::SetShowName)
                        .Bool<T>("showSource", &T::GetShowSource, &T::SetShowSource)
                        .IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop)
                        .IntXY<T>("size", &T::GetWidth, &T::SetWidth, &T::GetHeight, &T::SetHeight)
                        .String<T>("file", &T::GetRecFileName, &T::SetRecFileName)
                        .Bool<T>("ordinal", &T::GetNumbering, &T::SetNumbering)
                        .Bool<T>("timestamp", &T::GetTimeStamp, &T::SetTimeStamp)
                        .Bool<T>("csvfile", &T::GetCsvFormat, &T::SetCsvFormat);
}
