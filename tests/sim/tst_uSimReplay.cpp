// Replaying recordings of the real file recorder: both layouts, with and without time stamps,
// appended recordings; the values come out as recorded and at the recorded times (a clock of
// the test's own, so the times are checked by time stamps, not by sleeping); a malformed line
// is reported with its number and skipped.
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "SimTestSupport.h"
#include "instruments/RecorderFixture.h"
#include "common/uConvert.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileHandling.h"
#include "protocol/uTerminal.h"
#include "sim/uSimEvents.h"
#include "sim/uSimReplay.h"

namespace {

using SimTest::TFakeClock;
using SimTest::TRecordingSink;

struct Recorded {
    int64_t GapMs; // recording time since the value before
    double Value;
};

// A recording made by Orvento's file recorder itself. The recorder reads the system's
// millisecond counter; moving its StartTick back stands for the time that passed.
class ReplayTest : public RecorderFixture {
protected:
    // One connected period of the recorder.
    void Record(const std::vector<Recorded>& values)
    {
        Recorder->StreamStart();
        for (const Recorded& r : values) {
            TDecoderLock lock(this);
            Recorder->StartTick -= r.GapMs;
            Recorder->SetValue(r.Value);
        }
        Recorder->StreamStop();
    }

    std::string Path() const { return ProjectFolder + "record.dat"; }

    // Plays the recording file onto channel 5 on a clock of the test's own.
    std::vector<std::pair<double, std::string>> Replay(double speed, double rate = 20)
    {
        std::ifstream file(Path(), std::ios::binary);
        TRecordingReader reader(file);
        reader.Report = [this](int64_t line, const std::string& why) {
            Reports.emplace_back(line, why);
        };
        TReplaySource replay(reader, 5, speed, rate);
        TFakeClock clock;
        TRecordingSink sink(clock);
        RunSources({&replay}, clock, sink);
        EXPECT_EQ(replay.Sent(), static_cast<int64_t>(sink.Sent.size()));
        return sink.Sent;
    }

    void InsertLine(size_t index, const std::string& line)
    {
        std::vector<std::string> lines = e2e::ReadLines(Path());
        lines.insert(lines.begin() + static_cast<long>(index), line);
        std::ofstream out(Path(), std::ios::binary);
        for (const std::string& l : lines)
            out << l << "\n";
    }

    std::vector<std::pair<int64_t, std::string>> Reports;
};

const std::vector<Recorded> Session = {{0, 12.3}, {300, -4}, {1200, 0.5}, {50, 1e6}, {2000, 7}};

// The replay times the session's gaps call for, from its first value on.
std::vector<double> ExpectedTimes(const std::vector<Recorded>& values, double speed)
{
    std::vector<double> times;
    double t = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            t += static_cast<double>(values[i].GapMs) / 1000.0 / speed;
        times.push_back(t);
    }
    return times;
}

void ExpectPlayed(const std::vector<std::pair<double, std::string>>& sent,
                  const std::vector<Recorded>& values, const std::vector<double>& times)
{
    ASSERT_EQ(sent.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(sent[i].second, "#5F" + RealToText(values[i].Value) + ";") << "value " << i;
        // The recorder's time stamps have two decimals; the test's own run adds a little.
        EXPECT_NEAR(sent[i].first, times[i], 0.06) << "value " << i;
    }
}

