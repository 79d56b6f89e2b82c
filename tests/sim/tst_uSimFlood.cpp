// The flood: every numbered value once and in order, never before its time at the pace given,
// in batches of at most a millisecond's worth; unpaced in full batches; a duration ends it;
// a transport that takes nothing for a while holds it up without losing a value.
#include <cmath>
#include <gtest/gtest.h>
#include <regex>

#include "SimTestSupport.h"
#include "sim/uSimFlood.h"

namespace {

using SimTest::TFakeClock;
using SimTest::TRecordingTransport;

// Compares each command with the number its position calls for, so a lost, repeated or swapped
// value shows at the first index where it matters. A failing ASSERT ends only this helper; the
// calling test goes on.
void ExpectNumberedInOrder(const std::vector<std::pair<double, std::string>>& sent, int channel,
                           int64_t first, int64_t count)
{
    // Checked first, so that the loop's index stays inside the vector.
    ASSERT_EQ(static_cast<int64_t>(sent.size()), count);
    for (int64_t i = 0; i < count; ++i)
        ASSERT_EQ(sent[static_cast<size_t>(i)].second,
                  "#" + std::to_string(channel) + "F" + std::to_string(first + i) + ";")
            << "value " << i;
}

TEST(SimFloodTest, APacedFloodSendsEveryValueInOrderNeverBeforeItsTime)
{
    struct Case {
        double Pace;
        int64_t Count;
        size_t Batch; // values per batch at that pace
    };
    // A millisecond at 20000/s holds 20 values and at 1000/s just one. At 1e6/s it would hold
    // 1000, but a batch takes no more than 64.
    const Case cases[] = {{1000, 500, 1}, {20000, 5000, 20}, {1e6, 100000, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pace " + std::to_string(c.Pace));
        TFakeClock clock;
        TRecordingTransport transport(clock);
        // The plan's fields are channel, first number, count, pace and duration; a duration of 0
        // sets no time limit.
        const TFloodReport report = RunFlood({5, 1, c.Count, c.Pace, 0}, transport, clock);
        ExpectNumberedInOrder(transport.Sent, 5, 1, c.Count);
        for (int64_t k = 0; k < c.Count; ++k) {
            // Value k is due k / pace seconds after zero, so at 20000/s value 40 is due at 0.002
            // s. This is compared with the clock's own time, which therefore has to start at zero.
            const double due = static_cast<double>(k) / c.Pace;
            const double at = transport.Sent[static_cast<size_t>(k)].first;
            ASSERT_GE(at + 1e-9, due) << "value " << k << " went out early";
            // A value may wait for others to fill its batch, but no longer than the window; the
            // 1e-9 only absorbs rounding.
            ASSERT_LE(at, due + FloodBatchWindow + 1e-9) << "value " << k << " held back";
        }
        for (size_t size : transport.BatchSizes)
            ASSERT_LE(size, c.Batch);
        EXPECT_TRUE(report.Complete);
        EXPECT_EQ(report.Sent, c.Count);
        EXPECT_EQ(report.Calls, static_cast<int64_t>(transport.BatchSizes.size()));
        // The last of 500 values at 1000/s is due at 0.499 s, not 0.5 s, so the measured rate may
        // lie a little above the pace.
        EXPECT_NEAR(static_cast<double>(report.Sent) / report.Seconds, c.Pace, c.Pace * 0.01);
    }
}

TEST(SimFloodTest, AnUnpacedFloodSendsFullBatchesWithoutWaiting)
{
    TFakeClock clock;
    TRecordingTransport transport(clock);
    // Pace 0 means unpaced. The numbers run from -10 to 989 and so cross zero.
    const TFloodReport report = RunFlood({7, -10, 1000, 0, 0}, transport, clock);
    ExpectNumberedInOrder(transport.Sent, 7, -10, 1000);
    EXPECT_EQ(clock.Waits, 0);
    EXPECT_EQ(report.Calls, 16); // 15 of 64 and one of 40
    EXPECT_EQ(transport.BatchSizes.front(), TCommandBatch::Limit);
}

TEST(SimFloodTest, ADurationEndsTheFloodAndTheReportSaysHowFarItGot)
{
    TFakeClock clock;
    TRecordingTransport transport(clock);
    // Two seconds at 1000/s allow about 2000 of the million values, so the duration ends the flood
    // long before the count does.
    const TFloodPlan plan{5, 1, 1000000, 1000, 2.0};
    const TFloodReport report = RunFlood(plan, transport, clock);
    EXPECT_FALSE(report.Complete);
    EXPECT_NEAR(static_cast<double>(report.Sent), 2000, 2);
    ExpectNumberedInOrder(transport.Sent, 5, 1, report.Sent);
    const std::string text = FloodReportText(plan, report);
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(flood: sent 200\d values #5F1; to #5F200\d; in 2\.\d\d\d s, \d+/s )"
                         R"(\(paced at 1000/s\), \d+ send calls, 0 dropped, stopped early)")))
        << text;
}

TEST(SimFloodTest, ATransportThatTakesNothingForAWhileHoldsTheFloodUpWithoutLosingAValue)
{
    // Takes one command per call, and nothing at all on every third call.
    class TStuttering : public TRecordingTransport {
    public:
        using TRecordingTransport::TRecordingTransport;
        size_t SendBatch(const TCommandBatch& batch, size_t first) override
        {
            // Set before the base class sends: rounds 1 and 2 take one command, round 3 none, and
            // so on.
            Room = (++Round % 3 == 0) ? 0 : 1;
            return TRecordingTransport::SendBatch(batch, first);
        }
        int Round = 0;
    };
    TFakeClock clock;
    TStuttering transport(clock);
    const TFloodReport report = RunFlood({3, 1, 300, 0, 0}, transport, clock);
    ExpectNumberedInOrder(transport.Sent, 3, 1, 300);
    EXPECT_TRUE(report.Complete);
    // Two values in three calls make 449 calls for 300 values, 149 of them empty. More than 100
    // waits show that the flood pauses instead of calling again at once.
    EXPECT_GT(clock.Waits, 100);
}

TEST(SimFloodTest, AStopEndsTheFloodBetweenBatches)
{
    TFakeClock clock;
    // At 1000/s the stop comes after about 500 values; the full count would take 100 seconds, and
    // no duration is set.
    clock.StopAt = 0.5;
    TRecordingTransport transport(clock);
    const TFloodReport report = RunFlood({5, 1, 100000, 1000, 0}, transport, clock);
    EXPECT_FALSE(report.Complete);
    EXPECT_NEAR(static_cast<double>(report.Sent), 500, 2);
    ExpectNumberedInOrder(transport.Sent, 5, 1, report.Sent);
}

} // namespace
