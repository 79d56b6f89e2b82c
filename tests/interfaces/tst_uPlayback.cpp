// The playback interface: a recording connected plays into the channels through the decoder,
// each value at its recorded time scaled by the speed (on an injected clock, never by waiting),
// as fast as possible at "max", again with "Wiederholen"; a jump gives every channel its value
// of that time; the end stays connected and says so; a file that is no recording fails the
// connect with its reason; sending reaches no device and says so once.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <iterator>

#include "PortTestSupport.h"
#include "common/uConvert.h"
#include "interfaces/uPlayback.h"
#include "protocol/uSamplingClock.h"

using namespace PortTest;

namespace {

// Tests move the recording by adding to Now and then wait until the playback reports the effect,
// so none depends on how fast the machine runs. Play covers the usual setup; a test that needs
// something set before the connect builds its TPlayback itself.
class PlaybackTest : public TInterfaceTest {
protected:
    void SetUp() override
    {
        TInterfaceTest::SetUp();
        TPlayback::Clock = [this] { return Now.load(); };
    }
    // The base class tears down first and the clock goes last: a playback that lives until then
    // still finds a clock to call. The lambda holds this, so it may not stay behind once the
    // fixture is gone.
    void TearDown() override
    {
        TInterfaceTest::TearDown();
        TPlayback::Clock = nullptr;
    }

    // Binary mode keeps "\n" and "\r\n" as the test wrote them. The stream is a temporary, closed
    // at the end of its statement, so the file is complete when the path is returned. A second
    // call overwrites the first file.
    std::string Write(const std::string& text)
    {
        const std::string path = Folder.filePath(QStringLiteral("aufnahme.dat")).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A playback of the text, connected and started.
    TPlayback* Play(const std::string& text, const std::string& speed, int channel = 7, bool repeat = false)
    {
        auto* playback = new TPlayback();
        playback->FileName = Write(text);
        playback->Channel = channel;
        playback->SetSpeedText(speed);
        playback->Repeat = repeat;
        // EXPECT, not ASSERT: a fatal assertion can only stand in a function that returns void.
        EXPECT_TRUE(ConnectNow(playback)) << playback->GetFailureReason();
        playback->Start();
        return playback;
    }

    // Waiting for the exact millisecond works because the clock stands still between a test's
    // steps; on a running clock the position could pass ms between two looks.
    bool PositionIs(const TPlayback* playback, int64_t ms)
    {
        return WaitUntil([&] { return playback->State().PositionMs == ms; });
    }

    // Starts at 1000, not 0, so a playback that took the clock's reading itself for the position
    // would be found out. Atomic, as the test advances it while the playback may be reading it.
    std::atomic<int64_t> Now{1000};
    QTemporaryDir Folder;
};

} // namespace

TEST_F(PlaybackTest, EachValueComesAtItsRecordedTimeScaledByTheSpeed)
{
    TPlayback* playback = Play("--- a ---\n1 0,00 1\n2 1,00 2\n3 3,00 3\n", "2");
    EXPECT_EQ(playback->State().DurationMs.load(), 3000);
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(7) == 1; }));
    // 499 ms at speed 2: the time line stands at 0,998 s, before the second value.
    Now += 499;
    // Once the position is 998 the playback has seen the new clock, so the value still being 1
    // means "not yet due" and not merely "not yet looked".
    ASSERT_TRUE(PositionIs(playback, 998));
    EXPECT_EQ(ChannelValue(7), 1);
    // 500 ms at speed 2 make 1000 ms, the very time of the second value: a value is due as soon as
    // its time is reached.
    Now += 1;
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(7) == 2; }));
    // Half the speed from here: 1 s of the clock is 0,5 s of the recording.
    playback->ChangeSpeed(1);
    // The new speed has to be in force before the clock moves on. Counted at speed 2, the next
    // 1000 ms would lead from 1000 to 3000 and play the third value; at speed 1 they lead to 2000.
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Speed == 1.0; }));
    Now += 1000;
    ASSERT_TRUE(PositionIs(playback, 2000));
    EXPECT_EQ(ChannelValue(7), 2);
    EXPECT_FALSE(playback->State().Ended.load());
    Now += 1000;
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(7) == 3 && playback->State().Ended; }));
    // The end leaves the interface connected, its box says so.
    EXPECT_TRUE(playback->Connected);
    EXPECT_EQ(playback->StateNote(), "Wiedergabe beendet");
}

