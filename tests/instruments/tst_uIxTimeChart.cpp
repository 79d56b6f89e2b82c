// The time chart on a real sheet: sampling and the moving window on a clock the test moves,
// the setters' rules, zoom, "Werte löschen", the hand-over of samples, gaps and infinities,
// the drawn curve and the picture and data exports.
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "common/uConvert.h"
#include "editing/PropertyTestHost.h"
#include "editing/uEditMode.h"
#include "editing/uRowDialogs.h"
#include "instruments/ChartTestSupport.h"
#include "instruments/InstrumentTestHost.h"
#include "interfaces/PortTestSupport.h"
#include "instruments/uChartExport.h"
#include "instruments/uIxTimeChart.h"
#include "widgets/uInputMark.h"

namespace {

// The fixture gives a test one chart on a shown sheet and a clock in place of real time. Time
// passes when the test calls Clock->Advance (milliseconds, samples fall due but the chart is not
// refreshed) or Clock->Record (seconds, with the refreshes on the way). Samples reach the curve
// through a refresh, so a test that uses Advance calls Chart->Refresh before it looks at the
// points.
class TimeChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the chart is created, because a chart takes its axis locale from the
        // separator at creation.
        DecimalSeparator = ',';
        Host.Sheet.show();
        Chart = TIxTimeChart::CreateOnSheet();
        Clock = std::make_unique<TChartClock>(Chart);
    }
    void TearDown() override
    {
        UsePlatformDialogs();
        // The export tests put lambdas into the dialog hooks that capture their locals by
        // reference, so the hooks must not outlive the test body.
        UsePlatformExportDialogs();
        DecimalSeparator = ',';
    }

    // Sampling begins here, and the timer takes over the sample period that is set at this moment.
    // Before it the timer is not enabled.
    void Connect() { Chart->StreamStart(); }
    // This refers to the curve's own container and is no copy: a later refresh, clear or smaller
    // bound changes what it shows.
    QCPGraphDataContainer& Points() { return *Chart->Series[0]->data(); }
    // A file that cannot be opened reads as an empty string, so the waiting tests can poll a path
    // before the export has created it.
    QString ReadFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Declared before the clock and therefore destroyed after it: the clock still refers to the
    // chart on this sheet.
    TInstrumentHost Host;
    TIxTimeChart* Chart = nullptr;
    std::unique_ptr<TChartClock> Clock;
    QTemporaryDir Dir;
};

TEST_F(TimeChartTest, StartsWithItsDefaults)
{
    EXPECT_EQ(Chart->Kind, 3);
    EXPECT_EQ(Chart->InputKind, 1);
    EXPECT_TRUE(Chart->Refreshed);
    EXPECT_TRUE(Chart->Streams);
    EXPECT_EQ(Chart->geometry(), QRect(0, 0, 300, 200));
    // The plot leaves a margin of 6 pixels on all four sides: 300 - 12 = 288 wide and 200 - 12 =
    // 188 high.
    EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6, 288, 188));
    EXPECT_DOUBLE_EQ(Chart->SamplePeriod, 0.2);
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(0, 10));
    EXPECT_EQ(Chart->GetCurveColor(), 0x1C46F0u);
    EXPECT_EQ(Chart->GetBackgroundColor(), 0xF0F0F0u);
    EXPECT_EQ(Chart->GetCurveBackColor(), 0xFFFFFFu);
    EXPECT_EQ(Chart->GetFrameColor(), 0xC0C0C0u);
    EXPECT_FALSE(Chart->Timer->Enabled());
    EXPECT_TRUE(Chart->NameLabel->isHidden());
}

TEST_F(TimeChartTest, RecordsFiveSamplesASecondAndHoldsTheLastValue)
{
    Connect();
    Chart->SetValue(3.5);
    Clock->Record(2.0);
    // 2.0 s at 0.2 s a sample give 10 points. The first lies one period after the start, at 0.2
    // and not at 0, which puts the tenth exactly at 2.0.
    ASSERT_EQ(Chart->PointCount(), 10);
    EXPECT_DOUBLE_EQ(Points().at(0)->key, 0.2);
    EXPECT_DOUBLE_EQ(Points().at(9)->key, 2.0);
    // The value was set once, before the first sample; the nine later samples repeat it.
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(Points().at(i)->value, 3.5);
    EXPECT_NEAR(Chart->SampleTime, 2.0, 1e-9);
}

TEST_F(TimeChartTest, TheWindowMovesOneWidthAtTheFirstRefreshPastItsRightEdge)
{
    Connect();
    Clock->Record(20.0);
    // A sample exactly on the right edge, at 20.0 s, still belongs to the window.
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
    // The sample at 20.2 s is the first one past the edge. The window then moves by its whole
    // width of 20 s instead of scrolling along with the curve.
    Clock->Advance(200);
    Chart->Refresh();
    EXPECT_EQ(Clock->XRange(), QCPRange(20, 40));
}

