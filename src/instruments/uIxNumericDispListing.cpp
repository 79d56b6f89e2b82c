// The property rows of the numeric display, in the order the property panel shows them.
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxNumericDisp.h"

namespace {
const char* const Description =
    "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten "
    "Berechnungsvorschrift bestimmt. Eingangswerte müssen als Zahlenwert (\"F\") formatiert "
    "sein \r\n"
    "Bsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\"";
} // namespace

void TIxNumericDisp::BuildEditorListing()
{
    using T = TIxNumericDisp;
    RegisterListing(new TEEListing, 2);
    TEEETitel::Add("Numerische Digitalanzeige");
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add<T>("Name", "Zeigen", &T::GetElemName, &T::SetElemName,
                                &T::GetShowName, &T::SetShowName);
    TEEEEingangUAuswahl::Add<T>(&T::GetSource, &T::SetSource, &T::GetShowSource,
                                &T::SetShowSource);
    TEEEZeichenUAuswahl::Add<T>("Einheit", "Zeigen", &T::GetUnitText, &T::SetUnitText,
                                &T::GetShowUnit, &T::SetShowUnit);
    TEEELinie::Add();
    TEEEIntPaar::Add<T>("Position", "X =", "Y =", &T::GetLeft, &T::SetLeft, &T::GetTop,
                        &T::SetTop);
    TEEEIntPaar::Add<T>("Abmaße", "Breite", "Höhe", &T::GetWidth, &T::SetWidth, &T::GetHeight,
                        &T::SetHeight);
    TEEELinie::Add();
    TEEEIntFeld::Add<T>("Nachkommastellen", &T::GetDecimals, &T::SetDecimals);
    TEEEAuswahlFeld::Add<T>("Feste Kommastellen", "", &T::GetFixedDecimals,
                            &T::SetFixedDecimals);
    TEEELinie::Add();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Hintergrundfarbe", &T::GetBackgroundColor, &T::SetBackgroundColor);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    TEEELinie::Add();
    TEEEBeschreibung::Add(140, QString::fromUtf8(Description));
    TEEELinie::Add();
}