TEST_F(PlaybackTest, PauseHoldsTheTimeLine)
{
    TPlayback* playback = Play("1 0,00 1\n2 1,00 2\n", "1");
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(7) == 1; }));
    playback->PlayPause(false);
    // Wait for the pause to take hold, otherwise part of the 5000 ms below could still count as
    // playing time.
    ASSERT_TRUE(WaitUntil([&] { return !playback->State().Playing; }));
    Now += 5000;
    playback->PlayPause(true);
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Playing.load(); }));
    // The 5000 ms passed while paused are left out: the position is still 0, though at speed 1
    // they would have gone far beyond the second value at 1000 ms.
    ASSERT_TRUE(PositionIs(playback, 0));
    EXPECT_EQ(ChannelValue(7), 1);
    Now += 1000;
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(7) == 2; }));
}

TEST_F(PlaybackTest, AtMaxEveryValueGoesThroughTheDecoderInOrderAsFastAsItCan)
{
    // Lines such as "1;0;" hold a running number and a value but no time stamp, so each takes its
    // place 10 ms after the one before.
    std::string text = "sep=;\n--- a ---\n";
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i + 1) + ";" + std::to_string(i) + ";\n";
    // Channel 0 is the console, which keeps every command it was given.
    TPlayback* playback = Play(text, "max", 0);
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Ended.load(); }));
    const std::vector<std::string> console = Console();
    // The exact count shows that no value is lost or doubled; the loop then checks the order, as
    // value i arrives as the command "F" and i.
    ASSERT_EQ(console.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(console[size_t(i)], "F" + std::to_string(i));
    // The last of 5000 lines lies at 4999 * 10 ms = 49990 ms, also when played at "max".
    EXPECT_EQ(playback->State().PositionMs.load(), 49990);
}

TEST_F(PlaybackTest, RepeatStartsAgainAtTheEnd)
{
    TPlayback* playback = Play("1\n2\n3\n", "max", 0, true);
    // Ten commands from a file of three values mean three whole passes and the start of a fourth.
    ASSERT_TRUE(WaitUntil([&] { return Console().size() >= 10; }));
    // Disconnected before the console is copied, so the repeating playback adds nothing more and
    // the last pass may break off at any value.
    playback->Disconnect();
    const std::vector<std::string> console = Console();
    for (size_t i = 0; i < console.size(); ++i)
        ASSERT_EQ(console[i], "F" + std::to_string(i % 3 + 1));
    // With Repeat set, reaching the last line does not count as the end, however many passes were
    // made.
    EXPECT_FALSE(playback->State().Ended.load());
}

TEST_F(PlaybackTest, AJumpGivesEveryChannelItsValueOfThatTime)
{
    // Line i holds the time i s, the value i for "#1" and i / 10 in whole numbers for "Druck". The
    // title "#1" names its channel itself; "Druck" names none and gets channel 12 by AssignColumn,
    // here before the connect.
    std::string text = "Zeit [s];#1;Druck\r\n";
    for (int i = 0; i <= 100; ++i)
        text += std::to_string(i) + ",000;" + std::to_string(i) + ";" + std::to_string(i / 10) + "\r\n";
    auto* playback = new TPlayback();
    playback->FileName = Write(text);
    playback->AssignColumn("Druck", 12);
    ASSERT_TRUE(ConnectNow(playback)) << playback->GetFailureReason();
    playback->Start();
    ASSERT_TRUE(WaitUntil([&] { return playback->State().PositionMs == 0 && ChannelValue(1) == 0; }));
    playback->JumpTo(57.5);
    // Jumps is the sign that the jump is done; the channel values alone could not tell a jump in
    // progress from a finished one.
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Jumps == 1; }));
    // At 57,5 s the latest line is the one of 57 s, with 57 and 57 / 10 = 5. The position is the
    // time jumped to, 57500, not that line's 57000.
    EXPECT_EQ(ChannelValue(1), 57);
    EXPECT_EQ(ChannelValue(12), 5);
    EXPECT_EQ(playback->State().PositionMs.load(), 57500);
    // Back to the start: the values of that time again, and on from there.
    playback->JumpTo(0);
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Jumps == 2; }));
    EXPECT_EQ(ChannelValue(1), 0);
    EXPECT_EQ(ChannelValue(12), 0);
    // No speed was set, and 10000 ms of the clock lead to the line of 10 s: the default is the
    // recorded speed.
    Now += 10000;
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(1) == 10 && ChannelValue(12) == 1; }));
}

