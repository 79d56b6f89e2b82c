// The XY chart on a real sheet with real decoding: how the two inputs pair into points in
// whatever order their channels arrive, the bound of kept points, the fitted axes, the drawn
// curve that a refresh only adds to, and the data export.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "common/uConvert.h"
#include "instruments/ChartTestSupport.h"
#include "instruments/DecodeHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uChartExport.h"
#include "instruments/uIxXYChart.h"

namespace {
using Pairs = std::vector<std::pair<double, double>>;

// GoogleTest builds a new fixture for each test, so no chart, kept point or waiting value passes
// from one test to the next. Global settings do outlive a test and have to be put back by hand.
class XYChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Chart = TIxXYChart::CreateOnSheet();
    }
    // The export test puts a lambda into ExecuteExportDialog that captures locals by reference. It
    // must not be called once that test has returned, and the separator must not stay at a point
    // for later tests.
    void TearDown() override
    {
        UsePlatformExportDialogs();
        DecimalSeparator = ',';
    }

    // The formulas compiled as entering the run sheet does, then the commands decoded as a
    // reader thread decodes them, then a refresh.
    void Run(const std::vector<std::string>& commands)
    {
        // Building comes first because the commands are decoded against the compiled formulas; a
        // test that changes a source therefore does so before calling this.
        TDecodeHost::Build();
        for (const std::string& command : commands)
            TDecodeHost::Decode(command);
        Chart->Refresh();
    }
    // Reads from index 0 upwards, which is oldest first, so comparisons check the order as well as
    // the values.
    Pairs KeptPoints() const
    {
        Pairs points;
        for (size_t i = 0; i < Chart->Kept.Size(); ++i)
            points.emplace_back(Chart->Kept.At(i).X, Chart->Kept.At(i).Y);
        return points;
    }
    // Hands the points to the chart directly, without formulas or decoding. Both ends are
    // included: with a count of 50, t runs from 0/49 to 49/49.
    void AddLine(int count, double fromX, double toX, double fromY, double toY)
    {
        std::vector<TXYPoint> points;
        for (int i = 0; i < count; ++i) {
            // With a count of 1 the division would be 0.0/0, which is NaN, so the single point
            // sits at the start of the line.
            const double t = count > 1 ? double(i) / (count - 1) : 0;
            points.push_back({fromX + t * (toX - fromX), fromY + t * (toY - fromY)});
        }
        Chart->AddPoints(points.data(), points.size());
    }

    TInstrumentHost Host;
    TDecodeHost Decoder;
    TIxXYChart* Chart = nullptr;
    QTemporaryDir Dir;
};

TEST_F(XYChartTest, StartsWithItsDefaults)
{
    EXPECT_EQ(Chart->Kind, TIxXYChart::KindCode);
    EXPECT_EQ(Chart->size(), QSize(300, 300));
    EXPECT_EQ(Chart->GetKeep(), 1000);
    EXPECT_EQ(Chart->Kept.Capacity(), 1000u); // room for the whole bound, taken at once
    EXPECT_EQ(Chart->GetStyleName(), "both");
    EXPECT_EQ(Chart->GetCurveColor(), 0x1C46F0u);
    EXPECT_EQ(Chart->Chart->xAxis->range(), QCPRange(0, 10));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(0, 10));
    EXPECT_FALSE(Chart->GetXAuto());
    EXPECT_FALSE(Chart->GetYAuto());
    ASSERT_EQ(Chart->SubElements.size(), 1u);
    EXPECT_TRUE(Chart->SubElements[0]->IsSubElement);
}

