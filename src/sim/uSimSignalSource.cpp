/*
 * Schedules a signal by counting values sent and skipped, so due times gather no rounding error.
 */
#include "sim/uSimSignalSource.h"

#include <cmath>

TSignalSource::TSignalSource(const TSignalSetup& setup, double wallStart)
    : Signal(setup)
    , WallStart(wallStart)
{
}

double TSignalSource::NextDue() const
{
    return static_cast<double>(Index + Skipped) / Signal.Rate();
}

void TSignalSource::Emit(double now, TCommandSink& sink)
{
    // At rate 20 with Index 100 and now 10 s, Skipped becomes 200 - 100 = 100, and the next value
    // is due at exactly 10 s.
    if (now - NextDue() > 1.0)
        Skipped = static_cast<int64_t>(std::floor(now * Signal.Rate())) - Index;
    while (NextDue() <= now) {
        const double t = NextDue();
        sink.Send(Signal.NextCommand(t, WallStart + t));
        ++Index;
    }
}
