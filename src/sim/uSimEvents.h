#pragma once
// The simulator's clock on the real time, and its event loop: while it waits for the next
// value it takes Orvento's commands in (printing each with the time of day, answering it on
// the console with --echo), writes what waits for room in the terminal or the connection,
// takes a new TCP client, and notices SIGINT
// and SIGTERM. Everything runs on the simulator's one thread; the signal handlers only set a
// flag and wake the wait.
#include <chrono>
#include <cstdio>
#include <string>

#include "sim/uSimSchedule.h"
#include "sim/uSimTransport.h"

class TSimEvents : public TSimClock {
public:
    // Received commands are printed to out.
    TSimEvents(TSimTransport& transport, bool echo, std::FILE* out);

    // SIGINT and SIGTERM ask for a stop, SIGPIPE is ignored. Once per process, before a run.
    static bool InstallStopHandlers(std::string& error);

    double Now() override;
    void WaitUntil(double t) override;
    bool StopRequested() override;
    void Service() override { Wait(0); }

    int64_t Received() const { return ReceivedCount; }

private:
    void Wait(double seconds);
    void Print(const std::string& command);

    TSimTransport& Transport;
    bool Echo;
    std::FILE* Out;
    std::chrono::steady_clock::time_point Start;
    int64_t ReceivedCount = 0;
};

// "14:03:27.512": the time of day now, to the millisecond.
std::string TimeOfDayMillis();
