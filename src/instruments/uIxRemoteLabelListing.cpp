// The property rows of the remote label, in the order the property panel shows them. It has
// no show flags: its name and formula are never shown on the sheet.
#include "editing/uPropertyRows.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxRows.h"

namespace {
const char* const Description =
    "Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang definierten Kanal eingeht.\r\n"
    "Bsp: Mit Eingang \"#5\" erscheint die Anzeige \"Eins\" beim Befehl \"#5SEins;\"";

// "Name" and "Signaleingang" without "Zeigen" boxes.
void AddNameAndInputRows()
{
    using T = TIxElementBase;
    auto* name = new TEEEZeichenfeld;
    name->SetCaption("Name");
    name->Bind<T>(&T::GetElemName, &T::SetElemName);
    auto* input = new TEEEEingang;
    input->SetRowColor(InputRowColor);
    input->Bind<T>(&T::GetSource, &T::SetSource);
}
} // namespace

void TIxRemoteLabel::BuildEditorListing()
{
    using T = TIxRemoteLabel;
    BeginListing(KindCode, "Fernanzeige");
    AddNameAndInputRows();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Hintergrundfarbe", &T::GetBackgroundColor, &T::SetBackgroundColor);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    EndListing(100, QString::fromUtf8(Description));
}
