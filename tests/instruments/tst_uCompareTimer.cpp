// The sampling timer's schedule on a clock the test sets, and its thread's end.
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

#include "instruments/uCompareTimer.h"

namespace {

// Waits (with a deadline of 10 s) until the counter reached at least count.
bool WaitForCalls(const std::atomic<int>& calls, int count)
{
    const int64_t deadline = TCompareTimer::SteadyMilliseconds() + 10000;
    while (calls < count && TCompareTimer::SteadyMilliseconds() < deadline)
        std::this_thread::yield();
    return calls >= count;
}

// A step of a scripted run: set the clock, optionally switch the timer, then fire what is due.
struct TStep {
    int64_t Now;
    enum { Run, Enable, Disable, Reset } Action;
    std::vector<int64_t> Fired; // elapsed values of the calls made at this step
};

struct TScript {
    const char* Name;
    int Interval;
    std::vector<TStep> Steps;
};

class CompareTimerScriptTest : public testing::TestWithParam<TScript> {};

TEST_P(CompareTimerScriptTest, FiresTheScriptedCallsWithTheirElapsedTimes)
{
    int64_t now = 0;
    std::vector<int64_t> fired;
    TCompareTimer timer([&now] { return now; }, false);
    timer.SetInterval(GetParam().Interval);
    timer.SetOnTimer([&fired](int64_t elapsed) { fired.push_back(elapsed); });
    for (const TStep& step : GetParam().Steps) {
        SCOPED_TRACE(step.Now);
        now = step.Now;
        fired.clear();
        if (step.Action == TStep::Enable)
            timer.SetEnabled(true);
        else if (step.Action == TStep::Disable)
            timer.SetEnabled(false);
        else if (step.Action == TStep::Reset)
            timer.Reset();
        timer.RunDue();
        EXPECT_EQ(fired, step.Fired);
    }
}

const TScript Scripts[] = {
    {"OnTime", 200,
     {{1000, TStep::Enable, {}},
      {1199, TStep::Run, {}},
      {1200, TStep::Run, {200}},
      {1400, TStep::Run, {400}},
      {1603, TStep::Run, {603}},
      {1800, TStep::Run, {800}}}},
    {"LateFiringsMadeUpAtOnceWithoutDrift", 200,
     {{0, TStep::Enable, {}},
      {650, TStep::Run, {650, 650, 650}},
      {799, TStep::Run, {}},
      {800, TStep::Run, {800}}}},
    {"DisabledTimeDoesNotCountAndTheLineContinues", 100,
     {{0, TStep::Enable, {}},
      {250, TStep::Run, {250, 250}},
      {250, TStep::Disable, {}},
      {5000, TStep::Run, {}},
      {5000, TStep::Enable, {}},
      {5099, TStep::Run, {}},
      {5100, TStep::Run, {350}}}},
    {"ResetRestartsTheLineAtZero", 100,
     {{0, TStep::Enable, {}},
      {300, TStep::Run, {300, 300, 300}},
      {300, TStep::Reset, {}},
      {400, TStep::Run, {100}}}},
};

INSTANTIATE_TEST_SUITE_P(Schedules, CompareTimerScriptTest, testing::ValuesIn(Scripts),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CompareTimerTest, AnIntervalBelowOneMillisecondCountsAsOne)
{
    TCompareTimer timer([] { return int64_t{0}; }, false);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 1);
}

TEST(CompareTimerTest, TheThreadFiresOnTheSteadyClockAndEndsWithTheTimer)
{
    std::atomic<int> calls{0};
    {
        TCompareTimer timer;
        timer.SetInterval(1);
        timer.SetOnTimer([&calls](int64_t) { ++calls; });
        timer.SetEnabled(true);
        EXPECT_TRUE(WaitForCalls(calls, 3));
        // An hour's interval: the destructor wakes the waiting thread instead of waiting it
        // out, so the test ends well within its time limit.
        timer.SetInterval(3600 * 1000);
        timer.Reset();
    }
}

TEST(CompareTimerTest, DisablingReturnsWithNoCallInProgressOrToCome)
{
    std::atomic<int> calls{0};
    TCompareTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&calls](int64_t) { ++calls; });
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitForCalls(calls, 1));
    timer.SetEnabled(false);
    const int stopped = calls.load();
    const int64_t later = TCompareTimer::SteadyMilliseconds() + 20;
    while (TCompareTimer::SteadyMilliseconds() < later)
        std::this_thread::yield();
    EXPECT_EQ(calls.load(), stopped);
    EXPECT_FALSE(timer.Enabled());
}

} // namespace
