// The interface thread on its own, with a kind that has no transport to wait on (as the
// playback of recorded files): it opens on a named thread of its own, steps on its time-out,
// gets the queued commands whole and in order, refuses what does not fit whole, reports a
// failure that persists as a loss, and ends at once on a stop whatever it is waiting for.
#include <gtest/gtest.h>

#include <mutex>
#include <pthread.h>

#include "PortTestSupport.h"
#include "interfaces/uInterfaceThread.h"

using namespace PortTest;

namespace {

// What the test kind saw, shared with the test (the kind itself goes with its thread).
struct TRecord {
    std::mutex Mutex;
    std::string OpenedOn;   // the thread name Open ran under
    long Steps = 0;
    std::vector<std::string> Commands; // every queued command the steps took, in order
    std::vector<std::pair<int, bool>> Reports;
    bool Closed = false;
};

// A kind without a descriptor. Open may wait (for the stop, at most OpenWaitMs); each step
// takes the queue and fails with FailWith while that is not 0.
class TNoTransport : public TTransport {
public:
    TNoTransport(std::shared_ptr<TRecord> record, int openWaitMs, int failWith)
        : Record(std::move(record)), OpenWaitMs(openWaitMs), FailWith(failWith) {}

    std::string Open(TInterfaceThread& thread) override
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard lock(Record->Mutex);
            Record->OpenedOn = name;
        }
        if (OpenWaitMs > 0 && thread.StopRequest().WaitFor(OpenWaitMs))
            return "stopped while opening";
        return {};
    }
    void Close() override
    {
        std::lock_guard lock(Record->Mutex);
        Record->Closed = true;
    }
    int TimeoutMs() const override { return 5; }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override
    {
        EXPECT_FALSE(ready.Readable || ready.Writable) << "nothing to wait on, nothing ready";
        thread.Outgoing().TakeAll(Batch);
        std::lock_guard lock(Record->Mutex);
        ++Record->Steps;
        size_t start = 0;
        for (size_t end : Batch.Ends) {
            Record->Commands.push_back(Batch.Bytes.substr(start, end - start));
            start = end;
        }
        if (FailWith != 0)
            return {TOutcome::Failed, FailWith};
        return {};
    }
    void Report(int error, bool lost, TInterfaceThread& /*thread*/) override
    {
        std::lock_guard lock(Record->Mutex);
        Record->Reports.emplace_back(error, lost);
    }

private:
    std::shared_ptr<TRecord> Record;
    const int OpenWaitMs;
    const int FailWith;
    TSendQueue::TBatch Batch;
};

long StepsOf(TRecord& record)
{
    std::lock_guard lock(record.Mutex);
    return record.Steps;
}

} // namespace

TEST(InterfaceThreadTest, AKindWithoutATransportStepsOnItsTimeOutOnANamedThreadAndGetsCommandsWholeInOrder)
{
    auto record = std::make_shared<TRecord>();
    TInterfaceThread thread("playback test", std::make_unique<TNoTransport>(record, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return thread.Phase() != TInterfaceThread::TPhase::Opening; }));
    ASSERT_EQ(thread.Phase(), TInterfaceThread::TPhase::Open);
    EXPECT_EQ(StepsOf(*record), 0) << "no step before Start";
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return StepsOf(*record) >= 3; })) << "steps come from the time-out alone";

    std::vector<std::string> sent;
    for (int i = 0; i < 500; ++i) {
        sent.push_back("#" + std::to_string(i % 1000) + "F" + std::to_string(i) + ";");
        ASSERT_TRUE(thread.Queue(sent.back()));
    }
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(record->Mutex);
        return record->Commands.size() == sent.size();
    }));
    std::lock_guard lock(record->Mutex);
    EXPECT_EQ(record->Commands, sent);
    EXPECT_EQ(record->OpenedOn, "playback test");
    EXPECT_FALSE(thread.Lost());
}

TEST(InterfaceThreadTest, TheSendQueueRefusesWhatDoesNotFitWhole)
{
    TSendQueue queue(10);
    EXPECT_TRUE(queue.Push("#1F1;"));   // 5
    EXPECT_FALSE(queue.Push("#2F22;")); // 6 more would make 11
    EXPECT_TRUE(queue.Push("#3F3;"));   // exactly 10
    EXPECT_FALSE(queue.Push(";"));
    TSendQueue::TBatch batch;
    queue.TakeAll(batch);
    EXPECT_EQ(batch.Bytes, "#1F1;#3F3;");
    EXPECT_EQ(batch.Ends, (std::vector<size_t>{5, 10}));
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.Push("#2F22;")) << "room again once taken";
}

TEST(InterfaceThreadTest, AFailureThatPersistsIsReportedOnceAndThenMakesTheInterfaceLostWithoutSpinning)
{
    auto record = std::make_shared<TRecord>();
    TInterfaceThread thread("failing", std::make_unique<TNoTransport>(record, 0, 71));
    ASSERT_TRUE(WaitUntil([&] { return thread.Phase() == TInterfaceThread::TPhase::Open; }));
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.Lost(); }));
    EXPECT_EQ(thread.LostError(), 71);
    {
        std::lock_guard lock(record->Mutex);
        EXPECT_EQ(record->Reports, (std::vector<std::pair<int, bool>>{{71, false}, {71, true}}));
    }
    // Each failed step is followed by a pause, so a failure that lasts ErrorPersistMs is met
    // at most once per pause (and once more at its end).
    EXPECT_LE(thread.FailedSteps(), TInterfaceThread::ErrorPersistMs / TInterfaceThread::ErrorPauseMs + 2);
    const long steps = StepsOf(*record);
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard lock(record->Mutex);
        return record->Closed;
    })) << "a lost transport is closed";
    EXPECT_EQ(StepsOf(*record), steps) << "a lost transport is not stepped again";
}

TEST(InterfaceThreadTest, AStopEndsAnOpenThatWaitsAtOnce)
{
    auto record = std::make_shared<TRecord>();
    constexpr int OpenWaitMs = 60000;
    const auto start = TClock::now();
    {
        TInterfaceThread thread("slow open", std::make_unique<TNoTransport>(record, OpenWaitMs, 0));
        EXPECT_EQ(thread.Phase(), TInterfaceThread::TPhase::Opening);
        thread.Stop();
        ASSERT_TRUE(WaitUntil([&] { return thread.Phase() == TInterfaceThread::TPhase::Failed; }));
        EXPECT_EQ(thread.OpenFailure(), "stopped while opening");
    }
    // The bound only names the fault: an open that waited for its end would take a minute.
    EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(OpenWaitMs / 2));
    std::lock_guard lock(record->Mutex);
    EXPECT_TRUE(record->Closed) << "a failed open is closed too";
    EXPECT_EQ(record->Steps, 0);
}
