#pragma once
// The flood: numbered values "#<channel>F<n>;" as fast as asked, for measuring how much a
// receiver takes. One thread sends them in batches (one sendmmsg call per batch over UDP) and
// paces them by the run clock: value k (from 0) falls due at k / pace seconds after the
// start, and a batch goes out once a batch's worth is due, so the rate holds on average
// without a system call per value, and a sender that fell behind catches up at full speed.
// UDP has no back-pressure: unpaced, the kernel drops what no receiver could take.
#include <cstdint>
#include <string>

#include "sim/uSimSchedule.h"
#include "sim/uSimTransport.h"

struct TFloodPlan {
    int Channel = 1;
    int64_t First = 1;
    int64_t Count = 0;
    double Pace = 0;     // values per second; 0: as fast as the transport takes them
    double Duration = 0; // seconds after which the flood ends even if values are left; 0: none
};

struct TFloodReport {
    int64_t Sent = 0;     // values handed to the transport, in order from First
    int64_t Dropped = 0;  // of those, refused by the network for good
    int64_t Calls = 0;    // send calls
    double Seconds = 0;   // from the first value to the last
    bool Complete = false; // all Count values went out
};

// At most this much of the pace's values go out in one batch (and at most a batch's Limit).
constexpr double FloodBatchWindow = 0.001;

TFloodReport RunFlood(const TFloodPlan& plan, TSimTransport& transport, TSimClock& clock);

// One line: "flood: sent 100000 values #5F1; to #5F100000; in 5.000 s, 20000/s (paced at
// 20000/s), 1563 send calls". The measuring scripts read "sent N values" and "in S s".
std::string FloodReportText(const TFloodPlan& plan, const TFloodReport& report);
