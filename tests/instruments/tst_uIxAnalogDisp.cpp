// The analog gauge on a real sheet: the pixels of its scale and needle, its caption line and
// scale labels, its setters, settings no file should hold, and its project-file section.
#include <QLabel>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "common/uConvert.h"
#include "instruments/DecodeHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxAnalogDisp.h"
#include "widgets/uTextMeasure.h"
#include "widgets/uWidgetLook.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A run of pixels of one colour in a row of the scale control's picture.
struct TRun {
    // Both ends belong to the run, so its width is Last - First + 1.
    int First;
    int Last;
    bool operator==(const TRun&) const = default;
};

// GoogleTest prints a run through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TRun& run)
{
    return out << "[" << run.First << ".." << run.Last << "]";
}

// The runs of pixels in colour (0x00BBGGRR) along row y of the gauge's scale control, as the
// screen shows it.
std::vector<TRun> RunsOf(TIxAnalogDisp* gauge, int y, uint32_t color)
{
    // grab() paints the control into a pixmap, so the result does not depend on what covers the
    // window. The coordinates are picture pixels, which equal widget pixels at a device pixel
    // ratio of 1.
    const QImage image = gauge->Gauge->grab().toImage();
    // The match is exact: a pixel blended with its neighbour's colour belongs to no run.
    const QRgb wanted = ColorToQColor(color).rgb();
    std::vector<TRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != wanted)
            continue;
        // A run grows only by the directly adjacent column; a gap of a single pixel starts a new
        // one.
        if (!runs.empty() && runs.back().Last == x - 1)
            runs.back().Last = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// The centre column of each run.
std::vector<int> CentresOf(const std::vector<TRun>& runs)
{
    // The halving cuts, so a run of even width gives the left of its two middle columns: 22..24
    // gives 23, but 29..30 gives 29.
    std::vector<int> centres;
    for (const TRun& run : runs)
        centres.push_back((run.First + run.Last) / 2);
    return centres;
}

// Rows of the default 28-pixel scale: the needle alone reaches the top row, the main ticks
// start at 4 and the fine ticks at 6, so row 4 holds only main ticks and the middle row all.
constexpr int NeedleRow = 0;
constexpr int MainTickRow = 4;
constexpr int MiddleRow = 14;

// Each test gets a new gauge with default settings on a shown sheet. The pixel rows above fit only
// while the scale is 28 high, so tests that read them keep or restore that height.
class AnalogDispTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Gauge = TIxAnalogDisp::CreateOnSheet();
    }

    // The needle's centre column after the value was delivered and refreshed.
    int NeedleAt(double value)
    {
        // Delivering a value does not move the needle by itself; the refresh does.
        Gauge->SetValue(value);
        Gauge->Refresh();
        // Looks for the default needle colour, so it finds nothing once a test has set another.
        const std::vector<TRun> runs = RunsOf(Gauge, NeedleRow, 0x0000FF);
        EXPECT_EQ(runs.size(), 1u);
        // Without a needle the result is -1, a column no case expects, rather than an access to an
        // empty vector.
        return runs.empty() ? -1 : CentresOf(runs)[0];
    }

    // Texts of the labels not hidden, in the order of the label list. isVisibleTo leaves the state
    // of the sheet itself out of the question.
    std::vector<QString> ShownLabels() const
    {
        std::vector<QString> texts;
        for (QLabel* label : Gauge->ScaleLabels)
            if (label->isVisibleTo(Gauge))
                texts.push_back(label->text());
        return texts;
    }

    TInstrumentHost Host;
    TIxAnalogDisp* Gauge = nullptr;
};

