// The LED on a real sheet: lamp colour from the value, its dark colour, its caption, values
// from the decoder and from a reader thread shown on the GUI thread without a refresh tick, and
// its project-file section.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "common/uConvert.h"
#include "instruments/DecodeHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxled.h"

namespace {

constexpr uint32_t Lit = 0x07F113;
constexpr uint32_t Dark = 0x001801;
// One frame of a 60 Hz screen, in milliseconds.
constexpr int ScreenFrameMs = 17;

class LedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Led = TIxled::CreateOnSheet();
    }

    // Waits until the lamp shows the colour; false after twenty seconds.
    bool WaitForLamp(uint32_t color)
    {
        return QTest::qWaitFor([&] { return Led->Frame->BrushColor == color; }, 20000);
    }

    // Waits until the lamp has settled: the colour, and still the colour after the longest
    // time a state is held, counted in lamp frames by a timer of the frame's length (a busy
    // machine delays it as much as the lamp's own).
    bool SettlesAt(uint32_t color)
    {
        if (!WaitForLamp(color))
            return false;
        QTimer frames;
        int passed = 0;
        QObject::connect(&frames, &QTimer::timeout, [&passed] { ++passed; });
        frames.start(TIxled::LampFrameMs);
        if (!QTest::qWaitFor([&passed] { return passed >= 3; }, 20000))
            return false;
        return Led->Frame->BrushColor == color;
    }

    TInstrumentHost Host;
    TIxled* Led = nullptr;
};

TEST_F(LedTest, StartsAsADarkFiftyByFiftyLampOutsideTheRefreshList)
{
    EXPECT_EQ(Led->Kind, 9);
    EXPECT_EQ(Led->TypeName, "IxLed");
    EXPECT_EQ(Led->InputKind, 1);
    EXPECT_FALSE(Led->Refreshed);
    EXPECT_EQ(Led->geometry(), QRect(0, 0, 50, 50));
    EXPECT_EQ(Led->LedColor, Lit);
    EXPECT_EQ(Led->DarkColor, Dark);
    EXPECT_EQ(Led->Frame->BrushColor, Dark);
    EXPECT_EQ(Led->GetFrameColor(), 0xC0C0C0u);
    EXPECT_EQ(Led->Frame->PenWidth, 6);
    EXPECT_EQ(Led->CaptionLabel->text(), "");
    EXPECT_EQ(Led->GetFont().Color, 0x808080u);
    EXPECT_EQ(Led->CaptionLabel->geometry(), QRect(6, 6, 38, 38));
    EXPECT_NE(Led->EditComp, nullptr);
}