TEST_F(PlaybackTest, UnreadableLinesAreCountedOnTheBoxAndTheRestPlays)
{
    // Two of the four lines drop out: one has more fields than a recording line can have, the
    // other has "zwei" where the number belongs.
    TPlayback* playback = Play("1 1\nkaputt und mehr als drei\n2 zwei\n3 3\n", "max");
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Ended.load(); }));
    EXPECT_EQ(ChannelValue(7), 3);
    EXPECT_EQ(playback->StateNote(), "Wiedergabe beendet, 2 Zeilen übersprungen");
}

TEST_F(PlaybackTest, AFileThatIsNoRecordingFailsTheConnectWithItsReason)
{
    auto* playback = new TPlayback();
    playback->FileName = Write("<html><body>Hallo</body></html>\n");
    EXPECT_FALSE(TIxPort::ConnectAll());
    EXPECT_EQ(playback->GetFailureReason(),
              "Wiedergabe " + playback->FileName + ": keine Aufzeichnung (erste Zeile \"<html><body>Hallo</body></html>\")");
    playback->FileName = Folder.filePath(QStringLiteral("fehlt.dat")).toStdString();
    // The same object is tried again with another file name, and the reason has to follow the new
    // file. Only its beginning is compared (rfind at position 0 means "starts with"); what comes
    // after the name is left open.
    EXPECT_FALSE(TIxPort::ConnectAll());
    EXPECT_EQ(playback->GetFailureReason().rfind("Wiedergabe " + playback->FileName + ": ", 0), 0u);
    // A connected playback drives the sampling clock; a connect that failed may not leave it
    // driven, or charts would wait for a time line that never moves.
    EXPECT_FALSE(TSamplingClock::Driven());
}

TEST_F(PlaybackTest, SendingWhileOnlyPlaybacksAreConnectedGoesNowhereAndSaysSoOnce)
{
    TPlayback* playback = Play("1 1\n", "1");
    EXPECT_EQ(playback->GetFailureReason(), "");
    playback->Send("#1F1;");
    EXPECT_EQ(playback->GetFailureReason(), TPlayback::NowhereText);
    playback->Send("#1F2;");
    // A command sent to a playback is not counted as dropped: there is no device that could have
    // missed it.
    EXPECT_EQ(playback->GetDroppedCommands(), 0u);
    playback->Disconnect();
    ASSERT_TRUE(ConnectNow(playback));
    // Connecting again clears the note, so it does not outlast the connection it was about.
    EXPECT_EQ(playback->GetFailureReason(), "");
}

