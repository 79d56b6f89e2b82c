// The table recorder's section of project files, entries in the order they are written. The
// columns' formulas and names are written only where set, so an unused column costs no line.
#include <string>

#include "instruments/uIxEntries.h"
#include "instruments/uIxTableRec.h"
#include "projects/uFileLoader.h"

void TIxTableRec::BuildFileSet(TFLSet& section)
{
    using T = TIxTableRec;
    AddNameEntry(section);
    AddShowNameEntry(section, "showDenom");
    AddGeometryEntries(section);
    section.String<T>("file", &T::GetRecFileName, &T::SetRecFileName);
    for (int column = 0; column < ColumnCount; ++column) {
        const std::string number = std::to_string(column + 1);
        section
            .OptionalString<T>(
                "source" + number, [column](T& table) { return table.GetColumnSource(column); },
                [column](T& table, const std::string& source) { table.SetColumnSource(column, source); },
                column == 0 ? "#1" : "")
            .OptionalString<T>(
                "name" + number, [column](T& table) { return table.GetColumnName(column); },
                [column](T& table, const std::string& name) { table.SetColumnName(column, name); },
                "");
    }
    section.String<T>("separator", &T::GetSeparatorName, &T::SetSeparatorName)
        .Bool<T>("sparse", &T::GetSparse, &T::SetSparse);
}