TEST_F(ReplayTest, BothLayoutsWithTimeStampsReplayTheRecordedValuesAndGaps)
{
    struct Layout {
        bool Csv, Numbering;
        char Separator;
        double Speed;
    };
    const Layout layouts[] = {{true, true, ',', 1},  {false, true, ',', 1}, {true, false, '.', 1},
                              {false, false, '.', 1}, {true, true, ',', 4}, {false, true, '.', 0.5}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.Csv ? "csv" : "plain") + (l.Numbering ? " numbered " : " ") +
                     l.Separator + " speed " + std::to_string(l.Speed));
        DecimalSeparator = l.Separator;
        Recorder->ResetValue();
        Recorder->SetCsvFormat(l.Csv);
        Recorder->SetNumbering(l.Numbering);
        Recorder->SetTimeStamp(true);
        Record(Session);
        DecimalSeparator = ',';
        ExpectPlayed(Replay(l.Speed), Session, ExpectedTimes(Session, l.Speed));
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(ReplayTest, AnAppendedRecordingGoesOnAcrossItsSecondDashedLine)
{
    Recorder->SetTimeStamp(true);
    const std::vector<Recorded> first = {{0, 1}, {500, 2}};
    const std::vector<Recorded> second = {{100, 3}, {400, 4}};
    Record(first);
    Record(second); // appended: a second dashed line, time goes on without the pause
    std::vector<Recorded> all = first;
    all.insert(all.end(), second.begin(), second.end());
    ExpectPlayed(Replay(1), all, ExpectedTimes(all, 1));
}

TEST_F(ReplayTest, ARecordingWithoutTimeStampsPlaysAtTheSignalRate)
{
    Recorder->SetTimeStamp(false);
    Record(Session);
    const auto sent = Replay(1, 20);
    ASSERT_EQ(sent.size(), Session.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_DOUBLE_EQ(sent[i].first, static_cast<double>(i) / 20) << "value " << i;
    ExpectPlayed(sent, Session, {0, 0.05, 0.1, 0.15, 0.2});
}

TEST_F(ReplayTest, AMalformedLineIsReportedWithItsNumberAndSkipped)
{
    Recorder->SetCsvFormat(true);
    Recorder->SetTimeStamp(true);
    Record(Session);
    // Lines: 1 "sep=;", 2 dashed, 3.. values. The junk lands at lines 4 and 6.
    InsertLine(3, "hello");
    InsertLine(5, "3;0,50;;");
    const auto sent = Replay(1);
    ExpectPlayed(sent, Session, ExpectedTimes(Session, 1));
    ASSERT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Reports[0].first, 4);
    EXPECT_NE(Reports[0].second.find("\"hello\" is not a number"), std::string::npos)
        << Reports[0].second;
    EXPECT_EQ(Reports[1].first, 6);
}