TEST_F(LedTest, LightsFromHalfUpwardsAndIsDarkOtherwise)
{
    struct Case {
        double Value;
        bool Lit;
    };
    const Case cases[] = {
        {0.49, false}, {0.5, true}, {1, true}, {-3, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // From the other state, so that the case has something to change.
        Led->SetValue(c.Lit ? 0 : 1);
        ASSERT_TRUE(SettlesAt(c.Lit ? Dark : Lit));
        Led->SetValue(c.Value);
        EXPECT_TRUE(SettlesAt(c.Lit ? Lit : Dark));
        EXPECT_EQ(Led->LampLit, c.Lit);
    }
}

TEST_F(LedTest, ACommandLightsTheLampWithoutARefreshTick)
{
    TDecodeHost formulas;
    Led->SetSource("#5");
    formulas.Build();
    ASSERT_FALSE(Connection->AliveTimer->isActive());
    formulas.Decode("#5F1;");
    EXPECT_TRUE(WaitForLamp(Lit));
    formulas.Decode("#5F0;");
    EXPECT_TRUE(WaitForLamp(Dark));
    EXPECT_TRUE(std::find(RefreshList.begin(), RefreshList.end(), Led) == RefreshList.end());
}

TEST_F(LedTest, ABlinkBetweenTwoFramesLightsTheLampForAFrame)
{
    struct Case {
        double First;
        double Second;
        uint32_t Blink;
        uint32_t End;
    };
    const Case cases[] = {
        {1, 0, Lit, Dark}, // on and off again
        {0, 1, Dark, Lit}, // and, from lit, off and on again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.First);
        Led->SetValue(c.Second);
        ASSERT_TRUE(SettlesAt(c.End));
        // Both values arrive from a reader while the GUI thread is busy.
        std::jthread reader([&] {
            int owner = 0;
            TDecoderLock lock(&owner);
            Led->SetValue(c.First);
            Led->SetValue(c.Second);
        });
        reader.join();
        // The lamp update the reader queued is already waiting: handle it, then time the blink.
        QCoreApplication::processEvents();
        QElapsedTimer shown;
        shown.start();
        ASSERT_EQ(Led->Frame->BrushColor, c.Blink);
        ASSERT_TRUE(WaitForLamp(c.End));
        EXPECT_GE(shown.elapsed(), ScreenFrameMs);
    }
}

TEST_F(LedTest, AFloodFromAReaderEndsInTheStateOfTheLastValue)
{
    TDecodeHost formulas;
    Led->SetSource("#5");
    formulas.Build();
    for (bool lastLit : {true, false}) {
        SCOPED_TRACE(lastLit);
        constexpr int Count = 100000;
        std::atomic<bool> done = false;
        std::jthread reader([&] {
            for (int i = 0; i < Count; ++i)
                formulas.Decode(i % 2 == (lastLit ? 1 : 0) ? "#5F1;" : "#5F0;");
            done = true;
        });
        // The GUI thread keeps handling events while the values pour in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
        reader.join();
        EXPECT_TRUE(SettlesAt(lastLit ? Lit : Dark));
    }
}

TEST_F(LedTest, ANewColourRepaintsAtOnceLitOrDark)
{
    Led->SetLedColor(0xFF0000); // pure blue
    EXPECT_EQ(Led->DarkColor, 0x190000u);
    EXPECT_EQ(Led->Frame->BrushColor, 0x190000u);

    Led->SetValue(1);
    ASSERT_TRUE(WaitForLamp(0xFF0000));
    Led->SetLedColor(0x00FFFF);
    EXPECT_EQ(Led->Frame->BrushColor, 0x00FFFFu);
    EXPECT_EQ(Led->DarkColor, 0x001919u);

    // "Werte löschen" leaves the lamp as it is.
    Led->ResetValue();
    EXPECT_TRUE(SettlesAt(0x00FFFF));
}

TEST_F(LedTest, DimColorScalesEachByteAndTruncates)
{
    EXPECT_EQ(DimColor(0x07F113, 0.1), 0x001801u);
    EXPECT_EQ(DimColor(0xFF0000, 0.1), 0x190000u);
    EXPECT_EQ(DimColor(0xFFFFFF, 0.5), 0x7F7F7Fu);
    EXPECT_EQ(DimColor(0x123456, 0.0), 0x000000u);
    EXPECT_EQ(DimColor(0x123456, 1.0), 0x123456u);
}

TEST_F(LedTest, CaptionShowsNameAndFormulaAsChosen)
{
    struct Case {
        bool ShowName;
        bool ShowSource;
        const char* Caption;
    };
    const Case cases[] = {
        {false, false, ""}, {true, false, "Pumpe"}, {false, true, "=#5"}, {true, true, "Pumpe=#5"},
    };
    Led->SetElemName("Pumpe");
    Led->SetSource("#5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        Led->SetShowName(c.ShowName);
        Led->SetShowSource(c.ShowSource);
        EXPECT_EQ(Led->CaptionLabel->text(), c.Caption);
    }
    Led->SetSource("#7");
    EXPECT_EQ(Led->CaptionLabel->text(), "Pumpe=#7");
}

TEST_F(LedTest, TheCaptionStaysInsetByTheFrameWidth)
{
    Led->SetWidth(120);
    Led->SetHeight(60);
    EXPECT_EQ(Led->CaptionLabel->geometry(), QRect(6, 6, 108, 48));
    Led->SetFrameWidth(10);
    EXPECT_EQ(Led->Frame->PenWidth, 10);
    EXPECT_EQ(Led->CaptionLabel->geometry(), QRect(10, 10, 100, 40));
    Led->SetFrameWidth(70);
    EXPECT_EQ(Led->CaptionLabel->size(), QSize(0, 0));
}

TEST(LedFileSetTest, WritesItsSectionInOrderWithoutTheDarkColour)
{
    DecimalSeparator = ',';
    TProjectHost project;
    TIxled::CreateOnSheet()->SetLedColor(0xFF0000);
    const std::string bytes = project.Save("defaults.orvp");
    const size_t font = bytes.find("font name=");
    ASSERT_NE(font, std::string::npos);
    EXPECT_EQ(bytes.substr(0, font),
              "IXLED\r\ndenom \"\"\r\nsource \"\"\r\nshowDenom false\r\nshowSource false\r\n"
              "position x=0 y=0\r\nsize x=50 y=50\r\nledColor $00FF0000\r\n");
    EXPECT_NE(bytes.find(" color=$00808080", font), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.find("\r\n", font) + 2),
              "frameColor $00C0C0C0\r\nframewidth 6\r\n");
}

// The sheet's font is given in pixels, as on the run sheet; every kind shows it in points.
TEST(LedFileSetTest, ANewLedTakesTheSheetFontAsTheOtherKindsDoAndSavesIt)
{
    TProjectHost project;
    QFont sheetFont(QStringLiteral("Segoe UI"));
    sheetFont.setPixelSize(15);
    project.Sheet.setFont(sheetFont);
    const TFontValue button = TIxButton::CreateOnSheet()->GetFont();
    const TFontValue send = TIxStringSend::CreateOnSheet()->GetFont();
    auto* led = TIxled::CreateOnSheet();
    const TFontValue font = led->GetFont();
    ASSERT_GT(button.Size, 0);
    EXPECT_EQ(send.Size, button.Size);
    EXPECT_EQ(font.Size, button.Size) << "the \"Schriftart\" row shows this size";
    EXPECT_EQ(font.Name, button.Name);
    EXPECT_EQ(font.Color, 0x808080u);
    EXPECT_EQ(led->CaptionLabel->fontMetrics().height(),
              TIxButton::CreateOnSheet()->PushButton->fontMetrics().height());

    const std::string bytes = project.Save("font.orvp");
    const size_t section = bytes.find("IXLED\r\n");
    ASSERT_NE(section, std::string::npos);
    const size_t line = bytes.find("font name=", section);
    ASSERT_NE(line, std::string::npos);
    const std::string fontLine = bytes.substr(line, bytes.find("\r\n", line) - line);
    EXPECT_NE(fontLine.find(" size=" + std::to_string(button.Size) + " "), std::string::npos)
        << fontLine;
}

} // namespace
