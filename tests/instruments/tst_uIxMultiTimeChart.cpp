// The multi time chart: four curves from the chart's formula and its three hidden
// sub-elements, their "Aktiv" marks, the sub-elements' life with the chart, and values that
// arrive over a real UDP interface on loopback.
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

#include "common/uConvert.h"
#include "editing/uEditMode.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/ChartTestSupport.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxMultiTimeChart.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uUDPPort.h"

namespace {

// Follows values from a terminal command through the formulas to recorded points, drawn pixels and
// the project file. BuildDependencies ties the formulas to their channel, Decode puts a value
// there, and after StreamStart the clock records points into the four series. Curve 0 belongs to
// the chart itself and curves 1 to 3 to its sub-elements. The clock is built on the chart, so a
// test that destroys the chart drops the clock first.
class MultiTimeChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        InitFormulaTables();
        UPNStack = new TUPNStack;
        Chart = TIxMultiTimeChart::CreateOnSheet();
        Clock = std::make_unique<TChartClock>(Chart);
    }
    void TearDown() override
    {
        // Covers the UDP test, which creates its port with a bare new and leaves it to this call.
        TIxPort::FreeAll();
        delete UPNStack;
        // The stack is a global that the fixture owns; nulling it keeps a deleted pointer from
        // staying behind between tests.
        UPNStack = nullptr;
    }

    void Decode(const std::string& command)
    {
        // Held until the function returns, so the whole decode runs under the decoder lock.
        TDecoderLock lock(this);
        Terminal->Decode(command);
    }
    double LastValue(int curve)
    {
        const auto& data = *Chart->Series[static_cast<size_t>(curve)]->data();
        // An empty curve gives -1, which no formula here yields for the values sent, so it cannot
        // pass for a recorded value.
        return data.isEmpty() ? -1 : (data.constEnd() - 1)->value;
    }

    TInstrumentHost Host;
    TIxMultiTimeChart* Chart = nullptr;
    std::unique_ptr<TChartClock> Clock;
};

TEST_F(MultiTimeChartTest, DefaultFormulasRecordFourCurvesFromOneCommand)
{
    EXPECT_EQ(Chart->Kind, 4);
    EXPECT_EQ(Chart->Source, "#5");
    BuildDependencies();
    Decode("#5F12,3;");
    Chart->StreamStart();
    Clock->Record(1.0);
    ASSERT_EQ(Chart->PointCount(), 5);
    // Channel 5 holds 12.3; the chart's own "#5" shows it as it is, and the sub-elements add 2, 4
    // and 6, up to 18.3.
    const double expected[] = {12.3, 14.3, 16.3, 18.3};
    for (int curve = 0; curve < 4; ++curve) {
        EXPECT_DOUBLE_EQ(LastValue(curve), expected[curve]);
        EXPECT_EQ(Chart->Series[curve]->data()->size(), 5);
    }
}

TEST_F(MultiTimeChartTest, TheSubElementsFollowTheChartInTheElementListAndStayHidden)
{
    ASSERT_EQ(ElementList.size(), 4u);
    EXPECT_EQ(ElementList[0], Chart);
    const char* sources[] = {"#5+2", "#5+4", "#5+6"};
    for (int i = 0; i < 3; ++i) {
        // Entry 0 is the chart, so sub-element i stands at i + 1, which is also its curve number.
        auto* sub = dynamic_cast<TIxElement*>(ElementList[i + 1]);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->IsSubElement);
        EXPECT_FALSE(sub->Refreshed);
        EXPECT_EQ(sub->Source, sources[i]);
        EXPECT_EQ(sub->size(), QSize(0, 0));
        EXPECT_EQ(Chart->GetCurveSource(i + 1), sources[i]);
    }
}

TEST_F(MultiTimeChartTest, UntickingActiveHidesACurveThatKeepsRecording)
{
    BuildDependencies();
    Decode("#5F1;"); // curves at 1, 3, 5 and 7
    Chart->StreamStart();
    Clock->Record(1.0);
    Chart->SetActive(2, false);
    EXPECT_FALSE(Chart->Series[2]->visible());
    Clock->Record(1.0);
    Chart->Chart->replot();
    EXPECT_LT(PixelsNear(Chart->Chart->grab().toImage(), Chart->GetCurveColor(2)), 5);

    Chart->SetActive(2, true);
    EXPECT_TRUE(Chart->Series[2]->visible());
    // Five points from before the curve was hidden and five recorded while it was: hiding drops
    // none.
    EXPECT_EQ(Chart->Series[2]->data()->size(), 10);
    Chart->Chart->replot();
    EXPECT_GT(PixelsNear(Chart->Chart->grab().toImage(), Chart->GetCurveColor(2)), 50);
}