TEST_F(TimeChartTest, ARefreshMovesTheWindowAtMostOneStep)
{
    Connect();
    Clock->Advance(60000); // a minute of samples without a refresh
    Chart->Refresh();
    // 60 s / 0.2 s = 300: the late refresh loses no sample, although the window follows by just
    // one step and does not show the newest ones.
    EXPECT_EQ(Chart->PointCount(), 300);
    EXPECT_EQ(Clock->XRange(), QCPRange(20, 40));
    Chart->Refresh(); // nothing new: no step
    EXPECT_EQ(Clock->XRange(), QCPRange(20, 40));
    // The new sample at 60.2 s allows one more step, to 40 to 60, even though that sample lies
    // beyond this window too.
    Clock->Advance(200);
    Chart->Refresh();
    EXPECT_EQ(Clock->XRange(), QCPRange(40, 60));
}

TEST_F(TimeChartTest, ThePeriodIsKeptWithinOneHundredthAndSixtySeconds)
{
    // Values outside the limits are moved to the nearer limit instead of being refused: 0.001 and
    // the negative -3 both become 0.01, and 100 becomes 60.
    const struct {
        double Set, Stored;
    } cases[] = {{0.001, 0.01}, {100, 60}, {-3, 0.01}, {0.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        Chart->SetSamplePeriod(c.Set);
        EXPECT_DOUBLE_EQ(Chart->GetSamplePeriod(), c.Stored);
    }
    // The loop ends with 0.5 s set while disconnected; connecting hands it to the timer as 500 ms.
    Connect();
    EXPECT_EQ(Chart->Timer->Interval(), 500); // the last one, at the connect
}

// An end that passes the other one pushes it along by the old span: XMin 30 on 0 to 20 gives 30 to
// 50, and YMax -1 on 0 to 10 gives -11 to -1. An end that stays on its side moves alone and
// changes the span, as XMin 5 gives 5 to 20.
TEST_F(TimeChartTest, ScaleSettersKeepTheSpanWhenTheNewEndPassesTheOther)
{
    const struct {
        bool Time, Min;
        double Value, Low, High;
    } cases[] = {
        {true, true, 30, 30, 50},   {true, false, -5, -25, -5}, {true, true, 5, 5, 20},
        {false, true, 12, 12, 22},  {false, false, -1, -11, -1}, {false, false, 4, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Time << c.Min << c.Value);
        // A fresh chart for each case, since the expected ranges count from the default scales 0
        // to 20 and 0 to 10.
        TIxTimeChart* chart = TIxTimeChart::CreateOnSheet();
        if (c.Time)
            c.Min ? chart->SetXMin(c.Value) : chart->SetXMax(c.Value);
        else
            c.Min ? chart->SetYMin(c.Value) : chart->SetYMax(c.Value);
        QCPAxis* axis = c.Time ? chart->Chart->xAxis : chart->Chart->yAxis;
        EXPECT_EQ(axis->range(), QCPRange(c.Low, c.High));
        // The stored settings must agree with the axis, including the end that was not set but
        // pushed along.
        EXPECT_DOUBLE_EQ(c.Time ? chart->XMin : chart->YMin, c.Low);
        EXPECT_DOUBLE_EQ(c.Time ? chart->XMax : chart->YMax, c.High);
        chart->Destroy();
    }
}

TEST_F(TimeChartTest, ZoomedViewStaysWhileRecordingAndTheWindowCatchesUpAfterUnzooming)
{
    Connect();
    Clock->Record(15.0);
    Chart->ZoomTo(2, 5, 1, 4);
    Clock->Record(35.0); // to 50 s: the live window would have moved twice
    EXPECT_EQ(Clock->XRange(), QCPRange(2, 5));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(1, 4));
    // 15 s and 35 s make 50 s, or 250 samples: zooming stops the view, not the recording.
    EXPECT_EQ(Chart->PointCount(), 250);

    // Unzooming first puts back the window from before the zoom, 0 to 20. The next refresh that
    // brings a sample, here at 50.2 s, goes on to 40 to 60, so the steps that fell due during the
    // zoom are made up for in one go.
    Chart->ResetZoom();
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
    Clock->Advance(200);
    Chart->Refresh();
    EXPECT_EQ(Clock->XRange(), QCPRange(40, 60));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(0, 10));
}

TEST_F(TimeChartTest, DraggingARectangleZoomsAndADoubleClickReturnsToTheLiveWindow)
{
    Connect();
    Clock->Record(4.0);
    QWidget* plot = Chart->Chart;
    // The rectangle runs from (80, 40) to (160, 120) in the plot's own pixels. Which times these
    // are depends on the room the axis labels take, so the checks below compare with the full
    // window and name no exact range.
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
    QTest::mouseMove(plot, QPoint(120, 80));
    QTest::mouseMove(plot, QPoint(160, 120));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
    EXPECT_TRUE(Chart->Zoomed);
    EXPECT_LT(Clock->XRange().size(), 20.0);
    EXPECT_GT(Clock->XRange().lower, 0.0);

    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_FALSE(Chart->Zoomed);
    // With 4 s recorded the live window is still the first one.
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
}

