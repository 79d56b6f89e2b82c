/*
 * Binds the shared keys of a project-file section to accessor pairs of the element classes. Each
 * helper only adds to the section it is handed, so a kind decides the order of its entries by the
 * order of its calls.
 */
#include "instruments/uIxEntries.h"

#include "instruments/uIxControls.h"
#include "projects/uFileLoader.h"

void AddNameEntry(TFLSet& section)
{
    using T = TIxElementBase;
    section.String<T>("denom", &T::GetElemName, &T::SetElemName);
}

void AddSourceEntry(TFLSet& section)
{
    using T = TIxElementBase;
    section.String<T>("source", &T::GetSource, &T::SetSource);
}

void AddShowNameEntry(TFLSet& section, std::string_view key)
{
    using T = TIxElementBase;
    section.Bool<T>(key, &T::GetShowName, &T::SetShowName);
}

void AddShowSourceEntry(TFLSet& section)
{
    using T = TIxElementBase;
    section.Bool<T>("showSource", &T::GetShowSource, &T::SetShowSource);
}

void AddGeometryEntries(TFLSet& section)
{
    using T = TIxElement;
    // Both keys hold a pair with x first, so the horizontal accessors must come before the
    // vertical ones.
    section.IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop)
        .IntXY<T>("size", &T::GetWidth, &T::SetWidth, &T::GetHeight, &T::SetHeight);
}