TEST_F(AnalogDispTest, StartsAsATwoHundredByFortyFrameAroundAScaleOf188By28)
{
    EXPECT_EQ(Gauge->Kind, 1);
    EXPECT_EQ(Gauge->InputKind, 1);
    EXPECT_TRUE(Gauge->Refreshed);
    EXPECT_FALSE(Gauge->ValueIsNumber);
    EXPECT_EQ(Gauge->geometry(), QRect(0, 0, 200, 40));
    EXPECT_EQ(Gauge->Frame->geometry(), QRect(0, 0, 200, 40));
    // The frame takes 6 pixels on each side: 200 - 12 = 188 and 40 - 12 = 28.
    EXPECT_EQ(Gauge->Gauge->geometry(), QRect(6, 6, 188, 28));
    EXPECT_FALSE(Gauge->NameLabel->isVisibleTo(Gauge));
    EXPECT_EQ(Gauge->CaptionHeight, 0);
    // Four divisions have five main ticks, and the labels are counted even while none is shown.
    EXPECT_EQ(Gauge->ScaleLabelCount, 5);
    EXPECT_TRUE(ShownLabels().empty());
    EXPECT_EQ(Gauge->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(Gauge->GetFrameColor(), 0xC0C0C0u);
    EXPECT_EQ(Gauge->GetNeedleColor(), 0x0000FFu);
    EXPECT_NE(Gauge->EditComp, nullptr);
}

TEST_F(AnalogDispTest, PaintsMainTicksAtTheIntegerPositionsAndFineTicksEverySevenPixels)
{
    // 188 pixels wide: x0 = 23, x1 = 164, span 141; main ticks 3 pixels wide.
    const std::vector<TRun> main = RunsOf(Gauge, MainTickRow, 0x000000);
    // Tick positions are cut, not rounded: the fourth is 23 + 141 * 3 / 4 = 23 + 105 = 128,
    // although 105.75 is nearer to 106.
    EXPECT_EQ(CentresOf(main), (std::vector<int>{23, 58, 93, 128, 164}));
    for (const TRun& run : main)
        EXPECT_EQ(run.Last - run.First + 1, 3) << run;

    // The middle row adds four fine ticks, 2 pixels wide, inside each division.
    std::vector<int> fine;
    // The width tells the two kinds apart: main ticks are 3 pixels wide, fine ones 2.
    for (const TRun& run : RunsOf(Gauge, MiddleRow, 0x000000))
        if (run.Last - run.First + 1 == 2)
            fine.push_back(run.First);
    ASSERT_EQ(fine.size(), 16u);
    const int mainTicks[] = {23, 58, 93, 128};
    for (size_t i = 0; i < fine.size(); ++i) {
        SCOPED_TRACE(i);
        // Four fine ticks per division, counted from its left main tick: i = 5 is the second in
        // the division starting at 58, so it is expected at 58 + 14 = 72.
        const int offset = 7 * static_cast<int>(i % 4 + 1);
        // A tick 2 pixels wide has no centre column, so either of its pixels may lie on the
        // expected position.
        EXPECT_TRUE(fine[i] == mainTicks[i / 4] + offset || fine[i] + 1 == mainTicks[i / 4] + offset);
    }
}

TEST_F(AnalogDispTest, PutsTheNeedleWhereTheValueLiesAndPinsItToTheEnds)
{
    struct Case {
        double Value;
        int X;
    };
    const Case cases[] = {
        {50, 93}, // 141 * 0,5 = 70,5 rounds to the even 70
        {0, 23},  {100, 164}, {25, 58}, {-10, 23}, {1000, 164}, {-Inf, 23}, {Inf, 164}, {NaN, 23},
    };
    // The order matters at the end: NaN comes last, and the checks after the loop look at the
    // needle it leaves at column 23.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(NeedleAt(c.Value), c.X);
    }
    EXPECT_EQ(Gauge->Gauge->NeedleValue, 0.0) << "NaN is stored as the scale's minimum";
    // The needle is 2 pixels wider than the main ticks, and they lie on top of it.
    const std::vector<TRun> needle = RunsOf(Gauge, NeedleRow, 0x0000FF);
    // Five pixels around column 23. One row set further down, the black tick covers 22..24,
    // leaving a single needle pixel on each side.
    EXPECT_EQ(needle, (std::vector<TRun>{{21, 25}}));
    EXPECT_EQ(RunsOf(Gauge, MainTickRow, 0x0000FF), (std::vector<TRun>{{21, 21}, {25, 25}}));
}

