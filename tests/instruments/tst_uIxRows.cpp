// The property rows the instrument listings share, once for every kind: their captions and
// order, and edits reaching the element through the base accessors.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "editing/PropertyTestHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxRows.h"
#include "protocol/uTerminal.h"

namespace {

class SharedRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginListing(Code, "Testanzeige");
        AddNameRow();
        AddInputRow();
        AddOutputRow();
        AddGeometryRows();
        EndListing(60, "Hilfe");
        Element = new TIxElement(InstrumentSheet);
        Element->Kind = Code;
        TPropertyEditor::ShowElement(Element);
    }
    TEEEintrag* Row(size_t index) const { return Listings.at(Code)->Rows.at(index); }

    static constexpr int Code = 42;
    TPropertyHost Host;
    TInstrumentHost Instruments;
    TIxElement* Element = nullptr;
};

TEST_F(SharedRowsTest, RowsStandInTheirOrderWithTheirCaptions)
{
    const auto& rows = Listings.at(Code)->Rows;
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(static_cast<TEEETitel*>(Row(0))->Caption, "Testanzeige");
    auto captions = [](TEEEintrag* row) {
        auto* r = static_cast<TEEEZeichenUAuswahl*>(row);
        return (r->CaptionLabel->text() + "|" + r->CheckBox->text()).toStdString();
    };
    EXPECT_EQ(captions(Row(2)), "Name|Zeigen");
    EXPECT_NE(dynamic_cast<TEEEEingangUAuswahl*>(Row(3)), nullptr);
    EXPECT_EQ(captions(Row(3)), "Eingang|Zeigen");
    EXPECT_NE(dynamic_cast<TEEEAusgangUAuswahl*>(Row(4)), nullptr);
    EXPECT_EQ(captions(Row(4)), "Signalausgang|Zeigen");
    EXPECT_EQ(static_cast<TEEEIntPaar*>(Row(6))->Caption, "Position");
    EXPECT_EQ(static_cast<TEEEIntPaar*>(Row(7))->Caption, "Abmaße");
    EXPECT_NE(dynamic_cast<TEEEBeschreibung*>(Row(10)), nullptr);
    EXPECT_EQ(Row(10)->height(), 60);
    for (size_t line : {1, 5, 8, 9, 11})
        EXPECT_NE(dynamic_cast<TEEELinie*>(Row(line)), nullptr) << "row " << line;
}

TEST_F(SharedRowsTest, EditsReachTheElementThroughTheBaseAccessors)
{
    auto* name = static_cast<TEEEZeichenUAuswahl*>(Row(2));
    TypeInto(name->Edit, "Druck", TFinish::Enter, Host.Other);
    name->CheckBox->click();
    EXPECT_EQ(Element->ElemName, "Druck");
    EXPECT_TRUE(Element->ShowName);
    static_cast<TEEEZeichenUAuswahl*>(Row(3))->CheckBox->click();
    EXPECT_TRUE(Element->ShowSource);
    TypeInto(static_cast<TEEEIntPaar*>(Row(7))->Edit2, "33", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element->height(), 33);
}

} // namespace
