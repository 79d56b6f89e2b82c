#pragma once
// The property rows that the instrument listings share. A listing states only what is its
// own and calls these where its column has the shared rows; each appends to the listing being
// built (CurrentListing). Start-up, GUI thread.
#include <QString>

// A new listing registered under the kind's code, starting with its title and a separator.
void BeginListing(int kind, const QString& title);
// "Name" with "Zeigen": the name and its show flag.
void AddNameRow();
// "Eingang" with "Zeigen": the formula and its show flag.
void AddInputRow();
// "Signalausgang" with "Zeigen": the output channel and its show flag (the sending kinds).
void AddOutputRow();
// A separator, "Position" ("X =", "Y =") and "Abmaße" ("Breite", "Höhe"), a separator.
void AddGeometryRows();
// A separator, the description of the given height and the closing separator.
void EndListing(int descriptionHeight, const QString& description);
