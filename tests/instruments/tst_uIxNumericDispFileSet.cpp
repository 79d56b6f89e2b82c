// The numeric display in project files: every setting survives a save and a load.
#include <QLabel>
#include <gtest/gtest.h>

#include "common/uConvert.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxKinds.h"
#include "instruments/uIxNumericDisp.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

namespace {

// Writes displays to a project file and reads them back, checking the exact text once and the
// round trip once. The first test fixes entry order and default values; the second changes the
// settings of two displays, saves, destroys them, loads and saves again. Destroying them before
// the load matters, because old and new displays would otherwise be saved together.
class NumericDispFileSetTest : public ::testing::Test {
protected:
    void SetUp() override { DecimalSeparator = ','; }

    static void CloseProject() { TInstrumentHost::DestroyElements(); }
    std::string Save(const std::string& name) { return Project.Save(name); }

    TProjectHost Project;
};

TEST_F(NumericDispFileSetTest, WritesItsEntriesInOrderWithTheDefaults)
{
    TIxNumericDisp::CreateOnSheet();
    const std::string bytes = Save("defaults.orvp");
    // The default font depends on the machine; everything else is fixed.
    const size_t font = bytes.find("font name=");
    ASSERT_NE(font, std::string::npos);
    const size_t fontEnd = bytes.find("\r\n", font);
    // The file is compared in two parts around the font line, so an added, missing or moved entry
    // still fails.
    EXPECT_EQ(bytes.substr(0, font),
              "IXNUMERICDISP\r\ndenom \"\"\r\nsource \"\"\r\nunit \"\"\r\nposition x=0 y=0\r\n"
              "size x=200 y=50\r\nshowName false\r\nshowSource false\r\nshowUnit false\r\n"
              "decimal 2\r\nfixedDecimal false\r\n");
    // Of the font line only the size is checked, searched from the line's start on.
    EXPECT_NE(bytes.find(" size=16", font), std::string::npos);
    // The + 2 steps over the carriage return and line feed that end the font line.
    EXPECT_EQ(bytes.substr(fontEnd + 2),
              "bckGndColor $00FFFFFF\r\nframeColor $00C0C0C0\r\nframewidth 6\r\n");
}

TEST_F(NumericDispFileSetTest, EverySettingSurvivesSaveAndLoadToIdenticalBytes)
{
    // Most values shift with i, so settings that landed on the wrong display would show up.
    for (int i = 0; i < 2; ++i) {
        auto* d = TIxNumericDisp::CreateOnSheet();
        d->SetElemName("Spannung " + std::to_string(i));
        d->SetSource("#5*" + std::to_string(i + 2));
        d->SetUnitText("V");
        d->SetLeft(30 + i);
        d->SetTop(40 + i);
        d->SetWidth(250 + i);
        d->SetHeight(70 + i);
        d->SetShowName(true);
        d->SetShowSource(true);
        d->SetShowUnit(true);
        d->SetDecimals(3 + i);
        d->SetFixedDecimals(true);
        TFontValue font;
        font.Name = "DejaVu Sans";
        font.Size = 11 + i;
        font.Color = 0x0000FF;
        font.Bold = true;
        font.Underline = true;
        d->SetFont(font);
        d->SetBackgroundColor(0x00FFEE);
        d->SetFrameColor(0x123456);
        d->SetFrameWidth(2 + i);
    }
    const std::string first = Save("first.orvp");

    CloseProject();
    bool ok = false;
    TFileLoad::LoadFile(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ElementList.size(), 2u);
    // Loading keeps the order of creation, so index 1 is the display made with i = 1: 3 + 1 = 4
    // decimals, at 31, 41 and 251 by 71 in size.
    auto* second = static_cast<TIxNumericDisp*>(ElementList[1]);
    EXPECT_EQ(second->ElemName, "Spannung 1");
    EXPECT_EQ(second->Decimals, 4);
    EXPECT_EQ(second->geometry(), QRect(31, 41, 251, 71));
    EXPECT_EQ(second->GetFont().Name, "DejaVu Sans");
    // The whole caption; at this size the label shows it shortened beside "0,0000V".
    EXPECT_EQ(second->GetCaptionText(), "Spannung 1=#5*3=");

    // Covers the settings not read back one by one above: any of them lost in the load would
    // change the bytes.
    EXPECT_EQ(Save("second.orvp"), first);
}

} // namespace
