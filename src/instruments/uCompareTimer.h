#pragma once
// TCompareTimer: the drift-free periodic timer of the time charts. Its thread calls OnTimer at
// whole multiples of Interval after the time line's start, with the elapsed milliseconds of
// that time line: a late firing is made up at once (several calls in a row), so the long-run
// rate has no drift, and the time spent disabled does not count, so a new connect continues
// the time line where the last one stopped. No widget is touched here. While a playback drives
// the sampling clock (protocol/uSamplingClock.h) the timer fires on the playback's thread at
// the recorded times instead of on its own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "protocol/uSamplingClock.h"

// The schedule alone, on a clock given to each call: what the timer's thread runs and what the
// tests drive without sleeping. Milliseconds throughout.
struct TCompareSchedule {
    int64_t Interval = 1000; // at least 1
    int64_t StartTick = 0;   // tick that corresponds to elapsed time 0
    int64_t NextTick = 0;    // ideal tick of the last firing; the next is due one Interval later
    int64_t Elapsed = 0;     // the time line's length kept while stopped
    bool Running = false;

    void Start(int64_t now);
    void Stop(int64_t now);
    // The time line restarts at 0 now (and stays stopped if it was).
    void Reset(int64_t now);
    // True and the elapsed time of a firing that is due at now; false when none is due.
    bool TakeDue(int64_t now, int64_t& elapsed);
    // Milliseconds from now until the next firing is due (0 when one is due already).
    int64_t UntilDue(int64_t now) const;
    // The clock the schedule runs on changed from reading from to reading to: the time line
    // goes on without a jump.
    void Rebase(int64_t from, int64_t to);
};

class TCompareTimer : public TClockFollower {
public:
    using TClock = std::function<int64_t()>; // a monotonic tick in milliseconds
    using THandler = std::function<void(int64_t elapsedMs)>;

    // The steady clock of the machine, in milliseconds (it never wraps).
    static int64_t SteadyMilliseconds();

    // Starts the thread at once (disabled). ownThread false builds the timer without a thread:
    // RunDue then fires what is due, for tests on an injected clock.
    explicit TCompareTimer(TClock clock = &SteadyMilliseconds, bool ownThread = true);
    // Ends the thread: it wakes at once, finishes a call in progress and joins.
    ~TCompareTimer() override;
    TCompareTimer(const TCompareTimer&) = delete;
    TCompareTimer& operator=(const TCompareTimer&) = delete;

    // All of these: GUI thread (any thread but the timer's own, from OnTimer).
    // The handler runs on the timer thread while the timer's lock is held, so once
    // SetEnabled(false) or the destructor returned no call is in progress or to come.
    void SetOnTimer(THandler handler);
    void SetInterval(int milliseconds); // below 1 counts as 1
    void SetPeriod(double seconds);     // the interval in whole milliseconds, rounded
    int Interval() const;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    // The time line restarts at 0.
    void Reset();
    // Fires every firing that is due at the clock's now; returns how many.
    int RunDue();

    // TClockFollower: the playback's clock (any thread).
    void FollowDriver(bool driven, int64_t now) override;
    void AdvanceTo(int64_t now) override;
    void JumpTo(int64_t now) override;
    int64_t NextDue() const override;

private:
    // The clock the schedule runs on: the driver's while driven, else Clock. Under Lock.
    int64_t Now() const { return Driven ? DriverNow : Clock(); }
    int FireDue(int64_t now);
    void Run();

    TClock Clock;
    THandler OnTimer;
    TCompareSchedule Schedule;
    mutable std::mutex Lock;
    std::condition_variable Wake;
    bool Quit = false;
    bool Driven = false;   // under Lock
    int64_t DriverNow = 0; // under Lock
    std::thread Thread;
};
