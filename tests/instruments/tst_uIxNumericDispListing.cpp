// The numeric display's property rows: their order and captions, and an edit reaching the display.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <memory>

#include "common/uConvert.h"
#include "editing/PropertyTestHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxNumericDisp.h"
#include "protocol/uTerminal.h"

namespace {

// A row as "kind: captions", the captions joined by "|".
std::string Describe(TEEEintrag* row)
{
    auto text = [](const QString& s) { return s.toStdString(); };
    // The first matching cast decides, so a row class derived from another one in this chain has
    // to be tried before its base.
    if (auto* r = dynamic_cast<TEEETitel*>(row))
        return "Titel: " + text(r->Caption);
    if (dynamic_cast<TEEELinie*>(row))
        return "Linie";
    // Gives the height in place of the long text, which the order test compares separately.
    if (auto* r = dynamic_cast<TEEEBeschreibung*>(row))
        return "Beschreibung: " + std::to_string(r->height());
    if (auto* r = dynamic_cast<TEEEEingangUAuswahl*>(row))
        return "EingangUAuswahl: " + text(r->CaptionLabel->text() + "|" + r->CheckBox->text());
    if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(row))
        return "ZeichenUAuswahl: " + text(r->CaptionLabel->text() + "|" + r->CheckBox->text());
    if (auto* r = dynamic_cast<TEEEIntPaar*>(row))
        return "IntPaar: " + text(r->Caption + "|" + r->Label1Text + "|" + r->Label2Text);
    if (auto* r = dynamic_cast<TEEEIntFeld*>(row))
        return "IntFeld: " + text(r->Caption);
    if (auto* r = dynamic_cast<TEEEAuswahlFeld*>(row))
        return "AuswahlFeld: " + text(r->CaptionLabel->text() + "|" + r->CheckBox->text());
    if (auto* r = dynamic_cast<TEEEFont*>(row))
        return "Font: " + text(r->Caption);
    if (auto* r = dynamic_cast<TEEEFarbe*>(row))
        return "Farbe: " + text(r->Caption);
    // A row of a type not handled above then appears as a mismatch in the comparison instead of
    // being passed over.
    return "unknown";
}

// Shows a fresh display in the property editor, so that rows can be read and typed into. The
// listing has to be built before ShowElement, and the rows are then found under code 2, the kind
// of the numeric display.
class NumericDispListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        TIxNumericDisp::BuildEditorListing();
        Display = TIxNumericDisp::CreateOnSheet();
        TPropertyEditor::ShowElement(Display);
    }
    // Positions count from zero and include the separator lines, so a row inserted further up
    // shifts the numbers used below. The casts on the result are unchecked and rely on the order
    // that the first test fixes. at() throws for a missing listing or row.
    TEEEintrag* Row(size_t index) const { return Listings.at(2)->Rows.at(index); }

    TPropertyHost Host;
    TInstrumentHost Instruments;
    TIxNumericDisp* Display = nullptr;
};

TEST_F(NumericDispListingTest, TheListingHasItsRowsInOrderWithTheirCaptions)
{
    // The part before the colon is the row type, so a row replaced by one of another type fails
    // even with the same caption.
    const std::vector<std::string> expected = {
        "Titel: Numerische Digitalanzeige",
        "Linie",
        "ZeichenUAuswahl: Name|Zeigen",
        "EingangUAuswahl: Eingang|Zeigen",
        "ZeichenUAuswahl: Einheit|Zeigen",
        "Linie",
        "IntPaar: Position|X =|Y =",
        "IntPaar: Abmaße|Breite|Höhe",
        "Linie",
        "IntFeld: Nachkommastellen",
        "AuswahlFeld: Feste Kommastellen|",
        "Linie",
        "Font: Schriftart",
        "Farbe: Hintergrundfarbe",
        "Farbe: Rahmenfarbe",
        "IntFeld: Rahmenbreite",
        "Linie",
        "Beschreibung: 140",
        "Linie",
    };
    std::vector<std::string> actual;
    for (TEEEintrag* row : Listings.at(2)->Rows)
        actual.push_back(Describe(row));
    EXPECT_EQ(actual, expected);
    // Row 17 is the last but one, the description. Its example matches the formula: 12.3 + 1 gives
    // "13,3".
    EXPECT_EQ(static_cast<TEEEBeschreibung*>(Row(17))->TextField->toPlainText().toStdString(),
              "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten "
              "Berechnungsvorschrift bestimmt. Eingangswerte müssen als Zahlenwert (\"F\") "
              "formatiert sein \n"
              "Bsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\"");
}

TEST_F(NumericDispListingTest, RowsShowTheDisplaysSettings)
{
    auto* size = static_cast<TEEEIntPaar*>(Row(7));
    EXPECT_EQ(size->Edit1->text(), "200");
    EXPECT_EQ(size->Edit2->text(), "50");
    EXPECT_EQ(static_cast<TEEEIntFeld*>(Row(9))->Edit->text(), "2");
    // Colours appear as a dollar sign and eight hex digits, the form the project file uses too.
    EXPECT_EQ(static_cast<TEEEFarbe*>(Row(13))->Edit->text(), "$00FFFFFF");
    EXPECT_EQ(static_cast<TEEEFarbe*>(Row(14))->Edit->text(), "$00C0C0C0");
    EXPECT_EQ(static_cast<TEEEIntFeld*>(Row(15))->Edit->text(), "6");
}

TEST_F(NumericDispListingTest, EditingNachkommastellenChangesWhatTheDisplayShows)
{
    Display->SetValue(12.34567);
    Display->Refresh();
    EXPECT_EQ(Display->ValueLabel->text(), "12,34");
    // Enter commits the edit, and the label follows without a further Refresh. The stored 12.34567
    // is cut afresh, to "12,3456"; rounding would give "12,3457".
    TypeInto(static_cast<TEEEIntFeld*>(Row(9))->Edit, "4", TFinish::Enter, Host.Other);
    EXPECT_EQ(Display->Decimals, 4);
    EXPECT_EQ(Display->ValueLabel->text(), "12,3456");
}

TEST_F(NumericDispListingTest, EditingThePositionMovesTheDisplay)
{
    // Here the edit is committed by the focus leaving the field. Only the X half of the pair was
    // typed into, so Y must stay 0.
    TypeInto(static_cast<TEEEIntPaar*>(Row(6))->Edit1, "30", TFinish::FocusLoss, Host.Other);
    EXPECT_EQ(Display->x(), 30);
    EXPECT_EQ(Display->y(), 0);
}

} // namespace
