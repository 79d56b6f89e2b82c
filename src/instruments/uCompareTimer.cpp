/*
 * Turns clock readings into handler calls. FireDue drains the schedule under Lock, called by the
 * timer's own thread, by RunDue, or by AdvanceTo while a driver supplies the time. Enabling,
 * resetting and changing the driver alter the schedule under that Lock and then notify Wake, so
 * the sleeping thread works out its wait afresh.
 */
#include "instruments/uCompareTimer.h"

#include <algorithm>
#include <cmath>

#include "common/uThreadName.h"

void TCompareSchedule::Start(int64_t now)
{
    NextTick = now;
    // Back-dating the start resumes the time line: with 2500 kept and now at 10000 it becomes
    // 7500, so a firing at 11000 reports 3500.
    StartTick = now - Elapsed;
    Running = true;
}

void TCompareSchedule::Stop(int64_t now)
{
    Elapsed = now - StartTick;
    Running = false;
}

void TCompareSchedule::Reset(int64_t now)
{
    Elapsed = 0;
    NextTick = now;
    StartTick = now;
}

bool TCompareSchedule::TakeDue(int64_t now, int64_t& elapsed)
{
    if (!Running || now - NextTick < Interval)
        return false;
    // Advances by one Interval, not to now, so missed firings stay due: with Interval 1000,
    // NextTick 0 and now 2300, two calls succeed and the third finds only 300 passed.
    NextTick += Interval;
    elapsed = now - StartTick;
    return true;
}

int64_t TCompareSchedule::UntilDue(int64_t now) const
{
    return std::max<int64_t>(0, NextTick + Interval - now);
}

void TCompareSchedule::Rebase(int64_t from, int64_t to)
{
    // Shifting both ticks alike keeps elapsed time: going from 5000 to 200 turns a start of 4000
    // into -800, still 1000 ago.
    StartTick += to - from;
    NextTick += to - from;
}

int64_t TCompareTimer::SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TCompareTimer::TCompareTimer(TClock clock, bool ownThread)
    : Clock(std::move(clock))
    , OnTimer([](int64_t) {})
{
    if (ownThread)
        Thread = std::thread([this] { Run(); });
    TSamplingClock::Join(this);
}

TCompareTimer::~TCompareTimer()
{
    TSamplingClock::Leave(this);
    {
        // Setting Quit under Lock keeps the notification from falling between the thread's check
        // and its wait.
        std::lock_guard<std::mutex> guard(Lock);
        Quit = true;
    }
    Wake.notify_all();
    if (Thread.joinable())
        Thread.join();
}

void TCompareTimer::SetOnTimer(THandler handler)
{
    std::lock_guard<std::mutex> guard(Lock);
    // An empty std::function throws when called, so a do-nothing handler stands in and FireDue
    // needs no test.
    OnTimer = handler ? std::move(handler) : THandler([](int64_t) {});
}

void TCompareTimer::SetInterval(int milliseconds)
{
    std::lock_guard<std::mutex> guard(Lock);
    Schedule.Interval = std::max(1, milliseconds);
    TSamplingClock::MarkChanged();
}

void TCompareTimer::SetPeriod(double seconds)
{
    SetInterval(static_cast<int>(std::lround(1000 * seconds)));
}

int TCompareTimer::Interval() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return static_cast<int>(Schedule.Interval);
}

void TCompareTimer::SetEnabled(bool enabled)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Starting twice would drop the time run since the first start; stopping twice would count
        // the pause.
        if (enabled == Schedule.Running)
            return;
        if (enabled)
            Schedule.Start(Now());
        else
            Schedule.Stop(Now());
    }
    TSamplingClock::MarkChanged();
    Wake.notify_all();
}

bool TCompareTimer::Enabled() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Schedule.Running;
}

void TCompareTimer::Reset()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Schedule.Reset(Now());
    }
    TSamplingClock::MarkChanged();
    Wake.notify_all();
}

int TCompareTimer::RunDue()
{
    std::lock_guard<std::mutex> guard(Lock);
    return FireDue(Now());
}

// Under Lock.
int TCompareTimer::FireDue(int64_t now)
{
    int fired = 0;
    int64_t elapsed = 0;
    while (Schedule.TakeDue(now, elapsed)) {
        OnTimer(elapsed);
        ++fired;
    }
    return fired;
}

// The timer thread: sleeps until enabled, then until the next firing is due or something
// changed; never polls.
void TCompareTimer::Run()
{
    NameThisThread("chart sampler");
    std::unique_lock<std::mutex> guard(Lock);
    while (!Quit) {
        // While driven, the driver's thread fires.
        if (!Schedule.Running || Driven) {
            Wake.wait(guard, [this] { return Quit || (Schedule.Running && !Driven); });
            continue;
        }
        FireDue(Clock());
        // The clock is read again so that time spent in handlers shortens the sleep. An early
        // wake-up does no harm, as FireDue then finds nothing due.
        Wake.wait_for(guard, std::chrono::milliseconds(Schedule.UntilDue(Clock())));
    }
}

void TCompareTimer::FollowDriver(bool driven, int64_t now)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (driven == Driven)
            return;
        // Now() chooses its clock by Driven, so the old reading must be taken before the switch.
        const int64_t from = Now();
        Driven = driven;
        DriverNow = now;
        Schedule.Rebase(from, Now());
    }
    Wake.notify_all();
}

void TCompareTimer::AdvanceTo(int64_t now)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (!Driven)
        return;
    // The driver's time never runs backwards here. With Interval 1000 and NextTick 3000, advancing
    // to 5200 fires once at 4000 and once at 5000.
    DriverNow = std::max(DriverNow, now);
    // Each firing at its own time of the driver's clock: a sample's time is the recorded time.
    while (Schedule.Running && Schedule.NextTick + Schedule.Interval <= DriverNow)
        FireDue(Schedule.NextTick + Schedule.Interval);
}

void TCompareTimer::JumpTo(int64_t now)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (!Driven)
        return;
    // Rebasing needs the old DriverNow. The jump itself fires nothing and leaves the elapsed time
    // unchanged.
    Schedule.Rebase(DriverNow, now);
    DriverNow = now;
}

int64_t TCompareTimer::NextDue() const
{
    std::lock_guard<std::mutex> guard(Lock);
    if (!Driven || !Schedule.Running)
        return INT64_MAX;
    return Schedule.NextTick + Schedule.Interval;
}
