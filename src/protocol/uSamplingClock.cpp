/*
 * Keeps the list of timers and passes them the driver's time while one driver holds the clock.
 * Begin takes the clock, Advance and Jump move it, and End gives it back; calls from another
 * driver change nothing. The list lock stays held while followers are called, so a follower must
 * not call Join, Leave or any of these four from there.
 */
#include "protocol/uSamplingClock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex& ListLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<TClockFollower*>& Followers()
{
    static std::vector<TClockFollower*> list;
    return list;
}
int64_t DriverNow = 0; // under ListLock
} // namespace

void TSamplingClock::Join(TClockFollower* follower)
{
    std::lock_guard guard(ListLock());
    Followers().push_back(follower);
    // A timer created during a playback missed Begin, so it is put on the driver's clock here.
    if (Driven())
        follower->FollowDriver(true, DriverNow);
    MarkChanged();
}

void TSamplingClock::Leave(TClockFollower* follower)
{
    std::lock_guard guard(ListLock());
    auto& list = Followers();
    list.erase(std::remove(list.begin(), list.end(), follower), list.end());
    MarkChanged();
}

bool TSamplingClock::Begin(const void* driver, int64_t now)
{
    std::lock_guard guard(ListLock());
    const void* none = nullptr;
    if (!driver || !DriverOf.compare_exchange_strong(none, driver))
        return false;
    DriverNow = now;
    for (TClockFollower* follower : Followers())
        follower->FollowDriver(true, now);
    MarkChanged();
    return true;
}

void TSamplingClock::End(const void* driver)
{
    std::lock_guard guard(ListLock());
    if (!DrivenBy(driver))
        return;
    for (TClockFollower* follower : Followers())
        follower->FollowDriver(false, DriverNow);
    DriverOf = nullptr;
    NextDueAt = INT64_MAX;
}

void TSamplingClock::Advance(const void* driver, int64_t now)
{
    std::lock_guard guard(ListLock());
    if (!DrivenBy(driver))
        return;
    DriverNow = now;
    // Cleared before the followers run: a MarkChanged that arrives meanwhile survives, and the
    // next Due looks again even if Recount missed that change.
    Changed.store(false);
    for (TClockFollower* follower : Followers())
        follower->AdvanceTo(now);
    Recount();
}

void TSamplingClock::Jump(const void* driver, int64_t now)
{
    std::lock_guard guard(ListLock());
    if (!DrivenBy(driver))
        return;
    DriverNow = now;
    for (TClockFollower* follower : Followers())
        follower->JumpTo(now);
    MarkChanged();
}

// Under ListLock.
void TSamplingClock::Recount()
{
    int64_t next = INT64_MAX;
    for (const TClockFollower* follower : Followers())
        next = std::min(next, follower->NextDue());
    NextDueAt = next;
}
