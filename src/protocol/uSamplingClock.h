#pragma once
// The clock the charts' sampling follows. Each sampling timer runs on the machine's clock,
// unless a driver (a playback of a recording) drives the sampling clock: then the timers fire
// at the driver's times, on the driver's thread, so a chart's time axis shows the recorded
// time at any playback speed. Switching between the clocks keeps every timer's time line
// where it was.
#include <atomic>
#include <cstdint>

// A timer that follows the sampling clock. Its operations take its own lock; the clock calls
// them holding its list's lock (list first, then timer).
class TClockFollower {
public:
    virtual ~TClockFollower() = default;
    // From now on the timer runs on the driver's clock (driven) at now, or on its own clock
    // again; its time line goes on without a jump.
    virtual void FollowDriver(bool driven, int64_t now) = 0;
    // The driver's clock reads now: every firing due by then runs (on the calling thread).
    virtual void AdvanceTo(int64_t now) = 0;
    // The driver's clock was set to now (a jump): the time line goes on from where it stands.
    virtual void JumpTo(int64_t now) = 0;
    // The driver's time of the timer's next firing; INT64_MAX when none is to come.
    virtual int64_t NextDue() const = 0;
};

class TSamplingClock {
public:
    // The timer's life, any thread.
    static void Join(TClockFollower* follower);
    static void Leave(TClockFollower* follower);
    // A timer changed its schedule (enabled, reset, another period): the next Due looks again.
    // Any thread, never waits.
    static void MarkChanged() { Changed.store(true, std::memory_order_release); }

    // GUI thread: driver drives the clock from now on, starting at now; false (and nothing
    // changes) while another driver drives it.
    static bool Begin(const void* driver, int64_t now);
    // GUI thread: the driver lets go; the timers run on their own clocks again.
    static void End(const void* driver);
    static bool Driven() { return DriverOf.load() != nullptr; }
    static bool DrivenBy(const void* driver) { return driver && DriverOf.load() == driver; }

    // The driver's thread. Due: a firing is due at now (cheap; call Advance then, outside any
    // lock the timers' handlers may take). Advance fires what is due; Jump sets the clock.
    static bool Due(int64_t now)
    {
        return Changed.load(std::memory_order_acquire) || now >= NextDueAt.load(std::memory_order_acquire);
    }
    static void Advance(const void* driver, int64_t now);
    static void Jump(const void* driver, int64_t now);
    // The driver's time of the next firing of any timer; INT64_MAX for none.
    static int64_t NextDue() { return NextDueAt.load(); }

private:
    static void Recount();
    static inline std::atomic<const void*> DriverOf{nullptr};
    static inline std::atomic<bool> Changed{true};
    static inline std::atomic<int64_t> NextDueAt{INT64_MAX};
};
