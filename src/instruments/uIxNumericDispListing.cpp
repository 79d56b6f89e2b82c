// The property rows of the numeric display, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRows.h"

namespace {
// The example adds up as 12,3 + 1 = 13,3. The adjacent literals join into one string, so the only
// line break in it is the one written before "Bsp".
const char* const Description =
    "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten "
    "Berechnungsvorschrift bestimmt. Eingangswerte müssen als Zahlenwert (\"F\") formatiert "
    "sein \r\n"
    "Bsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\"";
} // namespace

// Each call appends to the listing that BeginListing registers, so the order of the calls is the
// order in the panel, and EndListing has to come last.
void TIxNumericDisp::BuildEditorListing()
{
    using T = TIxNumericDisp;
    BeginListing(KindCode, "Numerische Digitalanzeige");
    AddNameRow();
    AddInputRow();
    // One row edits two properties, the unit's text and the flag that shows it.
    TEEEZeichenUAuswahl::Add<T>("Einheit", "Zeigen", &T::GetUnitText, &T::SetUnitText,
                                &T::GetShowUnit, &T::SetShowUnit);
    AddGeometryRows();
    TEEEIntFeld::Add<T>("Nachkommastellen", &T::GetDecimals, &T::SetDecimals);
    TEEEAuswahlFeld::Add<T>("Feste Kommastellen", "", &T::GetFixedDecimals,
                            &T::SetFixedDecimals);
    TEEELinie::Add();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Hintergrundfarbe", &T::GetBackgroundColor, &T::SetBackgroundColor);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    // The text holds umlauts as UTF-8 bytes, hence the explicit conversion; 140 is the height of
    // the description row.
    EndListing(140, QString::fromUtf8(Description));
}
