// Each signal kind produces the values its parameters say, as the command line writes them;
// a signal on the run's schedule sends its k-th value at k / rate.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "common/uConvert.h"
#include "sim/uSimOptions.h"
#include "sim/uSimSignalSource.h"
#include "sim/uSimSignals.h"

namespace {

// The signal described by the words after the program name ("sine@1 amp=10").
TSignalSetup SetupOf(const std::vector<std::string>& words)
{
    // ParseSimOptions gets a whole command line, so a program name stands in front of the words of
    // the case.
    std::vector<std::string> arguments{"orvento-sim"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const TSimOptions options = ParseSimOptions(arguments);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return nothing.
    EXPECT_EQ(options.Action, TSimAction::Run) << options.Error;
    EXPECT_EQ(options.Signals.size(), 1u);
    // front() on an empty vector is undefined, so a failed parse gives a default setup and the
    // test goes on to report its other mismatches.
    return options.Signals.empty() ? TSignalSetup{} : options.Signals.front();
}

// Runs with the local time zone set to UTC, so times of day are known.
struct UtcZone {
    UtcZone()
    {
        const char* zone = std::getenv("TZ");
        // The value is copied because setenv below may invalidate the pointer getenv returned, and
        // a std::string must not be built from null.
        Saved = zone ? zone : "";
        HadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library takes over a changed TZ only when tzset runs, hence the call after each
        // change.
        tzset();
    }
    ~UtcZone()
    {
        // An unset TZ means the system's zone, an empty one does not, so the two are restored
        // differently.
        if (HadZone)
            setenv("TZ", Saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string Saved;
    bool HadZone = false;
};

// The integer remainder is taken first: 1700000000 % 86400 is 80000, which leaves midnight at
// 1699920000, and twelve hours more give 1699963200.
constexpr double Noon = 1700000000.0 - 1700000000 % 86400 + 12 * 3600; // 12:00:00 UTC

TEST(SimSignalsTest, EachKindGivesTheValuesItsParametersSay)
{
    // Values[i] is expected at Times[i], so both lists of a case must be equally long; the loop
    // below counts by Times.
    struct Case {
        std::vector<std::string> Words;
        std::vector<double> Times;
        std::vector<double> Values;
    };
    // Periodic kinds depend on the time: the ramp at 12.5 s is 2.5 s into its second period of 10
    // s and gives 25 again. The counter depends on the calls alone: times 0, 7 and 100 give 5, 7.5
    // and 10. A duty of 0.25 in a period of 2 s keeps the square high for 0.5 s.
    const Case cases[] = {
        {{"sine@1", "amp=10", "freq=0,25"}, {0, 1, 2, 3}, {0, 10, 0, -10}},
        {{"sine@1", "amp=10", "freq=0.25", "offset=5"}, {0, 1, 3}, {5, 15, -5}},
        {{"sine@1", "amp=2", "freq=1", "phase=90"}, {0, 0.5}, {2, -2}},
        {{"sine@1", "amp=1", "freq=0.125"}, {1}, {0.707}},
        {{"sine@1", "amp=1", "freq=0.125", "decimals=1"}, {1}, {0.7}},
        {{"ramp@2", "min=0", "max=100", "period=10"}, {0, 2.5, 9.99, 10, 12.5}, {0, 25, 99.9, 0, 25}},
        {{"saw@2", "min=-10", "max=10", "period=4"}, {0, 1, 3}, {-10, -5, 5}},
        {{"square@3", "period=1"}, {0, 0.25, 0.5, 0.75, 1}, {1, 1, 0, 0, 1}},
        {{"square@3", "low=-1", "high=5", "period=2", "duty=0.25"}, {0, 0.4, 0.6, 2.1}, {5, 5, -1, 5}},
        {{"counter@4"}, {0, 0.05, 0.1}, {0, 1, 2}},
        {{"counter@4", "start=5", "step=2.5"}, {0, 7, 100}, {5, 7.5, 10}},
        {{"walk@5", "start=3", "step=0"}, {0, 1, 2}, {3, 3, 3}},
        {{"walk@5", "start=80", "min=0", "max=10"}, {0}, {10}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& word : c.Words)
            trace += word + " ";
        SCOPED_TRACE(trace);
        // Counter and walk carry state from value to value, so each case starts with a signal of
        // its own.
        TSignal signal(SetupOf(c.Words));
        for (size_t i = 0; i < c.Times.size(); ++i) {
            const TSignalValue value = signal.Next(c.Times[i], Noon);
            EXPECT_FALSE(value.IsText);
            // The narrow tolerance also checks the rounding: sin 45° is 0.70710..., so 0.707
            // passes only if the value was rounded to three decimals.
            EXPECT_NEAR(value.Number, c.Values[i], 1e-9) << "at t = " << c.Times[i];
        }
    }
}

TEST(SimSignalsTest, TextKindsGiveTheTimeOfDayTheStatesAndNumberedConsoleLines)
{
    UtcZone utc;
    TSignal clock(SetupOf({"clock@8"}));
    // 62.7 s after noon is 12:01:02.7; the fraction is cut off, not rounded up.
    EXPECT_EQ(clock.NextCommand(0, Noon + 62.7), "#8S12:01:02;");

    // The period is the time of one state, not of the whole round: the second state starts at 2 s
    // and the first returns at 4 s.
    TSignal states(SetupOf({"text@9", "states=Bereit,Läuft", "period=2"}));
    std::vector<std::string> texts;
    for (double t : {0.0, 1.9, 2.0, 3.5, 4.0})
        texts.push_back(states.NextCommand(t, Noon));
    EXPECT_EQ(texts, (std::vector<std::string>{"#9SBereit;", "#9SBereit;", "#9SLäuft;",
                                               "#9SLäuft;", "#9SBereit;"}));

    TSignal defaults(SetupOf({"text@9"}));
    EXPECT_EQ(defaults.NextCommand(3, Noon), "#9SMessung;");

    TSignal console(SetupOf({"console", "text=Hallo"}));
    // The number counts the lines sent, starting at 1. The break is a backslash and an n as two
    // characters, not a line feed.
    EXPECT_EQ(console.NextCommand(0, Noon), "#0SHallo 1, 12:00:00\\n;");
    EXPECT_EQ(console.NextCommand(2, Noon + 2), "#0SHallo 2, 12:00:02\\n;");
}

TEST(SimSignalsTest, ARandomWalkStaysWithinItsBoundsMovesAtMostOneStepAndRepeatsWithItsSeed)
{
    const std::vector<std::string> words{"walk@4", "start=0", "step=0.5", "min=-2", "max=2",
                                         "seed=7", "decimals=6"};
    TSignal first(SetupOf(words));
    TSignal second(SetupOf(words));
    double previous = 0;
    bool moved = false;
    for (int k = 0; k < 2000; ++k) {
        const double value = first.Next(k * 0.05, Noon).Number;
        // Both walks must be asked equally often, as each call moves them on; with the same seed
        // the values are compared exactly.
        EXPECT_EQ(second.Next(k * 0.05, Noon).Number, value);
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 2);
        // Two neighbouring values may each be off by half of the sixth decimal after rounding,
        // hence the extra 1e-6.
        ASSERT_LE(std::abs(value - previous), 0.5 + 1e-6) << "at value " << k;
        moved = moved || value != previous;
        previous = value;
    }
    // A walk that stood still at 0 would pass every check in the loop.
    EXPECT_TRUE(moved);
}

TEST(SimSignalsTest, ASignalSendsItsKthValueAtKOverItsRate)
{
    SimTest::TFakeClock clock;
    SimTest::TRecordingSink sink(clock);
    TSignalSource source(SetupOf({"counter@7", "rate=4"}), Noon);
    EXPECT_DOUBLE_EQ(source.NextDue(), 0);
    clock.Time = 0.6;
    source.Emit(clock.Now(), sink); // due: 0, 0.25, 0.5
    EXPECT_DOUBLE_EQ(source.NextDue(), 0.75);
    ASSERT_EQ(sink.Sent.size(), 3u);
    EXPECT_EQ(sink.Sent[0].second, "#7F0;");
    EXPECT_EQ(sink.Sent[2].second, "#7F2;");

    // A run that stalled for seconds goes on from now instead of sending a burst.
    clock.Time = 10.1;
    // At 4 per second, 38 values were due from 0.75 to 10.0. One goes out, and the next is due at
    // 10.25, still a multiple of 0.25.
    source.Emit(clock.Now(), sink);
    EXPECT_EQ(sink.Sent.size(), 4u);
    EXPECT_DOUBLE_EQ(source.NextDue(), 10.25);
}

TEST(SimSignalsTest, TheDefaultRateIsTwentyPerSecondForNumbersAndSlowerForTexts)
{
    EXPECT_DOUBLE_EQ(TSignal(SetupOf({"sine@1"})).Rate(), 20);
    EXPECT_DOUBLE_EQ(TSignal(SetupOf({"square@1"})).Rate(), 20);
    EXPECT_DOUBLE_EQ(TSignal(SetupOf({"clock@1"})).Rate(), 1);
    EXPECT_DOUBLE_EQ(TSignal(SetupOf({"console"})).Rate(), 0.5);
    EXPECT_DOUBLE_EQ(TSignal(SetupOf({"sine@1", "rate=50"})).Rate(), 50);
}

} // namespace