TEST_F(AnalogDispTest, FewOrNoDivisionsAndAnEmptyRangeDrawWithoutDividingByZero)
{
    // At least one division is drawn, with SubDivisions - 1 fine ticks in each and none for values
    // below 2. So 0 / 5 gives two main ticks and 1 * 4 fine ones.
    struct Case {
        int Divisions;
        int SubDivisions;
        std::vector<int> MainTicks;
        size_t FineTicks;
    };
    const Case cases[] = {
        {1, 5, {23, 164}, 4},
        {0, 5, {23, 164}, 4},
        {-3, 5, {23, 164}, 4},
        {4, 1, {23, 58, 93, 128, 164}, 0},
        {4, 0, {23, 58, 93, 128, 164}, 0},
        {2, -7, {23, 93, 164}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Divisions << " / " << c.SubDivisions);
        Gauge->SetDivisions(c.Divisions);
        Gauge->SetSubDivisions(c.SubDivisions);
        EXPECT_EQ(Gauge->GetDivisions(), c.Divisions) << "the entered value is kept";
        EXPECT_EQ(CentresOf(RunsOf(Gauge, MainTickRow, 0x000000)), c.MainTicks);
        const size_t middle = RunsOf(Gauge, MiddleRow, 0x000000).size();
        // Runs of both widths are counted here, so 1 / 5 gives 2 + 4 = 6.
        EXPECT_EQ(middle, c.MainTicks.size() + c.FineTicks);
        Gauge->SetShowScaleLabels(true);
        EXPECT_EQ(ShownLabels().size(), c.MainTicks.size());
        // The labels take their height from the scale, so they go off again before the next case
        // reads the fixed rows.
        Gauge->SetShowScaleLabels(false);
    }

    // With minimum and maximum equal there is no span to divide by; the needle stays at the left
    // end even for a value above both.
    Gauge->SetMinValue(5);
    Gauge->SetMaxValue(5);
    EXPECT_EQ(NeedleAt(5), 23);
    EXPECT_EQ(NeedleAt(80), 23);
}

// The getters return what was set, while the number of ticks and labels drawn is limited. Without
// that limit a billion divisions would mean a billion labels.
TEST_F(AnalogDispTest, AbsurdSettingsAreKeptButDrawnWithinBounds)
{
    Gauge->SetShowScaleLabels(true);
    Gauge->SetDivisions(1000000000);
    Gauge->SetSubDivisions(1000000000);
    Gauge->SetThickness(1e9);
    Gauge->SetSubThickness(-1e9);
    Gauge->SetLabelDecimals(1000000000);
    Gauge->SetMinValue(-1e300);
    Gauge->SetMaxValue(1e300);
    EXPECT_EQ(Gauge->GetDivisions(), 1000000000);
    EXPECT_EQ(Gauge->GetSubDivisions(), 1000000000);
    EXPECT_EQ(Gauge->GetThickness(), 1e9);
    // One more label than divisions, because both ends have a tick.
    EXPECT_LE(Gauge->ScaleLabelCount, TAnalogDisp::MaxDrawnDivisions + 1);
    // Grabbing forces a paint, so the drawing code really runs with these settings.
    EXPECT_FALSE(Gauge->grab().isNull());

    // A frame of 150 on each side would leave 200 - 300 = -100 pixels of width, so the scale's
    // size has to stop at 0. A negative frame width, unlike the settings above, is not kept but
    // stored as 0.
    for (int frameWidth : {150, -5}) {
        SCOPED_TRACE(frameWidth);
        Gauge->SetFrameWidth(frameWidth);
        EXPECT_EQ(Gauge->GetFrameWidth(), std::max(frameWidth, 0));
        const QRect scale = Gauge->Gauge->geometry();
        EXPECT_TRUE(scale.width() >= 0 && scale.width() <= 200);
        EXPECT_TRUE(scale.height() >= 0 && scale.height() <= 40);
        EXPECT_FALSE(Gauge->grab().isNull());
    }
}

TEST_F(AnalogDispTest, CaptionShowsNameUnitAndFormulaAndFollowsAFormulaChangeAtOnce)
{
    Gauge->SetElemName("P");
    Gauge->SetUnitText("bar");
    Gauge->SetSource("#5");
    Gauge->SetShowName(true);
    Gauge->SetShowUnit(true);
    Gauge->SetShowSource(true);
    EXPECT_EQ(Gauge->NameLabel->text(), "P in bar =#5");
    EXPECT_TRUE(Gauge->NameLabel->isVisibleTo(Gauge));

    // No other setter follows, so the caption has to be rebuilt by the change of formula itself.
    Gauge->SetSource("#6*2");
    EXPECT_EQ(Gauge->NameLabel->text(), "P in bar =#6*2");
    Gauge->SetUnitText("Kilowattstunden");
    // The unit is cut to ten characters.
    EXPECT_EQ(Gauge->GetUnitText(), "Kilowattst");
    // An empty unit takes its " in " with it, although the unit is still switched on.
    Gauge->SetUnitText("");
    EXPECT_EQ(Gauge->NameLabel->text(), "P =#6*2");
}

