// The property rows of the push button, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxRows.h"

namespace {
const char* const Description =
    "Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). Im Modus "
    "\"Ein-Aus-Signal\" wird beim Durchdrücken des Tasters der Wert 1 und beim Loslassen der "
    "Wert 0 gesendet.\r\n"
    "Bsp: Mit Ausgang \"#5\" erzeugt ein Drücken den Befehl \"#5F1;\"";
} // namespace

// All rows are added between BeginListing and EndListing, in panel order. The button has an output
// row where the gauge has an input row, because it sends and does not display.
void TIxButton::BuildEditorListing()
{
    using T = TIxButton;
    BeginListing(KindCode, "Taster");
    AddNameRow();
    AddOutputRow();
    AddGeometryRows();
    // Switches when the button sends: off, B1MouseClick sends "F1"; on, B1MouseDown sends "F1" and
    // B1MouseUp "F0".
    TEEEAuswahlFeld::Add<T>("Ein-Aus-Signal", "Aktiv", &T::GetDoubleNotify, &T::SetDoubleNotify);
    TEEELinie::Add();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    EndListing(140, QString::fromUtf8(Description));
}
