/*
 * Builds the parts of a property listing that the instruments have in common. BeginListing comes
 * first, because it registers the listing that the later rows are appended to; the kind adds its
 * own rows in between, and EndListing closes with the description.
 */
#include "instruments/uIxRows.h"

#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxControls.h"

void BeginListing(int kind, const QString& title)
{
    RegisterListing(new TEEListing, kind);
    TEEETitel::Add(title);
    TEEELinie::Add();
}

void AddNameRow()
{
    using T = TIxElementBase;
    TEEEZeichenUAuswahl::Add<T>("Name", "Zeigen", &T::GetElemName, &T::SetElemName,
                                &T::GetShowName, &T::SetShowName);
}

void AddInputRow()
{
    using T = TIxElementBase;
    TEEEEingangUAuswahl::Add<T>(&T::GetSource, &T::SetSource, &T::GetShowSource,
                                &T::SetShowSource);
}

void AddOutputRow()
{
    using T = TIxElementBase;
    // The output row edits the same formula property as the input row; only the row type differs,
    // so an element uses one or the other.
    TEEEAusgangUAuswahl::Add<T>(&T::GetSource, &T::SetSource, &T::GetShowSource,
                                &T::SetShowSource);
}

void AddGeometryRows()
{
    using T = TIxElement;
    // The block brings its own separators at both ends, so a caller adds none around it.
    TEEELinie::Add();
    TEEEIntPaar::Add<T>("Position", "X =", "Y =", &T::GetLeft, &T::SetLeft, &T::GetTop,
                        &T::SetTop);
    TEEEIntPaar::Add<T>("Abmaße", "Breite", "Höhe", &T::GetWidth, &T::SetWidth, &T::GetHeight,
                        &T::SetHeight);
    TEEELinie::Add();
}

void EndListing(int descriptionHeight, const QString& description)
{
    TEEELinie::Add();
    TEEEBeschreibung::Add(descriptionHeight, description);
    TEEELinie::Add();
}
