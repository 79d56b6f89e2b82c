#include "sim/uSimFlood.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Values per batch at this pace: the window's worth, at least 1, at most a batch's Limit.
size_t BatchSize(double pace)
{
    if (pace <= 0)
        return TCommandBatch::Limit;
    const double window = std::floor(pace * FloodBatchWindow);
    return static_cast<size_t>(std::clamp(window, 1.0, static_cast<double>(TCommandBatch::Limit)));
}

// How long to wait when the transport took nothing (a full queue, nobody listening): the
// wait ends early when it can take more.
constexpr double RetryWait = 0.05;
// An unpaced flood looks at received commands every this many calls.
constexpr int64_t ServiceEvery = 256;

// How many values are due at now: value k is due at start + k / pace, the very time the flood
// waits for, so a wait never ends one value short.
int64_t DueCount(const TFloodPlan& plan, double start, double now)
{
    const auto dueAt = [&](int64_t k) { return start + static_cast<double>(k) / plan.Pace; };
    int64_t due = static_cast<int64_t>(std::floor((now - start) * plan.Pace)) + 1;
    due = std::clamp<int64_t>(due, 0, plan.Count);
    while (due < plan.Count && dueAt(due) <= now)
        ++due;
    while (due > 0 && dueAt(due - 1) > now)
        --due;
    return due;
}

} // namespace

TFloodReport RunFlood(const TFloodPlan& plan, TSimTransport& transport, TSimClock& clock)
{
    TFloodReport report;
    TCommandBatch batch;
    const size_t batchSize = BatchSize(plan.Pace);
    const int64_t callsBefore = transport.Calls();
    const int64_t droppedBefore = transport.Dropped();
    const double start = clock.Now();
    const double end = plan.Duration > 0 ? start + plan.Duration : Never;
    int64_t sent = 0;
    while (sent < plan.Count && !clock.StopRequested()) {
        const double now = clock.Now();
        if (now >= end)
            break;
        int64_t due = plan.Count;
        if (plan.Pace > 0) {
            due = DueCount(plan, start, now);
            const int64_t wanted = std::min<int64_t>(plan.Count, sent + static_cast<int64_t>(batchSize));
            if (due < wanted) {
                clock.WaitUntil(std::min(end, start + static_cast<double>(wanted - 1) / plan.Pace));
                continue;
            }
        } else if ((transport.Calls() - callsBefore) % ServiceEvery == 0) {
            clock.Service();
        }
        batch.FillNumbered(plan.Channel, plan.First + sent,
                           static_cast<size_t>(std::min<int64_t>(due - sent, TCommandBatch::Limit)));
        for (size_t done = 0; done < batch.Count;) {
            const size_t taken = transport.SendBatch(batch, done);
            done += taken;
            sent += static_cast<int64_t>(taken);
            if (taken > 0)
                continue;
            if (clock.StopRequested() || clock.Now() >= end)
                break;
            clock.WaitUntil(clock.Now() + RetryWait);
        }
    }
    // What a terminal still queues counts as sent once it is out.
    while (!transport.OutputEmpty() && !clock.StopRequested())
        clock.WaitUntil(clock.Now() + RetryWait);
    report.Sent = sent;
    report.Dropped = transport.Dropped() - droppedBefore;
    report.Calls = transport.Calls() - callsBefore;
    report.Seconds = clock.Now() - start;
    report.Complete = sent == plan.Count;
    return report;
}

std::string FloodReportText(const TFloodPlan& plan, const TFloodReport& report)
{
    char text[400];
    const double rate = report.Seconds > 0 ? static_cast<double>(report.Sent) / report.Seconds : 0;
    char paced[64];
    if (plan.Pace > 0)
        std::snprintf(paced, sizeof paced, "paced at %.0f/s", plan.Pace);
    else
        std::snprintf(paced, sizeof paced, "unpaced");
    const long long last = static_cast<long long>(plan.First + report.Sent - 1);
    std::snprintf(text, sizeof text,
                  "flood: sent %lld values #%dF%lld; to #%dF%lld; in %.3f s, %.0f/s (%s), "
                  "%lld send calls, %lld dropped%s",
                  static_cast<long long>(report.Sent), plan.Channel,
                  static_cast<long long>(plan.First), plan.Channel, last, report.Seconds, rate,
                  paced, static_cast<long long>(report.Calls),
                  static_cast<long long>(report.Dropped),
                  report.Complete ? "" : ", stopped early");
    return text;
}