TEST_F(AnalogDispTest, CaptionAndScaleLabelsEachTakeTheirHeightFromTheScale)
{
    Gauge->SetHeight(100);
    // Heights are measured from the fonts in use, so the expected geometry holds whatever font the
    // machine has.
    const int captionHeight = MeasureTextHeight(Gauge->NameLabel->font());
    const int labelHeight = MeasureTextHeight(Gauge->ScaleLabels[0]->font());
    // A height of 0 would let the layout checks below pass without the caption taking any room.
    ASSERT_GT(captionHeight, 0);
    EXPECT_EQ(Gauge->Gauge->geometry(), QRect(6, 6, 188, 88));

    Gauge->SetShowName(true);
    EXPECT_EQ(Gauge->CaptionHeight, captionHeight);
    EXPECT_EQ(Gauge->NameLabel->geometry(), QRect(12, 9, 182, captionHeight));
    // The caption costs the scale its own height plus 5 pixels, taken from the top; the bottom
    // edge stays where it was.
    EXPECT_EQ(Gauge->Gauge->geometry(), QRect(6, 6 + captionHeight + 5, 188, 88 - captionHeight - 5));

    Gauge->SetShowScaleLabels(true);
    // The scale labels are taken from the bottom: the scale gets shorter, but its top stays under
    // the caption.
    const int scaleHeight = 88 - captionHeight - 5 - labelHeight;
    EXPECT_EQ(Gauge->Gauge->geometry(), QRect(6, 6 + captionHeight + 5, 188, scaleHeight));
    // QRect::bottom() is the last row inside the rectangle, so the labels start one row below it.
    EXPECT_EQ(Gauge->ScaleLabelTop, Gauge->Gauge->geometry().bottom() + 1);
    EXPECT_EQ(Gauge->ScaleLabels[0]->y(), Gauge->ScaleLabelTop);

    // Switching both off gives the whole height back, so no reduction is left over.
    Gauge->SetShowName(false);
    Gauge->SetShowScaleLabels(false);
    EXPECT_EQ(Gauge->Gauge->geometry(), QRect(6, 6, 188, 88));
}

TEST_F(AnalogDispTest, ScaleLabelsStandCentredUnderTheMainTicks)
{
    Gauge->SetHeight(60);
    Gauge->SetShowScaleLabels(true);
    EXPECT_EQ(ShownLabels(), (std::vector<QString>{"0", "25", "50", "75", "100"}));
    const int ticks[] = {23, 58, 93, 128, 164};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QLabel* label = Gauge->ScaleLabels[i];
        const int w = MeasureTextWidth(label->text(), label->font());
        EXPECT_EQ(label->width(), w);
        // Tick columns count from the scale's left edge but labels are placed in the gauge, hence
        // the 6 pixels of frame.
        EXPECT_EQ(label->x(), 6 + ticks[i] - w / 2);
    }

    // Places after the separator up to the set decimals, cut rather than rounded.
    Gauge->SetMaxValue(1);
    // Thirds show the cutting: 0.666 becomes "0,66", where rounding would give "0,67". The ends
    // stay "0" and "1" without places.
    Gauge->SetDivisions(3);
    EXPECT_EQ(ShownLabels(), (std::vector<QString>{"0", "0,33", "0,66", "1"}));
    Gauge->SetLabelDecimals(0);
    EXPECT_EQ(ShownLabels(), (std::vector<QString>{"0", "0", "0", "1"}));
}