TEST_F(XYChartTest, PointsPairWhateverTheOrderOfTheTwoChannels)
{
    // In the last two cases channel 2 becomes 1 and then channel 1 becomes 2, so the sum is 3.
    // Exactly one point is expected: the first command alone must not make one, even where both
    // formulas read its channel.
    const struct {
        const char* Name;
        std::string X, Y;
        std::vector<std::string> Commands;
        Pairs Points;
    } cases[] = {
        {"X then Y", "#1", "#2", {"#1F1;", "#2F2;"}, {{1, 2}}},
        {"Y then X", "#1", "#2", {"#2F2;", "#1F1;"}, {{1, 2}}},
        {"a second X replaces the first", "#1", "#2", {"#1F1;", "#1F3;", "#2F2;"}, {{3, 2}}},
        {"a second Y replaces the first", "#1", "#2", {"#2F2;", "#2F5;", "#1F1;"}, {{1, 5}}},
        {"alternating, either first",
         "#1",
         "#2",
         {"#1F1;", "#2F2;", "#2F4;", "#1F3;", "#1F5;", "#2F6;"},
         {{1, 2}, {3, 4}, {5, 6}}},
        {"one value alone makes no point", "#1", "#2", {"#1F1;", "#1F2;"}, {}},
        {"other channels change nothing", "#1", "#2", {"#1F1;", "#7F9;", "#2F2;"}, {{1, 2}}},
        {"one command feeds both", "#1", "#1*2", {"#1F3;", "#1F4;"}, {{3, 6}, {4, 8}}},
        {"Y reads both channels", "#1", "#1+#2", {"#2F1;", "#1F2;"}, {{2, 3}}},
        {"X reads both channels", "#1+#2", "#2", {"#2F1;", "#1F2;"}, {{3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Chart->SetSource(c.X);
        Chart->SetYSource(c.Y);
        // All cases share one chart, so without this the points of earlier cases would still stand
        // in front of the expected ones.
        Chart->ResetValue();
        Run(c.Commands);
        EXPECT_EQ(KeptPoints(), c.Points);
    }
}

TEST_F(XYChartTest, WerteLoeschenDropsTheKeptPointsAndAHalfMadePair)
{
    // No formulas are set here, so the test relies on the chart's defaults reading channels 1 and
    // 2. The first two commands make (1, 2); the 7 is left waiting for a Y.
    Run({"#1F1;", "#2F2;", "#1F7;"});
    ASSERT_EQ(Chart->Kept.Size(), 1u);
    Chart->ResetValue();
    EXPECT_EQ(Chart->Kept.Size(), 0u);
    // If the 7 had survived the reset, this command would complete the point (7, 8).
    Run({"#2F8;"}); // the X before "Werte löschen" no longer waits for a partner
    EXPECT_EQ(Chart->Kept.Size(), 0u);
    // The waiting 8 has to outlast a second Run, which builds the formulas again and refreshes.
    Run({"#1F9;"});
    EXPECT_EQ(KeptPoints(), (Pairs{{9, 8}}));
}

TEST_F(XYChartTest, KeepsAtMostTheBoundAndDropsTheOldest)
{
    // Requests are clamped to 2 through 1000000. The final entry also checks that the capacity
    // shrinks again after the largest bound.
    const struct {
        int Set;
        int Kept;
    } bounds[] = {{5, 5}, {1, 2}, {0, 2}, {-4, 2}, {2000000, 1000000}, {1000, 1000}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.Set);
        Chart->SetKeep(b.Set);
        EXPECT_EQ(Chart->GetKeep(), b.Kept);
        EXPECT_EQ(Chart->Kept.Capacity(), static_cast<size_t>(b.Kept));
    }
    Chart->SetKeep(5);
    Chart->ResetValue();
    std::vector<std::string> commands;
    // Makes twelve points from (0, 0) to (11, 110); with a bound of 5 the first seven are dropped
    // and 7 to 11 remain.
    for (int i = 0; i < 12; ++i) {
        commands.push_back("#1F" + std::to_string(i) + ";");
        commands.push_back("#2F" + std::to_string(10 * i) + ";");
    }
    Run(commands);
    EXPECT_EQ(KeptPoints(),
              (Pairs{{7, 70}, {8, 80}, {9, 90}, {10, 100}, {11, 110}}));
    Chart->SetKeep(3); // a smaller bound keeps the newest
    EXPECT_EQ(KeptPoints(), (Pairs{{9, 90}, {10, 100}, {11, 110}}));
}

TEST_F(XYChartTest, AutomaticAxesFitTheKeptPointsAndFixedOnesStay)
{
    Chart->SetKeep(100);
    AddLine(50, -3.2, 7.9, 100, 140);
    Chart->Chart->replot();
    EXPECT_EQ(Chart->Chart->xAxis->range(), QCPRange(0, 10)); // fixed
    // Switching to automatic has to fit the points already kept, since none are added before the
    // ranges are read.
    Chart->SetXAuto(true);
    Chart->SetYAuto(true);
    const struct {
        const char* Name;
        double LowX, HighX, LowY, HighY;
    } extents[] = {{"the first line", -3.2, 7.9, 100, 140}};
    for (const auto& e : extents) {
        SCOPED_TRACE(e.Name);
        const QCPRange x = Chart->Chart->xAxis->range();
        const QCPRange y = Chart->Chart->yAxis->range();
        EXPECT_TRUE(x.lower <= e.LowX && x.upper >= e.HighX) << x.lower << " " << x.upper;
        EXPECT_TRUE(y.lower <= e.LowY && y.upper >= e.HighY) << y.lower << " " << y.upper;
        // The fit may leave some margin, but not an arbitrary one: X spans 11.1, so its axis must
        // stay below 16.65.
        EXPECT_LT(x.size(), 1.5 * (e.HighX - e.LowX));
        EXPECT_LT(y.size(), 1.5 * (e.HighY - e.LowY));
    }
    // The old points leave the ring: the axes shrink to the new ones.
    AddLine(100, 1000, 1010, -0.5, 0.5);
    // The 100 new points fill the bound of 100 and push out all 50 old ones. One old point left
    // over would stretch X to more than 990.
    const QCPRange x = Chart->Chart->xAxis->range();
    const QCPRange y = Chart->Chart->yAxis->range();
    EXPECT_TRUE(x.lower <= 1000 && x.upper >= 1010 && x.size() < 15) << x.lower << " " << x.upper;
    EXPECT_TRUE(y.lower <= -0.5 && y.upper >= 0.5 && y.size() < 1.5) << y.lower << " " << y.upper;
    // A zoom holds the view; its reset brings the fitted one back.
    Chart->ZoomTo(1, 2, 3, 4);
    AddLine(10, 0, 1, 0, 1);
    EXPECT_EQ(Chart->Chart->xAxis->range(), QCPRange(1, 2));
    // The ten points added during the zoom reach down to X = 0, so the restored view must include
    // them rather than return to the fit from before the zoom.
    Chart->ResetZoom();
    EXPECT_LE(Chart->Chart->xAxis->range().lower, 0);
    // Fitting must not overwrite the fixed limits, because they apply again as soon as automatic
    // is off.
    Chart->SetXAuto(false);
    EXPECT_EQ(Chart->Chart->xAxis->range(), QCPRange(0, 10));
}

TEST_F(XYChartTest, ARefreshDrawsOnlyTheNewPointsAndAChangeOfViewDrawsAll)
{
    Chart->SetKeep(200000); // above the count that is always drawn whole
    // With the default maxima of 10 this gives a view from -10 to 10 both ways, which holds the
    // circle of radius 8 and puts the origin in the middle of the axis rectangle.
    Chart->SetXMin(-10);
    Chart->SetYMin(-10);
    std::vector<TXYPoint> circle;
    for (int i = 0; i < 60000; ++i)
        circle.push_back({8 * std::cos(i * 0.001), 8 * std::sin(i * 0.001)});
    Chart->AddPoints(circle.data(), circle.size());
    Chart->Chart->replot();
    // Taken after the first replot, as the baseline that adding points must leave unchanged.
    const int64_t whole = Chart->Curve->FullDraws();
    EXPECT_GT(PixelsNear(Chart->Chart->grab().toImage(), Chart->GetCurveColor()), 200);

    AddLine(100, -9, 9, 9, -9); // a diagonal through the circle
    Chart->Chart->replot();
    EXPECT_EQ(Chart->Curve->FullDraws(), whole);
    const QImage withLine = Chart->Chart->grab().toImage();
    const QPoint centre = Chart->Chart->axisRect()->rect().center();
    // Only the diagonal passes the middle of the circle.
    const QImage middle = withLine.copy(centre.x() - 4, centre.y() - 4, 9, 9);
    EXPECT_GT(PixelsNear(middle, Chart->GetCurveColor()), 0);

    // The changes run in order on one chart and build on each other: the zoom reset needs the zoom
    // before it, and the colour set here is the one looked for at the end.
    const struct {
        const char* Name;
        std::function<void()> Change;
    } changes[] = {
        {"zoom", [&] { Chart->ZoomTo(-5, 5, -5, 5); }},
        {"zoom reset", [&] { Chart->ResetZoom(); }},
        {"resize", [&] { Chart->SetWidth(360); }},
        {"style", [&] { Chart->SetStyleName("line"); }},
        {"colour", [&] { Chart->SetCurveColor(0x00AA00); }},
        {"fixed range", [&] { Chart->SetXMax(12); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        // Read before the change, so a full draw made inside the setter counts too; setter and
        // replot together may cause only one.
        const int64_t before = Chart->Curve->FullDraws();
        c.Change();
        Chart->Chart->replot();
        EXPECT_EQ(Chart->Curve->FullDraws(), before + 1);
    }
    EXPECT_GT(PixelsNear(Chart->Chart->grab().toImage(), 0x00AA00), 200);
}

TEST_F(XYChartTest, TheDataExportWritesXAndYPerLine)
{
    Chart->SetKeep(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four points against a bound of 3, so (9, 9) is dropped and must not appear in the file. The
    // NaN becomes an empty field whose separator stays, and 1e6 is written without an exponent.
    const TXYPoint points[] = {{9, 9}, {1.5, -2}, {nan, 4}, {0.25, 1e6}};
    Chart->AddPoints(points, 4);
    // The field separator follows the decimal one, so that a decimal comma cannot be taken for a
    // column break: semicolon with a comma, comma with a point.
    const struct {
        char Separator;
        const char* Name;
        QString Expected;
    } cases[] = {
        {',', "comma", "X;Y\r\n1,5;-2\r\n;4\r\n0,25;1000000\r\n"},
        {'.', "point", "X,Y\r\n1.5,-2\r\n,4\r\n0.25,1000000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DecimalSeparator = c.Separator;
        // Each case has its own file, so the wait below cannot be satisfied by the previous case's
        // output.
        const QString path = Dir.filePath(QString::fromUtf8(c.Name) + ".csv");
        ExecuteExportDialog = [&](const QString&, const std::vector<TExportFormat>&, QWidget*) {
            return std::optional<TExportChoice>(TExportChoice{path, TExportFormat::Csv});
        };
        TriggerMenuEntry(Chart, QStringLiteral("Daten exportieren…"));
        QString text;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                text = QString::fromUtf8(file.readAll());
                // Four line ends are the heading plus three points; until then the file may be
                // absent or only partly written, and it is read again.
                return text.count("\r\n") == 4;
            },
            20000));
        EXPECT_EQ(text, c.Expected);
    }
}

} // namespace
