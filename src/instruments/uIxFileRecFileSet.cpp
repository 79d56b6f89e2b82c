// The file recorder's section of project files, entries in the order they are written.
#include "instruments/uIxEntries.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileLoader.h"

void TIxFileRec::BuildFileSet(TFLSet& section)
{
    using T = TIxFileRec;
    AddNameEntry(section);
    AddSourceEntry(section);
    AddShowNameEntry(section, "showDenom");
    AddShowSourceEntry(section);
    AddGeometryEntries(section);
    section.String<T>("file", &T::GetRecFileName, &T::SetRecFileName)
        .Bool<T>("ordinal", &T::GetNumbering, &T::SetNumbering)
        .Bool<T>("timestamp", &T::GetTimeStamp, &T::SetTimeStamp)
        .Bool<T>("csvfile", &T::GetCsvFormat, &T::SetCsvFormat);
}
