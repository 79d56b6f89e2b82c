// The numeric display on a real sheet: value text, caption layout, setters and defaults.
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "common/uConvert.h"
#include "editing/uEditMode.h"
#include "widgets/uWidgetLook.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxNumericDisp.h"
#include "protocol/uTerminal.h"
#include "widgets/uTextMeasure.h"

namespace {

// Checks what a display shows after its value, format, caption, font or size changes, down to
// exact label rectangles. A value passes through SetValue and appears with the next Refresh, while
// format and layout setters act on the labels at once. The caption and value labels share the area
// inside the frame, and most geometry checks follow from that split. The fixture shows its sheet
// first and then creates one fresh display for each test.
class NumericDispTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Display = TIxNumericDisp::CreateOnSheet();
    }

    // The separator is a global that the format table switches to a point, so it is put back for
    // the tests that follow.
    void TearDown() override { DecimalSeparator = ','; }

    std::string Shown(double value)
    {
        // Storing and showing are separate steps; without the Refresh the label would still hold
        // the previous text.
        Display->SetValue(value);
        Display->Refresh();
        return Display->ValueLabel->text().toStdString();
    }

    TInstrumentHost Host;
    TIxNumericDisp* Display = nullptr;
};

TEST_F(NumericDispTest, StartsAsATwoHundredByFiftyBoxShowingZero)
{
    EXPECT_EQ(Display->Kind, 2);
    EXPECT_EQ(Display->InputKind, 1);
    EXPECT_TRUE(Display->Refreshed);
    EXPECT_EQ(Display->parentWidget(), &Host.Sheet);
    EXPECT_EQ(Display->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(Display->ValueLabel->text(), "0");
    EXPECT_EQ(Display->CaptionLabel->text(), "");
    EXPECT_EQ(Display->ValueLabel->font().pointSize(), 16);
    EXPECT_EQ(Display->ValueLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Display->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(Display->GetFrameColor(), 0xC0C0C0u);
    EXPECT_EQ(Display->Frame->PenWidth, 6);
    EXPECT_EQ(Display->Frame->geometry(), QRect(0, 0, 200, 50));
    // The frame takes 6 pixels on each side: 200 - 12 = 188 wide and 50 - 12 = 38 high. With an
    // empty caption the value gets all of it.
    EXPECT_EQ(Display->ValueLabel->geometry(), QRect(6, 6, 188, 38));
    ASSERT_NE(Display->EditComp, nullptr);
    EXPECT_EQ(Display->EditComp->Target, Display);
    ASSERT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(ElementList[0], Display);
}

TEST_F(NumericDispTest, ShowsTheValueTruncatedToItsDecimalsAndFollowedByTheUnit)
{
    struct Case {
        double Value;
        int Decimals;
        bool Fixed;
        bool ShowUnit;
        char Separator;
        const char* Expected;
    };
    // Digits are cut, not rounded: 12.345 with two decimals gives "12,34". Fixed decimals pad with
    // zeros, so 12 becomes "12,00", and without them no trailing zeros appear. The sign survives
    // the cut, which turns -0.5 with no decimals into "-0", and in exponent form the cut applies
    // to the mantissa, 1.25 to "1,2".
    const Case cases[] = {
        {13.3, 2, false, false, ',', "13,3"},
        {13.3, 2, true, false, ',', "13,30"},
        {12.345, 2, false, false, ',', "12,34"},
        {12.345, 0, false, false, ',', "12"},
        {12, 0, true, false, ',', "12"},
        {12, 2, true, false, ',', "12,00"},
        {12, 2, false, false, ',', "12"},
        {-0.5, 0, false, false, ',', "-0"},
        {5, 2, false, true, ',', "5V"},
        {5, 2, true, true, ',', "5,00V"},
        {13.3, 2, true, false, '.', "13.30"},
        {12.345, 1, false, false, '.', "12.3"},
        {12, 3, true, false, '.', "12.000"},
        {1.25e20, 1, false, false, ',', "1,2E+20"},
    };
    Display->SetUnitText("V");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // Set before the setters and the value, so that every text made for this case uses its
        // separator.
        DecimalSeparator = c.Separator;
        Display->SetDecimals(c.Decimals);
        Display->SetFixedDecimals(c.Fixed);
        Display->SetShowUnit(c.ShowUnit);
        EXPECT_EQ(Shown(c.Value), c.Expected);
    }
}

TEST_F(NumericDispTest, ChangesTheShownTextOnlyOnRefresh)
{
    Display->SetValue(7);
    EXPECT_EQ(Display->ValueLabel->text(), "0");
    Display->Refresh();
    EXPECT_EQ(Display->ValueLabel->text(), "7");

    // A text delivery leaves the number standing; changing the decimals shows it again.
    Display->SetValue(3.25);
    Display->Refresh();
    Display->SetText("abc");
    Display->Refresh();
    EXPECT_EQ(Display->ValueLabel->text(), "3,25");
    // No Refresh follows: the setter rewrites the label itself, from the 3.25 still held, cut to
    // "3,2".
    Display->SetDecimals(1);
    EXPECT_TRUE(Display->ValueIsNumber);
    EXPECT_EQ(Display->ValueLabel->text(), "3,2");
}

TEST_F(NumericDispTest, ResetValueShowsZeroInTheCurrentFormat)
{
    Display->SetDecimals(2);
    Display->SetFixedDecimals(true);
    EXPECT_EQ(Shown(7.5), "7,50");
    // Also without a Refresh, and with the decimals and padding set above.
    Display->ResetValue();
    EXPECT_EQ(Display->Value, 0.0);
    EXPECT_EQ(Display->ValueLabel->text(), "0,00");
}

TEST_F(NumericDispTest, CaptionShowsNameAndFormulaAndPushesTheValueRight)
{
    struct Case {
        bool ShowName;
        bool ShowSource;
        const char* Caption;
    };
    // Each shown part brings its own equals sign, so both together read "T=#5+1=".
    const Case cases[] = {
        {true, true, "T=#5+1="},
        {true, false, "T="},
        {false, true, "#5+1="},
        {false, false, ""},
    };
    Display->SetElemName("T");
    Display->SetSource("#5+1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        Display->SetShowName(c.ShowName);
        Display->SetShowSource(c.ShowSource);
        EXPECT_EQ(Display->CaptionLabel->text(), c.Caption);
        const int w = MeasureTextWidth(c.Caption, Display->CaptionLabel->font());
        // Makes sure the measured width is zero just for the empty caption; otherwise the two
        // rectangles below could agree without any text having moved the value.
        EXPECT_EQ(w > 0, c.Caption[0] != '\0');
        EXPECT_EQ(Display->CaptionLabel->geometry(), QRect(6, 6, w, 38));
        // What the caption takes is missing from the value: it starts w further right and is w
        // narrower, so its right edge stays at 194.
        EXPECT_EQ(Display->ValueLabel->geometry(), QRect(6 + w, 6, 188 - w, 38));
    }
}

TEST_F(NumericDispTest, ALongCaptionIsShortenedAndTheNumberStaysWhole)
{
    Display->SetElemName("Spannung am Eingang des Reglers");
    Display->SetSource("#5*1000");
    Display->SetShowName(true);
    Display->SetShowSource(true);
    Display->SetUnitText("Volt");
    Display->SetShowUnit(true);
    const QString caption = QStringLiteral("Spannung am Eingang des Reglers=#5*1000=");
    const struct {
        double Value;
        const char* Shown;
    } cases[] = {{1234567.5, "1234567,5Volt"}, {0, "0Volt"}, {-98765.25, "-98765,25Volt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(Shown(c.Value), c.Shown) << "the number is never cut";
        const QLabel* value = Display->ValueLabel;
        // The label must be at least as wide as its text, or the number would be clipped on screen
        // although text() is complete.
        EXPECT_GE(value->width(), MeasureTextWidth(value->text(), value->font()));
        const QString shownCaption = Display->CaptionLabel->text();
        EXPECT_TRUE(shownCaption.endsWith(QChar(0x2026))) << shownCaption.toStdString();
        // Without its last character, the ellipsis, the shown text must be an unchanged beginning
        // of the full caption.
        EXPECT_TRUE(caption.startsWith(shownCaption.chopped(1)));
        EXPECT_LE(Display->CaptionLabel->width() + value->width(), 188);
    }

    Display->SetWidth(1000); // room again: the whole caption comes back
    EXPECT_EQ(Display->CaptionLabel->text(), caption);
}

TEST_F(NumericDispTest, ANumberThatDoesNotFitAloneShowsTheOverflowMark)
{
    // Leaves 60 - 12 = 48 pixels inside the frame for caption and number together.
    Display->SetWidth(60);
    Display->SetElemName("Temperatur Kessel");
    Display->SetShowName(true);
    EXPECT_EQ(Shown(12), "12") << "a short number fits beside the shortened caption";
    // Twelve digits exceed those 48 pixels even with no caption, so the mark replaces the number
    // instead of a cut, misleading part of it.
    EXPECT_EQ(Shown(123456789012.0), TIxNumericDisp::OverflowMark.toStdString());
    EXPECT_EQ(Display->CaptionLabel->width(), 0) << "the mark takes the whole width";
    EXPECT_EQ(Shown(7), "7") << "a value that fits again is shown again";
}

TEST_F(NumericDispTest, ANewDisplaysEditFramePictureShowsItsZero)
{
    ASSERT_NE(Display->EditComp, nullptr);
    // No value is set and no Refresh called before, so the frame's picture has to be right from
    // creation on.
    EXPECT_EQ(Display->EditComp->ShownPicture().toImage(), Display->grab().toImage())
        << "the picture of a new display shows its \"0\"";
}

TEST_F(NumericDispTest, EmptyNameOrFormulaAddsNothingToTheCaption)
{
    Display->SetShowName(true);
    Display->SetShowSource(true);
    // With both parts switched on but empty, not even an equals sign remains, and the value keeps
    // the full 188 pixels.
    EXPECT_EQ(Display->CaptionLabel->text(), "");
    EXPECT_EQ(Display->ValueLabel->geometry(), QRect(6, 6, 188, 38));
}

TEST_F(NumericDispTest, UnitIsCutToTenCharacters)
{
    Display->SetUnitText("Kilowattstunden");
    EXPECT_EQ(Display->GetUnitText(), "Kilowattst");
    // Eleven characters, of which the "x" is dropped. Four of the ten kept take two bytes each in
    // UTF-8, so the limit has to count characters; ten bytes would end earlier.
    Display->SetUnitText("µA/m²·s°C!x");
    EXPECT_EQ(Display->GetUnitText(), "µA/m²·s°C!");
    Display->SetShowUnit(true);
    EXPECT_EQ(Shown(1), "1µA/m²·s°C!");
}

TEST_F(NumericDispTest, FrameWidthSetsThePenAndTheInnerMargin)
{
    Display->SetFrameWidth(10);
    EXPECT_EQ(Display->GetFrameWidth(), 10);
    EXPECT_EQ(Display->Frame->PenWidth, 10);
    // The margin follows the pen on all sides: 200 - 20 = 180 and 50 - 20 = 30. At height 80 the
    // inner height becomes 60.
    EXPECT_EQ(Display->ValueLabel->geometry(), QRect(10, 10, 180, 30));
    Display->SetHeight(80);
    EXPECT_EQ(Display->ValueLabel->geometry(), QRect(10, 10, 180, 60));
}

TEST_F(NumericDispTest, FontGoesToBothLabelsAndReadsBack)
{
    TFontValue font;
    font.Name = "DejaVu Sans";
    font.Size = 20;
    font.Color = 0x0000FF;
    font.Bold = true;
    font.Underline = true;
    Display->SetElemName("Druck");
    Display->SetShowName(true);
    Display->SetFont(font);

    EXPECT_EQ(Display->GetFont(), font);
    EXPECT_EQ(FontValueOf(Display->CaptionLabel), font);
    // Font colours hold red in the low byte, so 0x0000FF arrives in the palette as pure red.
    EXPECT_EQ(Display->ValueLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const int w = MeasureTextWidth("Druck=", Display->CaptionLabel->font());
    // Measured with the new font, so the value must have moved when the caption grew.
    EXPECT_EQ(Display->ValueLabel->x(), 6 + w);
}

TEST_F(NumericDispTest, ColoursAreStoredAsBgrValues)
{
    Display->SetBackgroundColor(0x0000FF);
    Display->SetFrameColor(0x102030);
    EXPECT_EQ(Display->GetBackgroundColor(), 0x0000FFu);
    EXPECT_EQ(Display->GetFrameColor(), 0x102030u);
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
    // The bytes run blue, green, red from the top: 0x10 is blue, 0x20 green and 0x30 red.
    EXPECT_EQ(ColorToQColor(0x102030), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(QColorToColor(QColor(0x30, 0x20, 0x10)), 0x102030u);
    EXPECT_EQ(ColorToQColor(clDefault), QColor(0, 0, 0));
}

TEST_F(NumericDispTest, DestroyLeavesNoReferenceBehind)
{
    {
        TDecoderLock lock(this);
        // Registered by hand, so that Destroy has a channel entry to remove; the block releases
        // the lock before the rest runs.
        Terminal->AddDependant(5, Display);
    }
    RebuildRefreshList();
    // Used only for the comparison below and not after Destroy.
    TEditComp* frame = Display->EditComp;
    ASSERT_EQ(EditComponentsList.size(), 1u);
    ASSERT_EQ(EditComponentsList[0], frame);

    Display->Destroy();
    EXPECT_TRUE(ElementList.empty());
    EXPECT_TRUE(RefreshList.empty());
    EXPECT_EQ(Terminal->Kanal[5].Dependants.Count(), 0);
    EXPECT_TRUE(EditComponentsList.empty());
}

TEST_F(NumericDispTest, MeasuresTextOnTheSharedCanvas)
{
    QFont font = Display->ValueLabel->font();
    EXPECT_EQ(MeasureTextWidth("", font), 0);
    const int one = MeasureTextWidth("8", font);
    EXPECT_GT(one, 0);
    // Four digits must be wider than three single ones, a loose bound that leaves room for
    // rounding.
    EXPECT_GT(MeasureTextWidth("8888", font), 3 * one);
    const int small = MeasureTextHeight(font);
    font.setPointSize(32);
    EXPECT_GT(MeasureTextHeight(font), small);
}

} // namespace
