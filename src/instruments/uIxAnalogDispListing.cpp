// The property rows of the analog gauge, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxRows.h"

namespace {
// Adjacent literals join into one text, and \r\n puts the example on a line of its own. The
// umlauts are UTF-8 bytes, hence the fromUtf8 where the text is used.
const char* const Description =
    "Zeigt Zahlenwert, der sich aus der in Eingang definierten Berechnungsvorschrift bestimmt, "
    "auf einer Analogskala an. Eingangswerte müssen als Zahlenwert (\"F\") formatiert sein \r\n"
    "Bsp: Eingang \"#5\" führt mit Befehl \"#5F12;\" zur Darstellung des Wertes \"12\" auf der "
    "Skala.";

// The scale's range, its divisions and its tick widths: rows without a one-call Add.
void AddScaleRows()
{
    using T = TIxAnalogDisp;
    // The pointer is neither kept nor deleted here; after Bind this function is done with the row.
    auto* range = new TEEERealPaar;
    range->SetCaptions("Skalenbereich", "Min", "Max");
    // Getter and setter of the minimum come first, then those of the maximum, matching the order
    // of the captions. Swapping the pairs would show the maximum under "Min".
    range->Bind<T>(&T::GetMinValue, &T::SetMinValue, &T::GetMaxValue, &T::SetMaxValue);
    TEEELinie::Add();
    auto* divisions = new TEEEIntDoppel;
    divisions->SetCaptions("Teilung", "Feinteilung");
    divisions->Bind<T>(&T::GetDivisions, &T::SetDivisions, &T::GetSubDivisions,
                       &T::SetSubDivisions);
    // One row edits both pen widths: the main ticks' first, the fine ticks' second.
    auto* thickness = new TEEERealDoppel;
    thickness->SetCaptions("Skalenstärke", "Fein");
    thickness->Bind<T>(&T::GetThickness, &T::SetThickness, &T::GetSubThickness,
                       &T::SetSubThickness);
    TEEELinie::Add();
}
} // namespace

// The calls run in panel order between BeginListing and EndListing, so moving a call moves its
// row. AddScaleRows belongs inside this bracket too, as it creates rows of the same listing.
void TIxAnalogDisp::BuildEditorListing()
{
    using T = TIxAnalogDisp;
    BeginListing(KindCode, "Analoganzeige horizontal");
    AddNameRow();
    AddInputRow();
    TEEEZeichenUAuswahl::Add<T>("Einheit", "Zeigen", &T::GetUnitText, &T::SetUnitText,
                                &T::GetShowUnit, &T::SetShowUnit);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add<T>("Skalenbeschriftung", "Zeigen", &T::GetShowScaleLabels,
                            &T::SetShowScaleLabels);
    TEEEIntFeld::Add<T>("Nachkommastellen", &T::GetLabelDecimals, &T::SetLabelDecimals);
    AddGeometryRows();
    // Brings its own separators: one after the range and one after the tick widths, which sets the
    // colour rows below apart.
    AddScaleRows();
    TEEEFarbe::Add<T>("Zeigerfarbe", &T::GetNeedleColor, &T::SetNeedleColor);
    TEEEFarbe::Add<T>("Skalenfarbe", &T::GetScaleColor, &T::SetScaleColor);
    TEEEFarbe::Add<T>("Hintergrundfarbe", &T::GetBackgroundColor, &T::SetBackgroundColor);
    TEEEFarbe::Add<T>("Skalenhintergrund", &T::GetScaleBackColor, &T::SetScaleBackColor);
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    EndListing(140, QString::fromUtf8(Description));
}
