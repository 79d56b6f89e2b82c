// The remote label on a real sheet: "leer" until a text comes, the texts of its first channel
// shown at the next refresh tick as received, its layout, and its project-file section.
#include <QLabel>
#include <gtest/gtest.h>

#include "common/uConvert.h"
#include "instruments/DecodeHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxRemoteLabel.h"

namespace {

class RemoteLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Label = TIxRemoteLabel::CreateOnSheet();
    }

    QString Shown() const { return Label->ValueLabel->text(); }

    TInstrumentHost Host;
    TDecodeHost Formulas;
    TIxRemoteLabel* Label = nullptr;
};

TEST_F(RemoteLabelTest, StartsAsATwoHundredByFiftyFrameShowingLeer)
{
    EXPECT_EQ(Label->Kind, 5);
    EXPECT_EQ(Label->TypeName, "IxRemoteLabel");
    EXPECT_EQ(Label->InputKind, 2);
    EXPECT_TRUE(Label->Refreshed);
    EXPECT_EQ(Label->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(Label->Text, "leer");
    EXPECT_EQ(Shown(), "leer");
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(6, 6, 188, 38));
    EXPECT_EQ(Label->ValueLabel->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(Label->ValueLabel->wordWrap());
    EXPECT_EQ(Label->ValueLabel->font().pointSize(), 12);
    EXPECT_EQ(Label->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(Label->GetFrameColor(), 0xC0C0C0u);
    EXPECT_NE(Label->EditComp, nullptr);
}

TEST_F(RemoteLabelTest, ShowsTheTextsOfItsFirstChannelAtTheNextTickAsReceived)
{
    struct Case {
        const char* Command;
        const char* Shown;
    };
    const Case cases[] = {
        {"#5SEins;", "Eins"},
        {"#5S;", ""},
        {"#5SZwei;", "Zwei"},
        {"#5F1;", "Zwei"},          // numbers do not reach it
        {"#6SSechs;", "Zwei"},      // nor texts of the formula's other channels
        {"#5Sa\\nb;", "a\\nb"},     // backslash and n stay two characters
        {"#5S<b>fett</b> & mehr;", "<b>fett</b> & mehr"}, // no markup
    };
    Label->SetSource("#5+#6");
    Formulas.Build();
    EXPECT_EQ(Terminal->Kanal[5].Dependants.Count(), 1);
    EXPECT_EQ(Terminal->Kanal[6].Dependants.Count(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        const QString before = Shown();
        Formulas.Decode(c.Command);
        EXPECT_EQ(Shown(), before) << "shown only at the tick";
        Connection->AliveTick();
        EXPECT_EQ(Shown(), QString::fromUtf8(c.Shown));
    }
    EXPECT_EQ(Label->ValueLabel->textFormat(), Qt::PlainText);
}

TEST_F(RemoteLabelTest, AFormulaWithoutAChannelOrThatDoesNotCompileLeavesLeer)
{
    // The lexer alone decides for a text instrument: "#1000" and "#" do not compile.
    for (const char* source : {"1+2", "#1000", "#", ""}) {
        SCOPED_TRACE(source);
        Label->ResetValue();
        Label->SetSource(source);
        Formulas.Build();
        Formulas.Decode("#5SEins;");
        Connection->AliveTick();
        EXPECT_EQ(Shown(), "leer");
    }
}

TEST_F(RemoteLabelTest, ResetShowsLeerAtOnceUntilTheNextText)
{
    Label->SetSource("#5");
    Formulas.Build();
    Formulas.Decode("#5SEins;");
    Connection->AliveTick();
    ASSERT_EQ(Shown(), "Eins");
    Label->ResetValue();
    EXPECT_EQ(Shown(), "leer");
    EXPECT_EQ(Label->Text, "leer");
    Formulas.Decode("#5SZwei;");
    Connection->AliveTick();
    EXPECT_EQ(Shown(), "Zwei");
}

TEST_F(RemoteLabelTest, TheTextStaysInsetByTheFrameWidthAndWraps)
{
    Label->SetFrameWidth(10);
    EXPECT_EQ(Label->Frame->PenWidth, 10);
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(10, 10, 180, 30));
    Label->SetHeight(120);
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(10, 10, 180, 100));

    // A text wider than the label breaks into lines.
    Label->Text = "Die Pumpe im Keller läuft seit heute Morgen ohne Unterbrechung";
    Label->Refresh();
    const QFontMetrics metrics(Label->ValueLabel->font());
    EXPECT_GT(metrics.horizontalAdvance(Label->ValueLabel->text()), 180);
    EXPECT_GT(Label->ValueLabel->heightForWidth(180), metrics.height());

    Label->SetFrameWidth(-1000000000);
    EXPECT_EQ(Label->GetFrameWidth(), 0);
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(0, 0, 200, 120));
}

TEST(RemoteLabelFileSetTest, WritesItsSectionInOrderWithTheDefaults)
{
    DecimalSeparator = ',';
    TProjectHost project;
    TIxRemoteLabel::CreateOnSheet();
    const std::string bytes = project.Save("defaults.orvp");
    const size_t font = bytes.find("font name=");
    ASSERT_NE(font, std::string::npos);
    EXPECT_EQ(bytes.substr(0, font),
              "IXREMOTELABEL\r\ndenom \"\"\r\nsource \"\"\r\nposition x=0 y=0\r\n"
              "size x=200 y=50\r\n");
    EXPECT_NE(bytes.find(" size=12", font), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.find("\r\n", font) + 2),
              "bckGndColor $00FFFFFF\r\nframeColor $00C0C0C0\r\nframewidth 6\r\n");
}

} // namespace
