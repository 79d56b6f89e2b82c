// The player bar in a started program: shown while the project has a playback interface, it
// shows the time and the total, pauses and plays, and its jump gives the channels their values
// of that time, clears the charts and starts a new session in the recorders; in a narrow window
// it scrolls.
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <qcustomplot.h>

#include "ProgramFixture.h"
#include "common/uConvert.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxTimeChart.h"
#include "interfaces/uPlayback.h"
#include "interfaces/uPorts.h"
#include "shell/uPlayerBar.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {

class PlayerBarTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        DecimalSeparator = ',';
        TPlayback::Clock = [] { return int64_t(0); }; // the time line stands where it is put
        TIxPort::FreeAll();
        Path = Folder.filePath(QStringLiteral("aufnahme.csv")).toStdString();
        std::ofstream out(Path, std::ios::binary);
        out << "Zeit [s];#1\r\n";
        for (int i = 0; i <= 200; ++i)
            out << i / 10 << "," << i % 10 << "00;" << 1000 + i << "\r\n"; // never the channel's 0
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        TPlayback::Clock = nullptr;
    }

    TPlayerBar* Bar() const { return MainForm->PlayerBar; }
    double ChannelValue(int channel)
    {
        TDecoderLock lock(this);
        return Terminal->Kanal[channel].Value;
    }

    QTemporaryDir Folder;
    std::string Path;
};

} // namespace

TEST_F(PlayerBarTest, ShowsWithAPlaybackInterfaceAndItsJumpResetsChartsAndRecorders)
{
    Bar()->Update();
    EXPECT_FALSE(Bar()->isVisible());
    auto* playback = new TPlayback();
    playback->FileName = Path;
    TabBar->SelectTab(TSheetSelect::TabEdit);
    auto* chart = TIxTimeChart::CreateOnSheet();
    chart->SetSource("#1");
    auto* table = TIxTableRec::CreateOnSheet();
    table->SetRecFileName(Folder.filePath(QStringLiteral("wieder.csv")).toStdString());
    TabBar->SelectTab(TSheetSelect::TabRun);
    Bar()->Update();
    ASSERT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->TimeLabel->text(), QStringLiteral("00:00,0 / 00:00,0"));

    ASSERT_TRUE(ClickConnect()) << playback->GetFailureReason();
    // The first value is played (and recorded) before the jump.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChannelValue(1) == 1000 && playback->State().DurationMs == 20000; }));
    Bar()->Update();
    EXPECT_EQ(Bar()->TimeLabel->text(), QStringLiteral("00:00,0 / 00:20,0"));
    // Every text whole.
    for (QLabel* label : {Bar()->TimeLabel, Bar()->Caption})
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();

    Bar()->JumpTo(12.4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback->State().Jumps == 1; }));
    Bar()->Update();
    EXPECT_EQ(Bar()->TimeLabel->text(), QStringLiteral("00:12,4 / 00:20,0"));
    EXPECT_EQ(Bar()->Slider->value(), 124);
    EXPECT_EQ(ChannelValue(1), 1124);
    EXPECT_EQ(chart->PointCount(), 0);

    QTest::mouseClick(Bar()->PlayButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playback->State().Playing; }));
    QTest::mouseClick(MainForm->ButtonDisconnect, Qt::LeftButton);
    // The recorder's file: the start of the recording, then the session the jump began (the
    // time alone) and the value of that time.
    std::ifstream in(table->RecordingPath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    std::string all;
    for (const std::string& line : lines)
        all += line + "|";
    ASSERT_GE(lines.size(), 4u) << all;
    EXPECT_EQ(lines.back().substr(lines.back().find(';')), ";1124");
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].find(';')), ";");
}

TEST_F(PlayerBarTest, ScrollsInAWindowTooNarrowForIt)
{
    new TPlayback();
    TabBar->SelectTab(TSheetSelect::TabRun);
    Bar()->Update();
    ASSERT_TRUE(Bar()->isVisible());
    // The bar takes the page's room right of the manual commands, whatever the window's width.
    for (const int width : {MainForm->minimumWidth(), 1400}) {
        MainForm->resize(width, MainForm->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(Bar()->x() + Bar()->width(), MainForm->PageRun->width()) << width;
    }
    // Less room than its controls need: it scrolls to every one of them.
    MainForm->PageRun->resize(Bar()->x() + 200, MainForm->PageRun->height());
    QCoreApplication::processEvents();
    const int needed = Bar()->widget()->width();
    ASSERT_LT(Bar()->viewport()->width(), needed);
    EXPECT_EQ(Bar()->horizontalScrollBar()->maximum(), needed - Bar()->viewport()->width());
}