TEST(RecordedLineTest, EachLineIsAValueNoValueOrMalformed)
{
    struct Case {
        const char* Line;
        TRecordedLine Kind;
        bool HasTime;
        double Seconds;
        double Value;
    };
    const auto V = TRecordedLine::Value;
    const auto N = TRecordedLine::NoValue;
    const auto M = TRecordedLine::Malformed;
    const Case cases[] = {
        {"1 0,40 12,3", V, true, 0.4, 12.3},  {"1;0,40;12,3;", V, true, 0.4, 12.3},
        {"1 12,3", V, false, 0, 12.3},        {"0.40 12.3", V, true, 0.4, 12.3},
        {"12,3", V, false, 0, 12.3},          {"7;", V, false, 0, 7},
        {"17;-5E+20;", V, false, 0, -5e20},   {"2 1,5E-7\r", V, false, 0, 1.5e-7},
        {"", N, false, 0, 0},                 {"sep=;", N, false, 0, 0},
        {"--- 24.05.24 14:03 ---", N, false, 0, 0},
        {"--- 5/24/24 2:03 PM ---", N, false, 0, 0},
        {"abc", M, false, 0, 0},              {"1 2 3 4", M, false, 0, 0},
        {"x 0,40 1", M, false, 0, 0},         {"1 -0,40 1", M, false, 0, 0},
        {"1 Nan", M, false, 0, 0},            {"1;0,40;+Inf;", M, false, 0, 0},
        {"1 1,2,3", M, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TRecordedValue value;
        std::string why;
        ASSERT_EQ(ReadRecordedLine(c.Line, value, why), c.Kind);
        if (c.Kind == TRecordedLine::Malformed) {
            EXPECT_FALSE(why.empty());
        }
        if (c.Kind != TRecordedLine::Value)
            continue;
        EXPECT_EQ(value.HasTime, c.HasTime);
        EXPECT_DOUBLE_EQ(value.Seconds, c.Seconds);
        EXPECT_DOUBLE_EQ(value.Value, c.Value);
    }
}

TEST(ReplayScheduleTest, ATimeStampThatGoesBackNeverMakesAValueDueBeforeTheOneBefore)
{
    std::istringstream file("1 1,00 10\n2 3,00 20\n3 2,00 30\n4 3,50 40\n");
    TRecordingReader reader(file);
    TReplaySource replay(reader, 2, 1, 20);
    TFakeClock clock;
    TRecordingSink sink(clock);
    RunSources({&replay}, clock, sink);
    ASSERT_EQ(sink.Sent.size(), 4u);
    EXPECT_DOUBLE_EQ(sink.Sent[1].first, 2);
    EXPECT_DOUBLE_EQ(sink.Sent[2].first, 2);
    EXPECT_DOUBLE_EQ(sink.Sent[3].first, 2.5);
    EXPECT_EQ(sink.Sent[3].second, "#2F40;");
}

// A line far longer than any recorder line is passed over without being kept, reported in a
// few words and counted, also as the last line without a line end.
TEST(ReplayScheduleTest, AnOverlongLineIsSkippedCountedAndReportedBriefly)
{
    std::istringstream file("0,00 1\n" + std::string(5000000, '7') + "\n0,10 2\n" +
                            std::string(MaxRecordedLineLength + 1, ' '));
    TRecordingReader reader(file);
    std::vector<std::pair<int64_t, std::string>> reports;
    reader.Report = [&](int64_t line, const std::string& why) { reports.emplace_back(line, why); };
    TReplaySource replay(reader, 2, 1, 20);
    TFakeClock clock;
    TRecordingSink sink(clock);
    RunSources({&replay}, clock, sink);
    ASSERT_EQ(sink.Sent.size(), 2u);
    EXPECT_EQ(sink.Sent[1].second, "#2F2;");
    EXPECT_EQ(reader.Skipped(), 2);
    ASSERT_EQ(reports.size(), 2u);
    const int64_t lines[] = {2, 4};
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, lines[i]);
        EXPECT_EQ(reports[i].second, "the line is longer than 1024 characters");
    }
}

// A time stamp that is not finite, or lies more than an hour from the one before, would stop
// the replay or hold it up for ever: it is skipped and counted, and the values around it keep
// their timing.
TEST(ReplayScheduleTest, ATimeStampThatIsNotFiniteOrJumpsMoreThanAnHourIsSkipped)
{
    std::istringstream file("0,00 1\n1e400 2\n0,50 3\n1e300 4\n3700,50 5\n1,00 6\n1,20 7E999\n");
    TRecordingReader reader(file);
    std::vector<int64_t> reported;
    reader.Report = [&](int64_t line, const std::string&) { reported.push_back(line); };
    TReplaySource replay(reader, 2, 1, 20);
    TFakeClock clock;
    TRecordingSink sink(clock);
    RunSources({&replay}, clock, sink);
    const std::vector<std::pair<double, std::string>> expected = {
        {0, "#2F1;"}, {0.5, "#2F3;"}, {1.0, "#2F6;"}};
    EXPECT_EQ(sink.Sent, expected);
    EXPECT_EQ(reader.Skipped(), 4);
    EXPECT_EQ(reported, (std::vector<int64_t>{2, 4, 5, 7}));
}

TEST(ReplayScheduleTest, OnTheRealClockNoValueGoesOutBeforeItsTime)
{
    std::istringstream file("0,00 1\n0,10 2\n0,35 3\n");
    TRecordingReader reader(file);
    TReplaySource replay(reader, 2, 1, 20);
    TFakeClock unused;
    SimTest::TRecordingTransport transport(unused);
    TSimEvents events(transport, false, stdout);
    TRecordingSink sink(events);
    const double start = events.Now();
    RunSources({&replay}, events, sink);
    ASSERT_EQ(sink.Sent.size(), 3u);
    const double due[] = {0, 0.1, 0.35};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(sink.Sent[i].first - start, due[i] - 1e-9);
        EXPECT_LT(sink.Sent[i].first - start, due[i] + 1.0); // generous: a busy machine is late
    }
}

} // namespace