TEST_F(MultiTimeChartTest, TheEditFramePictureShowsACurveHiddenOrShownAtOnce)
{
    BuildDependencies();
    Decode("#5F3;");
    Chart->StreamStart();
    Clock->Record(4.0);
    // Hides first and then shows, so both changes start from the opposite state.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active);
        QCoreApplication::processEvents();
        Chart->SetActive(1, active);
        // Taken before the explicit replot below, so the picture has to be brought up to date by
        // SetActive itself; the replotted chart then serves as the reference.
        const QImage snapshot = Chart->EditComp->ShownPicture().toImage();
        Chart->Chart->replot();
        EXPECT_TRUE(snapshot == Chart->grab().toImage());
    }
}

TEST_F(MultiTimeChartTest, EveryCurveIsDrawnInItsOwnColour)
{
    BuildDependencies();
    Decode("#5F1;");
    Chart->StreamStart();
    Clock->Record(10.0);
    Chart->Chart->replot();
    const QImage picture = Chart->Chart->grab().toImage();
    for (int curve = 0; curve < 4; ++curve) {
        SCOPED_TRACE(curve);
        EXPECT_GT(PixelsNear(picture, Chart->GetCurveColor(curve)), 100);
    }
}

TEST_F(MultiTimeChartTest, DeletingTheChartTakesItsSubElementsOffEveryList)
{
    BuildDependencies();
    // The chart and its three sub-elements all read channel 5, hence four dependants.
    ASSERT_EQ(Terminal->Kanal[5].Dependants.Count(), 4);
    Clock.reset();
    Chart->Destroy();
    EXPECT_TRUE(ElementList.empty());
    EXPECT_EQ(Terminal->Kanal[5].Dependants.Count(), 0);
    // Building again would bring back any element that was still listed, so the count must stay at
    // zero.
    BuildDependencies();
    EXPECT_EQ(Terminal->Kanal[5].Dependants.Count(), 0);
}

TEST_F(MultiTimeChartTest, ASavedProjectHoldsOneSectionWithEveryCurveAndNoSubElement)
{
    // The fixture's chart is removed first, as it would otherwise count as a second chart beside
    // the one made for the project.
    Clock.reset();
    Chart->Destroy();
    TProjectHost project;
    auto* chart = TIxMultiTimeChart::CreateOnSheet();
    chart->SetCurveSource(3, "#7*2");
    chart->SetActive(1, false);
    chart->SetCurveColor(2, 0x123456);
    chart->SetKeepPoints(500);
    const std::string bytes = project.Save("multi.orvp");
    // First and last match agree when the name occurs once, but also when it is missing, since
    // both are then npos; the next check rules that out.
    EXPECT_EQ(bytes.find("IXMULTITIMECHART"), bytes.rfind("IXMULTITIMECHART"));
    EXPECT_NE(bytes.find("IXMULTITIMECHART"), std::string::npos);
    // The longer section name does not contain this one, because "IX" is followed there by
    // "MULTI", so a match could only come from a separate section.
    EXPECT_EQ(bytes.find("IXTIMECHART"), std::string::npos);
    TInstrumentHost::DestroyElements();
    bool ok = false;
    TFileLoad::LoadFile(ok);
    ASSERT_TRUE(ok);
    // The file holds one section, yet four elements exist again: the loaded chart makes its own
    // sub-elements.
    ASSERT_EQ(ElementList.size(), 4u);
    auto* loaded = dynamic_cast<TIxMultiTimeChart*>(ElementList[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCurveSource(3), "#7*2");
    EXPECT_FALSE(loaded->GetActive(1));
    EXPECT_FALSE(loaded->Series[1]->visible());
    EXPECT_EQ(loaded->GetCurveColor(2), 0x123456u);
    EXPECT_EQ(loaded->GetKeepPoints(), 500);
}

TEST_F(MultiTimeChartTest, ValuesSentOverLoopbackUdpBecomePoints)
{
    // Replaces the static lookup hook before connecting, so that the test does not depend on the
    // system resolver; the last line puts it back.
    THostResolver::Lookup = &PortTest::OfflineLookup;
    auto* port = new TUDPRecv();
    port->IP = "127.0.0.1";
    port->UdpPort = std::to_string(PortTest::FreeUdpPort());
    port->ShowInTerminal = false;
    ASSERT_TRUE(PortTest::ConnectNow(port));
    port->Start();
    BuildDependencies();
    Chart->UseTimer(std::make_unique<TCompareTimer>());
    Chart->StreamStart();
    PortTest::TLoopbackUdp device;
    device.SendTo(std::stoi(port->UdpPort), "#5F7,5;");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // Polled for up to five seconds while events are processed. 7.5 must reach curve 0 and
            // 7.5 + 6 = 13.5 curve 3, so a sub-element has to follow the port as well.
            Chart->Refresh();
            return LastValue(0) == 7.5 && LastValue(3) == 13.5;
        },
        5000));
    Chart->StreamStop();
    THostResolver::Lookup = &THostResolver::SystemLookup;
}

} // namespace