TEST_F(TimeChartTest, ClearingValuesWhileRecordingRestartsTheTimeLineAndTheWindow)
{
    Connect();
    Chart->SetValue(1);
    Clock->Record(25.0);
    ASSERT_EQ(Clock->XRange(), QCPRange(20, 40));
    // Clearing does not disconnect: sampling goes on without another Connect, and the next samples
    // fall at 0.2 and 0.4 s as after a fresh start.
    Chart->ResetValue();
    EXPECT_EQ(Chart->PointCount(), 0);
    EXPECT_DOUBLE_EQ(Chart->SampleTime, 0);
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
    Clock->Record(0.4);
    ASSERT_EQ(Chart->PointCount(), 2);
    EXPECT_DOUBLE_EQ(Points().at(0)->key, 0.2);
    EXPECT_DOUBLE_EQ(Points().at(1)->key, 0.4);
}

TEST_F(TimeChartTest, ABoundKeepsOnlyTheLatestPointsWhileTheTimeLineGoesOn)
{
    // 20 samples carry the values 1 to 20 at 0.2 s times the value. A bound of 7 leaves 14 to 20,
    // so the oldest point kept lies at 0.2 * 14 = 2.8 s.
    Chart->SetKeepPoints(7);
    Connect();
    for (int i = 1; i <= 20; ++i) { // 4 s, one new value per sample
        Chart->SetValue(i);
        Clock->Advance(200);
        // Refreshing at every second sample makes the bound work across several hand-overs, with
        // points already in the curve, and not just on one large batch.
        if (i % 2 == 0)
            Chart->Refresh();
    }
    ASSERT_EQ(Chart->PointCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(Points().at(i)->key, 0.2 * (14 + i)) << i;
        EXPECT_DOUBLE_EQ(Points().at(i)->value, 14 + i) << i;
    }
    // Dropped points do not shorten the time line; it still ends at 4.0 s.
    EXPECT_NEAR(Chart->SampleTime, 4.0, 1e-9);

    Chart->SetKeepPoints(3); // a smaller bound drops at once
    ASSERT_EQ(Chart->PointCount(), 3);
    // Of 14 to 20 the last three remain: 18, 19 and 20.
    EXPECT_DOUBLE_EQ(Points().at(0)->value, 18);
    Chart->SetKeepPoints(-1); // refused
    EXPECT_EQ(Chart->GetKeepPoints(), 3);
    // 0 lifts the bound. The dropped points do not come back: the 3 still there and 10 new ones
    // from 2.0 s make 13.
    Chart->SetKeepPoints(0); // every point from now on
    Clock->Record(2.0);
    EXPECT_EQ(Chart->PointCount(), 13);
}

TEST_F(TimeChartTest, TheBoundIsSavedOnlyWhenSetAndLoadsBack)
{
    // The clock refers to the fixture's chart, so it goes first. Chart must not be used after
    // this; the test continues with its own local chart, which is then the sole one saved.
    Clock.reset();
    Chart->Destroy();
    TProjectHost project;
    auto* chart = TIxTimeChart::CreateOnSheet();
    // With the default bound the saved project does not contain the word at all.
    EXPECT_EQ(project.Save("all.orvp").find("keep"), std::string::npos);
    chart->SetKeepPoints(1000000);
    const std::string bytes = project.Save("kept.orvp");
    EXPECT_NE(bytes.find("\r\nkeep 1000000\r\n"), std::string::npos);
    // The saved chart is removed before loading, so the single element found afterwards can only
    // come from the file.
    TInstrumentHost::DestroyElements();
    project.Load(bytes);
    ASSERT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(dynamic_cast<TIxTimeChart*>(ElementList[0])->GetKeepPoints(), 1000000);
}

TEST_F(TimeChartTest, AReconnectContinuesTheTimeLineWithoutAGap)
{
    Connect();
    Clock->Record(1.0);
    Chart->StreamStop();
    // The time line counts connected time: after 1.0 s and a minute's pause the next sample lies
    // at 1.2 s, not at 61.2 s.
    Clock->Now += 60000; // a minute disconnected
    Connect();
    Clock->Record(0.2);
    EXPECT_DOUBLE_EQ(Points().at(Chart->PointCount() - 1)->key, 1.2);
}

// 1000 samples wait for a single refresh. Each one carries its own value, so a lost, repeated or
// swapped sample shows up at its index: value i belongs to the time 0.2 * (i + 1).
TEST_F(TimeChartTest, ARefreshAfterAThousandSamplesReceivesEveryOneInOrder)
{
    Connect();
    for (int i = 0; i < 1000; ++i) {
        Chart->SetValue(i);
        Clock->Advance(200);
    }
    Chart->Refresh();
    ASSERT_EQ(Chart->PointCount(), 1000);
    for (int i = 0; i < 1000; ++i) {
        // ASSERT and not EXPECT, since one lost sample would shift all that follow and report
        // hundreds of failures.
        ASSERT_DOUBLE_EQ(Points().at(i)->value, i);
        ASSERT_DOUBLE_EQ(Points().at(i)->key, 0.2 * (i + 1));
    }
}

