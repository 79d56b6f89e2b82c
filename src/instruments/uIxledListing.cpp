// The property rows of the LED, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxled.h"

namespace {
const char* const Description =
    "Einzelne LED. Leuchtet bei Eingangswerten größer 0,5 und ist sonst dunkel. Beispiel bei "
    "Eingang #5: #5F1; bringt LED zum Leuchten, #5F0; schaltet LED aus. Anzeige wird direkt "
    "übernommen und sollte daher nicht übertrieben oft aktualisiert werden.";
} // namespace

void TIxled::BuildEditorListing()
{
    using T = TIxled;
    // AddNameRow and the other calls without arguments name no kind, so the rows must stand
    // between BeginListing, which receives KindCode, and EndListing.
    BeginListing(KindCode, "LED-Anzeige");
    AddNameRow();
    AddInputRow();
    AddGeometryRows();
    // Goes through the setter, not the field, so that an edit also recomputes DarkColor and
    // recolours the lamp.
    TEEEFarbe::Add<T>("Leuchtfarbe", &T::GetLedColor, &T::SetLedColor);
    TEEELinie::Add();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    // The description contains umlauts, so its bytes are decoded explicitly as UTF-8.
    EndListing(120, QString::fromUtf8(Description));
}
