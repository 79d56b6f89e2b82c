#pragma once
// The simulator's run: sources of commands (the signals, a replay) that fall due on a clock,
// and the loop that sends what is due and waits for the next. The clock is an interface: the
// program waits on its sockets and terminals until the next due time, a test moves a clock of
// its own, so timing is checked by time stamps instead of by sleeping.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

// Takes commands to send. The simulator's thread.
class TCommandSink {
public:
    virtual ~TCommandSink() = default;
    virtual void Send(std::string_view command) = 0;
};

// Seconds of the run (0 at its start) and waiting. The simulator's thread.
class TSimClock {
public:
    virtual ~TSimClock() = default;
    virtual double Now() = 0;
    // Returns at time t at the latest; earlier when something happened meanwhile (a command
    // came in, the terminal was opened or closed, a stop was asked for). Callers look again.
    virtual void WaitUntil(double t) = 0;
    // SIGINT or SIGTERM arrived.
    virtual bool StopRequested() = 0;
    // Deals with whatever is waiting (received commands) without waiting itself.
    virtual void Service() {}
};

constexpr double Never = std::numeric_limits<double>::infinity();

// Something that sends commands at times of its own. The simulator's thread.
class TSimSource {
public:
    virtual ~TSimSource() = default;
    // Run time at which the next command is due; Never once the source has sent everything.
    virtual double NextDue() const = 0;
    // Sends what is due at now (now >= NextDue()).
    virtual void Emit(double now, TCommandSink& sink) = 0;
    // The source ends by itself (a replay); endless sources (signals) run until stopped.
    virtual bool Finite() const = 0;
};

// Sends every source's commands when they fall due until a stop is asked for or, when there
// is a finite source, every finite source has finished.
void RunSources(const std::vector<TSimSource*>& sources, TSimClock& clock, TCommandSink& sink);
