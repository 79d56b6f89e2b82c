#pragma once
// A signal on the run's schedule: its k-th value falls due at k / rate seconds.
#include <cstdint>

#include "sim/uSimSchedule.h"
#include "sim/uSimSignals.h"

class TSignalSource : public TSimSource {
public:
    // wallStart: the time of day at run time 0, in seconds since the epoch.
    TSignalSource(const TSignalSetup& setup, double wallStart);
    double NextDue() const override;
    // Sends the values due up to now, each made for its own due time. A run that fell behind
    // by more than a second (the machine stalled) goes on from now instead of sending the
    // missed values in one burst.
    void Emit(double now, TCommandSink& sink) override;
    bool Finite() const override { return false; }
    int64_t Sent() const { return Index; }

private:
    TSignal Signal;
    double WallStart;
    int64_t Index = 0;
    int64_t Skipped = 0;
};
