/*
 * Picks the earliest due time among the sources, waits for it and lets each source that is due
 * send. After every wait it starts over, since WaitUntil may return early.
 */
#include "sim/uSimSchedule.h"

#include <algorithm>

namespace {
bool FiniteSourcesDone(const std::vector<TSimSource*>& sources)
{
    // With no finite source at all the answer stays false, so signals alone run until stopped.
    bool anyFinite = false;
    for (const TSimSource* source : sources) {
        if (!source->Finite())
            continue;
        anyFinite = true;
        if (source->NextDue() != Never)
            return false;
    }
    return anyFinite;
}
} // namespace

void RunSources(const std::vector<TSimSource*>& sources, TSimClock& clock, TCommandSink& sink)
{
    while (!clock.StopRequested() && !sources.empty() && !FiniteSourcesDone(sources)) {
        double due = Never;
        for (const TSimSource* source : sources)
            due = std::min(due, source->NextDue());
        if (due == Never)
            return;
        // One reading serves the whole round, so all sources are judged by the same time.
        const double now = clock.Now();
        if (now < due) {
            clock.WaitUntil(due);
            continue;
        }
        for (TSimSource* source : sources)
            if (source->NextDue() <= now)
                source->Emit(now, sink);
    }
}