TEST_F(AnalogDispTest, WideLabelsDropOutBetweenTheEndsWhichStayLabelled)
{
    Gauge->SetHeight(60);
    Gauge->SetShowScaleLabels(true);
    Gauge->SetMinValue(1000000);
    Gauge->SetMaxValue(8000000);
    Gauge->SetDivisions(7); // 20 pixels between ticks, for labels of seven digits
    const std::vector<QString> shown = ShownLabels();
    ASSERT_GE(shown.size(), 2u);
    // Seven divisions have eight ticks, so fewer than eight labels means that at least one dropped
    // out.
    EXPECT_LT(shown.size(), 8u);
    EXPECT_EQ(shown.front(), "1000000");
    EXPECT_EQ(shown.back(), "8000000");
    // Lower than any position, so the first visible label passes the check.
    int right = std::numeric_limits<int>::min();
    for (QLabel* label : Gauge->ScaleLabels) {
        if (!label->isVisibleTo(Gauge))
            continue;
        // right() is the last column a label covers, so the next one must start beyond it.
        EXPECT_GT(label->x(), right) << "overlaps its left neighbour: " << label->text().toStdString();
        right = label->geometry().right();
    }
    // The right end stands under the end tick, in place of the last inner label that fitted.
    QLabel* end = Gauge->ScaleLabels[7];
    // Index 7 is the label of the eighth and last main tick.
    EXPECT_TRUE(end->isVisibleTo(Gauge));
    EXPECT_EQ(end->x() + end->width() / 2, 6 + 164);
}

TEST_F(AnalogDispTest, ShowsTheDeliveredValueAtTheNextRefreshAndZeroAfterReset)
{
    TDecodeHost formulas;
    Gauge->SetSource("#5");
    formulas.Build();
    formulas.Decode("#5F50;");
    // The decoded 50 has arrived, but the needle still stands at the minimum until the tick below
    // refreshes the gauge.
    EXPECT_EQ(CentresOf(RunsOf(Gauge, NeedleRow, 0x0000FF)), (std::vector<int>{23}));
    Connection->AliveTick();
    EXPECT_EQ(CentresOf(RunsOf(Gauge, NeedleRow, 0x0000FF)), (std::vector<int>{93}));

    // The reset shows at once; no tick is needed between it and the next look at the needle.
    Gauge->ResetValue();
    EXPECT_EQ(Gauge->Value, 0.0);
    EXPECT_EQ(CentresOf(RunsOf(Gauge, NeedleRow, 0x0000FF)), (std::vector<int>{23}));
}

TEST_F(AnalogDispTest, ColoursOfScaleNeedleAndBackgroundAreThoseSet)
{
    // Colours are 0x00BBGGRR: the background is yellow, the scale blue and the needle green.
    Gauge->SetScaleBackColor(0x00FFFF);
    Gauge->SetScaleColor(0xFF0000);
    Gauge->SetNeedleColor(0x00FF00);
    Gauge->SetThickness(5);
    EXPECT_EQ(RunsOf(Gauge, MainTickRow, 0xFF0000).size(), 5u);
    // The needle's width follows the tick thickness: 5 + 2 = 7 pixels around column 23.
    EXPECT_EQ(RunsOf(Gauge, NeedleRow, 0x00FF00), (std::vector<TRun>{{20, 26}}));
    // Only the needle reaches this row, so it splits the background into exactly two runs.
    EXPECT_EQ(RunsOf(Gauge, NeedleRow, 0x00FFFF).size(), 2u) << "background left and right";
}

TEST(AnalogDispFileSetTest, WritesItsSectionInOrderWithTheDefaults)
{
    DecimalSeparator = ',';
    TProjectHost project;
    TIxAnalogDisp::CreateOnSheet();
    // Compared as one string, so the order of the entries and the CRLF line ends count as well as
    // the values. Colours are written as $ and eight hex digits in the same byte order as the
    // setters use: $000000FF is the red needle.
    EXPECT_EQ(project.Save("defaults.orvp"),
              "IXANALOGDISP\r\ndenom \"\"\r\nsource \"\"\r\nunit \"\"\r\nshowName false\r\n"
              "showSource false\r\nshowUnit false\r\nposition x=0 y=0\r\nsize x=200 y=40\r\n"
              "scaleLabeling false\r\ndecimal 2\r\nminScale 0\r\nmaxScale 100\r\nspacing 4\r\n"
              "subspacing 5\r\nthickness 3\r\nsubThickness 2\r\nbckGndColor $00FFFFFF\r\n"
              "scaleBckGndColor $00FFFFFF\r\nneedleColor $000000FF\r\nscaleColor $00000000\r\n"
              "frameColor $00C0C0C0\r\nframewidth 6\r\n");
}

} // namespace