TEST_F(TimeChartTest, TheSamplingThreadHandsOverEverySampleWhileTheGuiIsHeldUp)
{
    // The sampling thread runs on a clock the test moves; it counts the thread's readings, so
    // the test knows when the thread has taken what fell due.
    std::atomic<int64_t> now{0};
    std::atomic<int> threadReadings{0};
    const std::thread::id gui = std::this_thread::get_id();
    // The chart's own timer is replaced before Connect, so the sampling thread runs on this clock
    // from its start. The lambda runs on both threads, hence the atomics, and it leaves the GUI
    // thread's readings out of the count.
    Chart->UseTimer(std::make_unique<TCompareTimer>([&] {
        if (std::this_thread::get_id() != gui)
            ++threadReadings;
        return now.load();
    }));
    // 0.01 s is the smallest period the chart accepts; the 300 ms below make 300 / 10 = 30
    // samples.
    Chart->SetSamplePeriod(0.01);
    Chart->SetValue(7);
    Connect();

    // 300 ms pass at once while the GUI thread holds still (no refresh, no events): 30 samples
    // fall due. The thread reads the clock before and after each round of firings, so three
    // readings after the jump include the end of a round that saw it.
    now = 300;
    // Read after the jump. The lambda counts first and loads the time second, so a reading counted
    // beyond this number already sees 300.
    const int before = threadReadings;
    // No events run meanwhile: the wait only polls the count.
    ASSERT_TRUE(PortTest::WaitUntil([&] { return threadReadings >= before + 3; }))
        << "the sampling thread never looked at the clock";
    // Stopped before the refresh, so nothing more is sampled while the points are compared.
    Chart->StreamStop();

    // Every sample arrives, in order, the last at the time line's end; made-up firings carry
    // the time they were made up at.
    Chart->Refresh();
    ASSERT_EQ(Chart->PointCount(), 30);
    for (int i = 0; i < 30; ++i) {
        // Equal times are allowed: samples made up in the same round can share one time.
        if (i > 0)
            EXPECT_GE(Points().at(i)->key, Points().at(i - 1)->key) << i;
        EXPECT_DOUBLE_EQ(Points().at(i)->value, 7) << i;
    }
    EXPECT_DOUBLE_EQ(Points().at(29)->key, 0.3);
}

TEST_F(TimeChartTest, TheCurveIsDrawnInItsColour)
{
    Connect();
    Chart->SetValue(5);
    Clock->Record(10.0);
    Chart->Chart->replot();
    const QImage picture = Chart->Chart->grab().toImage();
    // A steady 5 over 10 of the 20 s draws a level line across half the plot's width, which is
    // where the 100 pixels come from.
    EXPECT_GT(PixelsNear(picture, Chart->GetCurveColor()), 100);
    Chart->SetCurveColor(0x00A000);
    Chart->Chart->replot();
    const QImage green = Chart->Chart->grab().toImage();
    EXPECT_GT(PixelsNear(green, 0x00A000), 100);
    // The old colour must be gone after the change; a few similar pixels are tolerated.
    EXPECT_LT(PixelsNear(green, 0x1C46F0), 10);
}

TEST_F(TimeChartTest, GapsAndInfinitiesBreakNeitherAxesNorZoomNorDrawing)
{
    Connect();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One second for each value gives five samples apiece, so finite stretches stand between the
    // gap and the infinities and have a length that can be drawn.
    for (double v : {2.0, nan, 3.0, inf, -inf, 4.0}) {
        Chart->SetValue(v);
        Clock->Record(1.0);
    }
    Chart->Chart->replot();
    // The axes follow the settings and not the data, so infinite values do not stretch them.
    EXPECT_EQ(Clock->XRange(), QCPRange(0, 20));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(0, 10));
    Chart->ZoomTo(0, 6, -5, 15);
    Chart->Chart->replot();
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(-5, 15));
    const QImage picture = Chart->Chart->grab().toImage();
    // The stretches at 2, 3 and 4 lie inside the zoomed view and must still be drawn.
    EXPECT_GT(PixelsNear(picture, Chart->GetCurveColor()), 50);
}

TEST_F(TimeChartTest, CsvHasTimeAndValuesWithTheSeparatorAndEmptyFieldsForNonNumbers)
{
    Connect();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {1.5, nan, std::numeric_limits<double>::infinity()}) {
        Chart->SetValue(v);
        // One sample for each value, at 0.2, 0.4 and 0.6 s; the single refresh below hands over
        // all three.
        Clock->Advance(200);
    }
    Chart->Refresh();
    const QString path = Dir.filePath("run.csv");
    const std::vector<TCurveData> curves{Chart->Series[0]->data()};
    ASSERT_TRUE(ExportCsv(curves, path));
    // With a decimal comma the fields are parted by semicolons, with a decimal point by commas, so
    // a number cannot be split into two fields. NaN and infinity both leave the field empty but
    // keep their row and its time.
    EXPECT_EQ(ReadFile(path), "Zeit/s;Kurve 1\r\n0,2;1,5\r\n0,4;\r\n0,6;\r\n");
    // The separator counts at the time of the export: the same curves written again come out in
    // the other form.
    DecimalSeparator = '.';
    ASSERT_TRUE(ExportCsv(curves, path));
    EXPECT_EQ(ReadFile(path), "Zeit/s,Kurve 1\r\n0.2,1.5\r\n0.4,\r\n0.6,\r\n");
}