TEST_F(PlaybackTest, TheSpeedIsWrittenWithTheProgramsSeparatorAndReadWithEither)
{
    const char saved = DecimalSeparator;
    TPlayback playback;
    // The order of the cases matters: "0,05", "101" and "schnell" are refused and leave the speed
    // as it was, which is the 100 accepted just before them. "MAX" shows that case is ignored.
    const struct {
        char Separator;
        const char* Typed;
        const char* Shown;
    } cases[] = {{',', "0,5", "0,5"}, {',', "0.5", "0,5"}, {'.', "2,5", "2.5"}, {'.', "MAX", "max"},
                 {',', "100", "100"}, {',', "0,05", "100"}, {',', "101", "100"}, {',', "schnell", "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        DecimalSeparator = c.Separator;
        playback.SetSpeedText(c.Typed);
        EXPECT_EQ(playback.GetSpeedText(), c.Shown);
    }
    // The separator is global to the program, so it is put back for the tests that follow; the
    // loop uses EXPECT so that a wrong case still gets here.
    DecimalSeparator = saved;
}

TEST_F(PlaybackTest, TheColumnsChannelsAreKeptAsNameEqualsChannel)
{
    TPlayback playback;
    playback.AssignColumn("Druck", 12);
    playback.AssignColumn("Temperatur (#3)", 4);
    EXPECT_EQ(playback.Columns, "Druck=12|Temperatur (#3)=4");
    // Assigning a known title replaces its channel instead of adding a second entry, and -1 takes
    // the entry out.
    playback.AssignColumn("Druck", 13);
    playback.AssignColumn("Temperatur (#3)", -1);
    EXPECT_EQ(playback.Columns, "Druck=13");
    // The name ends at the last "=", so "a=b=5" is the column "a=b" on channel 5. "kaputt" has no
    // channel and 1000 is not accepted as one; both entries are left out and the rest still
    // counts.
    playback.SetColumns("a=b=5|kaputt|c=1000|d=7");
    EXPECT_EQ(playback.ColumnAssignments(), (std::vector<std::pair<std::string, int>>{{"a=b", 5}, {"d", 7}}));
}

// ---------------------------------------------------------------------------------------------
// Into the instruments: the charts sample on the playback's clock, a recorder records what is
// played as it records a device.

#include <qcustomplot.h>

#include "instruments/DecodeHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxRecorder.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxTimeChart.h"

namespace {

// The "\r" of a Windows line end is cut off; a line without one stays whole, as find then gives
// npos.
std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

// The cells of a table recording's value lines, the time left out.
std::vector<std::string> Cells(const std::vector<std::string>& lines)
{
    // Starts at 1 to pass over the title line. Each line is expected to hold a ";": without one,
    // substr would throw.
    std::vector<std::string> cells;
    for (size_t i = 1; i < lines.size(); ++i)
        cells.push_back(lines[i].substr(lines[i].find(';')));
    return cells;
}

class PlaybackIntoInstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        ProjectFolder = Folder.path().toStdString() + "/";
        TPlayback::Clock = [this] { return Now.load(); };
        // A standing clock keeps the real time of the test run out of what the recorders write.
        TIxRecorder::Clock = [] { return int64_t(5000); };
    }
    // The ports go first, so no playback still delivers values when the elements are destroyed;
    // the clocks are taken away last, when nobody is left to ask them.
    void TearDown() override
    {
        TIxPort::FreeAll();
        TInstrumentHost::DestroyElements();
        ProjectFolder.clear();
        TPlayback::Clock = nullptr;
        TIxRecorder::Clock = nullptr;
    }

    // Connects without starting: at "max" the values would be gone before a chart or recorder was
    // streaming, so the test calls Start itself afterwards.
    TPlayback* Connect(const std::string& file, const std::string& speed, int channel = 1)
    {
        auto* playback = new TPlayback();
        playback->FileName = file;
        playback->Channel = channel;
        playback->SetSpeedText(speed);
        EXPECT_TRUE(ConnectNow(playback)) << playback->GetFailureReason();
        return playback;
    }

    TInstrumentHost Host;
    TDecodeHost Formulas;
    QTemporaryDir Folder;
    std::atomic<int64_t> Now{0};
};

} // namespace

TEST_F(PlaybackIntoInstrumentsTest, AChartsTimeAxisShowsTheRecordedTimeAtAnySpeed)
{
    // Ten seconds of a value every 0,1 s: the value is ten times the time.
    const std::string path = Folder.filePath(QStringLiteral("zehn.dat")).toStdString();
    {
        // The inner block closes the stream, so the file is complete before the playback opens it.
        // For i = 37 the line reads "38;3,70;37;": number, time, value.
        std::ofstream out(path, std::ios::binary);
        out << "sep=;\n--- a ---\n";
        for (int i = 0; i <= 100; ++i)
            out << i + 1 << ";" << i / 10 << "," << i % 10 << "0;" << i << ";\n";
    }
    auto* chart = TIxTimeChart::CreateOnSheet();
    chart->SetSource("#7");
    chart->SetSamplePeriod(0.5);
    TDecodeHost::Build();
    TPlayback* playback = Connect(path, "max", 7);
    // The playback takes over the sampling clock on connecting, before Start, so the chart already
    // begins its stream on recorded time.
    EXPECT_TRUE(TSamplingClock::Driven());
    chart->StreamStart();
    playback->Start();
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Ended.load(); }));
    chart->ShowSnapshot();
    const QCPGraphDataContainer& points = *chart->Series[0]->data();
    // 10 s at a sample period of 0,5 s give 20 points, the first at 0,5 s and the last at 10,0 s;
    // the start itself gives none. Point 3 lies at 2,0 s with the value 20.
    ASSERT_EQ(points.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points.at(i)->key, 0.5 * (i + 1), 1e-9);
        // Sample and hold: the value recorded at that time.
        EXPECT_NEAR(points.at(i)->value, 5.0 * (i + 1), 1e-9);
    }
    chart->StreamStop();
    playback->Disconnect();
    EXPECT_FALSE(TSamplingClock::Driven());
}

TEST_F(PlaybackIntoInstrumentsTest, ATableRecordedWithChangedColumnsOnlyPlaysBackIntoTheSameTable)
{
    auto* first = TIxTableRec::CreateOnSheet();
    auto* second = TIxTableRec::CreateOnSheet();
    for (TIxTableRec* table : {first, second}) {
        table->SetColumnSource(0, "#1");
        table->SetColumnName(0, "Druck");
        table->SetColumnSource(1, "#2");
        table->SetColumnSource(2, "#3");
        table->SetColumnName(2, "Temperatur");
        table->SetSparse(true);
    }
    first->SetRecFileName("erste.csv");
    second->SetRecFileName("zweite.csv");
    TDecodeHost::Build();
    // The first records a device: repeated values, one column at a time and several at once.
    first->StreamStart();
    const char* commands[] = {"#1F1;", "#2F2;", "#2F2;", "#3F-3,5;", "#1F1;", "#1F4e3;", "#3F0;", "#2F7;", "#3F0;"};
    for (const char* command : commands)
        TDecodeHost::Decode(command);
    // The first table stops before the playback runs; still recording, it would add the played
    // values to the very file being read.
    first->StreamStop();
    // Column "Temperatur" has no channel in its title: given 3 on the page.
    TPlayback* playback = Connect(first->RecordingPath(), "max");
    // The assignment is made while disconnected and the playback then connected again, so that the
    // connect finds the channel of "Temperatur".
    playback->Disconnect();
    playback->AssignColumn("Temperatur", 3);
    ASSERT_TRUE(ConnectNow(playback));
    second->StreamStart();
    playback->Start();
    ASSERT_TRUE(WaitUntil([&] { return playback->State().Ended.load(); }));
    second->StreamStop();
    const std::vector<std::string> recorded = FileLines(first->RecordingPath());
    const std::vector<std::string> again = FileLines(second->RecordingPath());
    // The title line and one line per command, the repeated "#2F2;" and "#3F0;" included: a value
    // that comes again is recorded again, and the comparison below shows that playback repeats it
    // too.
    ASSERT_EQ(recorded.size(), std::size(commands) + 1);
    EXPECT_EQ(again.front(), recorded.front());
    // The times are left out because the two tables were recorded on different clocks: the first
    // on the standing one, the second during a playback.
    EXPECT_EQ(Cells(again), Cells(recorded));
}