TEST_F(TimeChartTest, TheContextMenuExportsAPictureAndTheData)
{
    Connect();
    Chart->SetValue(5);
    Clock->Record(2.0);
    TExportChoice answer;
    std::vector<QString> offered;
    // Stands in for the save dialog: it notes the formats offered and returns whatever answer
    // holds at that moment, so a case only has to fill answer before it triggers the menu.
    ExecuteExportDialog = [&](const QString&, const std::vector<TExportFormat>& formats, QWidget*) {
        offered.clear();
        for (TExportFormat format : formats)
            offered.push_back(ExportFilter(format));
        return std::optional<TExportChoice>(answer);
    };
    // An ending typed in the name decides the format, whatever filter is chosen: photo.jpg under
    // the PNG filter becomes a JPEG. A name without an ending takes the filter's format and gets
    // its ending, as bare becomes bare.jpg.
    const struct {
        QString Name;
        TExportFormat Filter;
        QString Written;
        QByteArray Format; // as the image reader names it, or the file's first bytes
    } pictures[] = {
        {"chart", TExportFormat::Png, "chart.png", "png"},
        {"photo.jpg", TExportFormat::Png, "photo.jpg", "jpeg"},
        {"bare", TExportFormat::Jpg, "bare.jpg", "jpeg"},
        {"print.pdf", TExportFormat::Png, "print.pdf", "%PDF"},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.Name.toStdString());
        answer = {Dir.filePath(c.Name), c.Filter};
        TriggerMenuEntry(Chart, QStringLiteral("Als Bild speichern…"));
        EXPECT_EQ(offered, (std::vector<QString>{"PNG-Bild (*.png)", "JPG-Bild (*.jpg *.jpeg)",
                                                 "PDF-Dokument (*.pdf)"}));
        const QString path = Dir.filePath(c.Written);
        // The PDF is recognised by its first bytes; the other files go through the image reader,
        // which also gives their size in pixels.
        if (c.Format.startsWith('%')) {
            EXPECT_TRUE(ReadFile(path).startsWith(c.Format));
        } else {
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), c.Format);
            EXPECT_EQ(reader.size(), Chart->Chart->size());
        }
    }
    // The chosen filter must not add a second ending to a name that already has a valid one.
    EXPECT_FALSE(QFile::exists(Dir.filePath("photo.jpg.png")));

    answer = {Dir.filePath("data"), TExportFormat::Csv};
    TriggerMenuEntry(Chart, QStringLiteral("Daten exportieren…"));
    EXPECT_EQ(offered, std::vector<QString>{"CSV-Datei (*.csv)"});
    const QString data = Dir.filePath("data.csv");
    // The data may be written after the menu action has returned, so the test waits for the
    // complete file: the heading and 10 samples make 11 line ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(data).count("\r\n") == 11; }));
    EXPECT_TRUE(ReadFile(data).endsWith("2;5\r\n"));
}

TEST_F(TimeChartTest, AnExportAsksBeforeOverwritingAndANoKeepsTheFile)
{
    Connect();
    Chart->SetValue(5);
    Clock->Record(2.0);
    // The picture's name comes without an ending. The question must be about the file that would
    // really be replaced, old.png, and not about the name as typed.
    const struct {
        QString Entry, Name, File;
        TExportFormat Filter;
    } cases[] = {
        {"Als Bild speichern…", "old", "old.png", TExportFormat::Png},
        {"Daten exportieren…", "old.csv", "old.csv", TExportFormat::Csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry.toStdString());
        const QString path = Dir.filePath(c.File);
        {
            // The inner block closes the file, so its content is on disk before the export looks
            // at it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        ExecuteExportDialog = [&](const QString&, const std::vector<TExportFormat>&, QWidget*) {
            return std::optional<TExportChoice>(TExportChoice{Dir.filePath(c.Name), c.Filter});
        };
        std::vector<QString> asked;
        bool yes = false;
        // The answer is read through a reference: the same hook says no in the first round and yes
        // once the flag is turned.
        AskOverwrite = [&](const QString& file, QWidget*) {
            asked.push_back(file);
            return yes;
        };
        TriggerMenuEntry(Chart, c.Entry);
        // Gives pending events a turn, so a write started in spite of the no would have a chance
        // to show.
        QTest::qWait(0);
        EXPECT_EQ(asked, std::vector<QString>{path});
        EXPECT_EQ(ReadFile(path), "keep");

        yes = true;
        TriggerMenuEntry(Chart, c.Entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile(path) != "keep"; }));
        // One question per attempt, two in all.
        EXPECT_EQ(asked.size(), 2u);
    }
    // A new file is written without a question.
    std::vector<QString> asked;
    // This hook would say no. If a new file did raise the question, the list would not be empty
    // and the file would not be written.
    AskOverwrite = [&](const QString& file, QWidget*) {
        asked.push_back(file);
        return false;
    };
    ExecuteExportDialog = [&](const QString&, const std::vector<TExportFormat>&, QWidget*) {
        return std::optional<TExportChoice>(TExportChoice{Dir.filePath("new"), TExportFormat::Pdf});
    };
    TriggerMenuEntry(Chart, QStringLiteral("Als Bild speichern…"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(ReadFile(Dir.filePath("new.pdf")).startsWith("%PDF"));
}

// The edit frame's picture is taken at the end of every setter: it shows the chart as it is
// after the change, the same picture the chart gives once it has repainted.
TEST_F(TimeChartTest, TheEditFramePictureShowsEachChangeAtOnce)
{
    Connect();
    Chart->SetValue(5);
    Clock->Record(6.0);
    // The changes add up on the same chart; each case compares two pictures of the state it has
    // just reached.
    const struct {
        const char* Name;
        std::function<void()> Change;
    } cases[] = {
        {"Zeitskala X", [this] { Chart->SetXMax(12); }},
        {"Werteskala Y", [this] { Chart->SetYMin(-10); }},
        {"Skalenteilung X", [this] { Chart->SetXIntervals(3); }},
        {"Skalenteilung Y", [this] { Chart->SetYIntervals(8); }},
        {"Kurvenhintergrund", [this] { Chart->SetCurveBackColor(0xC0FFC0); }},
        {"Farbe Messkurve", [this] { Chart->SetCurveColor(0x00A000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QCoreApplication::processEvents(); // nothing of an earlier change is pending
        c.Change();
        // Taken before the replot below and with no events run since the change. After either, an
        // outdated picture could no longer be told from a current one.
        const QImage snapshot = Chart->EditComp->ShownPicture().toImage();
        Chart->Chart->replot();
        // The whole instrument is grabbed, not just the plot inside it, because the edit frame's
        // picture covers the frame and margin as well.
        const QImage current = Chart->grab().toImage();
        EXPECT_TRUE(snapshot == current);
    }
}

TEST_F(TimeChartTest, ARightClickLeavesNoZoomRectangleOnTheChartNorInItsPictures)
{
    Connect();
    Chart->SetValue(5);
    Clock->Record(4.0);
    QWidget* plot = Chart->Chart;
    // Brings the plot up to date, so a difference found later cannot come from a repaint that was
    // still pending.
    Chart->Chart->replot();
    const QImage before = plot->grab().toImage();
    const QString beforeFile = Dir.filePath("before.png");
    ASSERT_TRUE(Chart->Chart->savePng(beforeFile));

    // The right button goes down; the platform asks for the context menu, which then takes
    // the mouse (the release reaches the menu) and is closed with Escape.
    const QPoint at(80, 40);
    QTest::mousePress(plot, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, plot->mapToGlobal(at));
    QCoreApplication::sendEvent(plot, &request);
    QMenu* menu = Chart->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    // The plot has seen the right button go down but not up. If the press had begun a zoom
    // rectangle, these moves would draw it out.
    QTest::mouseMove(plot, QPoint(120, 80));
    QTest::mouseMove(plot, QPoint(160, 120));
    QCoreApplication::processEvents();

    EXPECT_FALSE(Chart->Zoomed);
    const QImage after = plot->grab().toImage();
    EXPECT_TRUE(after == before) << "the chart shows something the right click left behind";
    const QString afterFile = Dir.filePath("after.png");
    ASSERT_TRUE(Chart->Chart->savePng(afterFile));
    // The file is compared as well as the widget, because an export draws the chart anew and could
    // contain a rectangle of its own.
    EXPECT_TRUE(QImage(afterFile) == QImage(beforeFile));
    // Ends the press for the plot after all checks are done.
    QTest::mouseRelease(plot, Qt::RightButton, Qt::NoModifier, QPoint(160, 120));
}

// The labels an axis writes, with their pixel positions along the axis.
struct TWrittenLabel {
    // Runs along the axis's direction: x on a horizontal axis, y on a vertical one, where it
    // shrinks as the value grows.
    double Pixel;
    QString Text;
};
// The axis works out its ticks and texts when the plot is drawn, so replot has to come first. A
// tick whose text is empty has a grid line but no label and is left out.
std::vector<TWrittenLabel> WrittenLabels(QCPAxis* axis)
{
    std::vector<TWrittenLabel> labels;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> texts = axis->tickVectorLabels();
    for (qsizetype i = 0; i < ticks.size() && i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            labels.push_back({axis->coordToPixel(ticks[i]), texts[i]});
    return labels;
}

// Neighbouring written labels keep apart in the axis's label font: across the bottom axis by
// half of each one's width, up the left axis by the text height.
void ExpectLabelsApart(QCPAxis* axis)
{
    const QFontMetrics metrics(axis->tickLabelFont());
    const std::vector<TWrittenLabel> labels = WrittenLabels(axis);
    // Two labels are the least that can be compared; with fewer the loop would pass without
    // checking anything. The ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_GE(labels.size(), 2u);
    for (size_t i = 1; i < labels.size(); ++i) {
        const TWrittenLabel& a = labels[i - 1];
        const TWrittenLabel& b = labels[i];
        // Labels are centred on their ticks, so widths of 30 and 40 pixels need (30 + 40) / 2 = 35
        // pixels between the ticks.
        const double need = axis->orientation() == Qt::Horizontal
                                ? (metrics.horizontalAdvance(a.Text) +
                                   metrics.horizontalAdvance(b.Text)) / 2.0
                                : metrics.height();
        EXPECT_GE(std::abs(b.Pixel - a.Pixel), need)
            << a.Text.toStdString() << " and " << b.Text.toStdString() << " overlap";
    }
}

TEST_F(TimeChartTest, CrowdedAxesWriteOnlyLabelsThatFitAndKeepEveryGridLine)
{
    const struct {
        double XMin, XMax;
        int XIntervals;
        double YMin, YMax;
        int YIntervals;
    } cases[] = {
        {140, 160, 10, 0, 10, 5},
        {1000, 1020, 20, 0, 100, 40},
        {0, 20, 5, -1000, 1000, 60},
        {123456, 123476, 50, 0, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.XMin << " " << c.XIntervals << " " << c.YIntervals);
        // The upper end goes first and the lower one settles the range, whatever the case before
        // left. From 1000 to 1020, SetXMax(20) passes the lower end and gives 0 to 20 by the span
        // rule; SetXMin(0) then confirms it.
        Chart->SetXMax(c.XMax);
        Chart->SetXMin(c.XMin);
        Chart->SetYMax(c.YMax);
        Chart->SetYMin(c.YMin);
        Chart->SetXIntervals(c.XIntervals);
        Chart->SetYIntervals(c.YIntervals);
        Chart->Chart->replot();
        // n intervals have n + 1 ticks, 21 for 20. The ticks carry the grid lines, so labels may
        // be dropped for lack of room but ticks may not.
        EXPECT_EQ(Chart->Chart->xAxis->tickVector().size(), c.XIntervals + 1);
        EXPECT_EQ(Chart->Chart->yAxis->tickVector().size(), c.YIntervals + 1);
        ExpectLabelsApart(Chart->Chart->xAxis);
        ExpectLabelsApart(Chart->Chart->yAxis);
        // Thinning out the labels must keep the one at the lower end.
        EXPECT_EQ(WrittenLabels(Chart->Chart->xAxis).front().Text,
                  Chart->Chart->locale().toString(c.XMin));
    }
}

// The rounded step (1, 2, 2.5 or 5 times a power of ten) that the distance of two ticks is,
// or 0 when it is none.
double RoundedStepOf(double distance)
{
    // The power of ten at or below the distance. For 0.25 it is 0.1, the ratio is 2.5 and the
    // result 0.25; a distance of 3 matches no factor. Zero or a negative distance makes the ratio
    // NaN, which fails all comparisons and ends in 0 too.
    const double scale = std::pow(10.0, std::floor(std::log10(distance)));
    // 10 is in the list for rounding: a distance a hair below 1 gets the scale 0.1 and a ratio of
    // almost 10, and still counts as the step 1.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(distance / scale - m) < 1e-6)
            return m * scale;
    return 0;
}

TEST_F(TimeChartTest, AZoomedViewLabelsRoundedStepsThatFit)
{
    const struct {
        double X1, X2, Y1, Y2;
        int XIntervals;
    } cases[] = {
        {62.1, 66.9, 1.234, 7.891, 5},
        {0.0123, 0.0456, -3.3, 3.3, 5},
        {151.3, 163.7, 0, 10, 10},
        {1999.99, 2000.01, 99990, 100010, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X1 << " " << c.Y1);
        Chart->SetXIntervals(c.XIntervals);
        Chart->ZoomTo(c.X1, c.X2, c.Y1, c.Y2);
        Chart->Chart->replot();
        for (QCPAxis* axis : {Chart->Chart->xAxis, Chart->Chart->yAxis}) {
            const QVector<double> ticks = axis->tickVector();
            ASSERT_GE(ticks.size(), 2);
            // The first two ticks give the step; the loop below holds all the others to it.
            const double step = RoundedStepOf(ticks[1] - ticks[0]);
            ASSERT_GT(step, 0) << ticks[1] - ticks[0];
            // Ticks sit on whole multiples of the step and not at the edge of the view: with a
            // step of 0.5, 62.5 is the 125th multiple, while 62.6 would give 125.2 and fail.
            for (double tick : ticks)
                EXPECT_NEAR(tick / step, std::round(tick / step), 1e-6) << tick;
            ExpectLabelsApart(axis);
            // Keeps rounding noise out of the texts, such as a long tail of digits behind a short
            // number.
            for (const TWrittenLabel& label : WrittenLabels(axis))
                EXPECT_LE(label.Text.size(), 9) << label.Text.toStdString();
        }
    }
    // Back in the live window the number of intervals set counts again: 7 from the last case, so 8
    // ticks.
    Chart->ResetZoom();
    Chart->Chart->replot();
    EXPECT_EQ(Chart->Chart->xAxis->tickVector().size(), Chart->GetXIntervals() + 1);
}

TEST_F(TimeChartTest, ARangeTheChartCannotDrawIsRefusedAndTheChartShowsTheSettings)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Some of these would leave no span at all: XMin 1e308 passes XMax, and 1e308 + 20 is 1e308
    // again in a double, so both ends would be equal. Others are not finite or are too far out to
    // draw.
    const struct {
        bool Time, Min;
        double Value;
    } cases[] = {
        {true, true, 1e308},     {true, false, -1e308}, {true, false, inf},
        {false, true, 1e300},    {false, false, 1e300}, {false, false, -1e308},
        {false, true, std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Time << c.Min << c.Value);
        TIxTimeChart* chart = TIxTimeChart::CreateOnSheet();
        if (c.Time)
            c.Min ? chart->SetXMin(c.Value) : chart->SetXMax(c.Value);
        else
            c.Min ? chart->SetYMin(c.Value) : chart->SetYMax(c.Value);
        chart->Chart->replot();
        const QCPRange shown = (c.Time ? chart->Chart->xAxis : chart->Chart->yAxis)->range();
        // A refused value changes neither end, neither in the settings nor on the axis. The
        // comparison is exact, because the defaults must be untouched and not just close.
        EXPECT_EQ(c.Time ? chart->XMin : chart->YMin, 0);
        EXPECT_EQ(c.Time ? chart->XMax : chart->YMax, c.Time ? 20 : 10);
        EXPECT_EQ(shown, QCPRange(0, c.Time ? 20 : 10));
        chart->Destroy();
    }
    // Every other value keeps the rules: far but drawable ranges are taken and shown.
    Chart->SetXMin(-1e12);
    Chart->SetYMax(1e200);
    Chart->Chart->replot();
    EXPECT_EQ(Chart->Chart->xAxis->range(), QCPRange(-1e12, 20));
    EXPECT_EQ(Chart->Chart->yAxis->range(), QCPRange(0, 1e200));
}

// Fixture for the same chart seen through its rows in the property editor. The listing is built
// first, then the chart is shown in it, so what is typed into a row goes to this chart.
class TimeChartRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        TIxTimeChart::BuildEditorListing();
        Chart = TIxTimeChart::CreateOnSheet();
        TPropertyEditor::ShowElement(Chart);
    }
    TEEERealPaar* PairRow(const QString& caption) const
    {
        // Looks through the rows of the chart's kind for a pair of number fields with this
        // caption. The result is null if there is none or if the row is of another type, so
        // callers check it before use.
        for (TEEEintrag* row : Listings.at(TIxTimeChart::KindCode)->Rows)
            if (auto* pair = dynamic_cast<TEEERealPaar*>(row); pair && pair->Caption == caption)
                return pair;
        return nullptr;
    }

    TPropertyHost Host;
    TInstrumentHost Instruments;
    TIxTimeChart* Chart = nullptr;
};

TEST_F(TimeChartRowsTest, AScaleTheChartCannotDrawIsMarkedAndNotTaken)
{
    TEEERealPaar* xScale = PairRow(QStringLiteral("Zeitskala X"));
    TEEERealPaar* yScale = PairRow(QStringLiteral("Werteskala Y"));
    ASSERT_NE(xScale, nullptr);
    ASSERT_NE(yScale, nullptr);
    TypeInto(xScale->Edit1, QStringLiteral("1e308"), TFinish::Enter, Host.Other);
    EXPECT_EQ(Chart->XMin, 0);
    EXPECT_EQ(Chart->XMax, 20);
    // The refused text stays in the field, marked, so the user can correct it; the chart keeps 0
    // to 20.
    EXPECT_TRUE(IsMarkedInvalid(xScale->Edit1));
    EXPECT_EQ(xScale->Edit1->text(), "1e308");
    TypeInto(yScale->Edit2, QStringLiteral("-1e308"), TFinish::Enter, Host.Other);
    EXPECT_EQ(Chart->YMax, 10);
    EXPECT_TRUE(IsMarkedInvalid(yScale->Edit2));

    // A valid entry clears the mark. 30 passes the old end 20, so the span rule moves that end to
    // 50, and the second field must show it although nothing was typed there.
    TypeInto(xScale->Edit1, QStringLiteral("30"), TFinish::Enter, Host.Other);
    EXPECT_EQ(Chart->XMin, 30);
    EXPECT_EQ(Chart->XMax, 50);
    EXPECT_FALSE(IsMarkedInvalid(xScale->Edit1));
    EXPECT_EQ(xScale->Edit1->text(), "30");
    EXPECT_EQ(xScale->Edit2->text(), "50");
}

TEST_F(TimeChartTest, AxisNumbersUseTheDecimalSeparator)
{
    EXPECT_EQ(Chart->Chart->locale().decimalPoint(), ",");
    // Switched before the second chart is created, which therefore gets the point. TearDown puts
    // the comma back.
    DecimalSeparator = '.';
    TIxTimeChart* other = TIxTimeChart::CreateOnSheet();
    EXPECT_EQ(other->Chart->locale().decimalPoint(), ".");
}

TEST_F(TimeChartTest, TheCaptionShowsNameUnitAndFormulaAboveTheChart)
{
    Chart->SetElemName("Temp");
    Chart->SetSource("#5");
    Chart->SetUnitText("degC-and-more");
    Chart->SetShowName(true);
    Chart->SetShowUnit(true);
    Chart->SetShowSource(true);
    // The unit is cut to ten characters, "degC-and-m"; name and formula appear in full.
    EXPECT_EQ(Chart->NameLabel->text(), "Temp in degC-and-m =#5");
    EXPECT_FALSE(Chart->NameLabel->isHidden());
    const int ch = Chart->CaptionHeight;
    EXPECT_GT(ch, 0);
    // The caption's height depends on the font, so it is read from the chart. With 15 pixels the
    // plot would start at 6 + 15 + 5 = 26 and be 200 - 12 - 15 - 6 = 167 high.
    EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6 + ch + 5, 288, 200 - 12 - ch - 6));
    Chart->SetShowName(false);
    Chart->SetShowUnit(false);
    Chart->SetShowSource(false);
    // With all three parts off the label disappears and the plot takes back the whole area inside
    // the margin.
    EXPECT_TRUE(Chart->NameLabel->isHidden());
    EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6, 288, 188));
}

} // namespace
