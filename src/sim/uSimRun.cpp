/*
 * Carries out one run from start to exit code. RunSimulator installs the stop handlers, opens the
 * replay file and then the transport, and passes control to one of three modes. Signals and replay
 * become sources for RunSources, while the flood has a loop of its own. The TSimEvents object
 * serves as the clock throughout, so each wait here also ends on a stop request. After the mode
 * returns, a flood or replay over a stream waits for the other side to close, and Drain gives
 * unread output a last chance before the transport is destroyed.
 */
#include "sim/uSimRun.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "common/uConvert.h"
#include "sim/uSimEvents.h"
#include "sim/uSimFlood.h"
#include "sim/uSimPty.h"
#include "sim/uSimReplay.h"
#include "sim/uSimSignalSource.h"
#include "sim/uSimTcp.h"
#include "sim/uSimUdp.h"

namespace {

// How long a stopping simulator gives the reader of its terminal or connection to take what
// is left.
constexpr double DrainTime = 2.0;

int CannotRun(const std::string& error)
{
    std::fprintf(stderr, "orvento-sim: %s\n", error.c_str());
    return ExitCannotRun;
}

// Time of day for the clock and console texts; scheduling uses the run's own clock instead.
double WallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The flood and the replay count every value: over a terminal or TCP they begin once someone
// listens. False when a stop came first.
bool WaitForListener(TSimTransport& transport, TSimClock& clock)
{
    if (transport.Listening())
        return true;
    std::fprintf(stderr, "orvento-sim: waiting for %s\n", transport.Awaited().c_str());
    // WaitUntil may return early, so the condition is looked at again each time; one second is
    // only the longest gap between two looks.
    while (!transport.Listening() && !clock.StopRequested())
        clock.WaitUntil(clock.Now() + 1.0);
    // A stop wins even when a listener turned up at the same moment.
    return !clock.StopRequested();
}

// After a flood or a replay the terminal or connection stays open until its other side closes
// it, which would otherwise lose what that side has not read yet.
void KeepOpenUntilClosed(TSimStreamTransport& transport, TSimClock& clock)
{
    if (transport.Listening() && !clock.StopRequested())
        std::fprintf(stderr, "orvento-sim: done; the %s stays open until the other side "
                             "closes it (Ctrl+C ends)\n",
                     transport.StreamName());
    while (transport.Listening() && !clock.StopRequested())
        clock.WaitUntil(clock.Now() + 1.0);
}

// Waits at most DrainTime, looking every 10 ms. It ends sooner when nobody listens, or when the
// transport's own output is empty and the other side has nothing unread. An unread count of -1
// (unknown) does not prolong the wait.
void Drain(TSimTransport& transport, TSimClock& clock)
{
    const double deadline = clock.Now() + DrainTime;
    while (transport.Listening() && clock.Now() < deadline &&
           (!transport.OutputEmpty() || transport.UnreadByOtherSide() > 0))
        clock.WaitUntil(clock.Now() + 0.01);
}

// A pace of 0 or more from the options is taken as it is, so 0 means unpaced on UDP too. The
// default of -1 becomes 0 on a terminal or TCP and DefaultUdpFloodPace on UDP. The plan is fixed
// before the wait for a listener, and a stop during that wait prints no report.
void RunFloodMode(const TSimOptions& options, TSimTransport& transport, TSimClock& clock)
{
    TFloodPlan plan;
    plan.Channel = options.Channel;
    plan.First = options.FloodFirst;
    plan.Count = options.FloodCount;
    // A terminal and a connection take values only as fast as their reader does: no pace
    // needed.
    plan.Pace = options.Pace >= 0 ? options.Pace
                                  : (options.Pty || options.Tcp ? 0 : DefaultUdpFloodPace);
    plan.Duration = options.Duration;
    if (!WaitForListener(transport, clock))
        return;
    const TFloodReport report = RunFlood(plan, transport, clock);
    std::printf("%s\n", FloodReportText(plan, report).c_str());
    std::fflush(stdout);
}

std::vector<std::unique_ptr<TSignalSource>> SignalSources(const TSimOptions& options)
{
    std::vector<std::unique_ptr<TSignalSource>> sources;
    // Read once for all sources, so that values due at the same run time carry the same time of
    // day.
    const double wallStart = WallNow();
    for (const TSignalSetup& setup : options.Signals)
        sources.push_back(std::make_unique<TSignalSource>(setup, wallStart));
    return sources;
}

// Why a replay sent nothing; empty when it sent something.
std::string NothingSentReason(const TSimOptions& options, const TReplaySource& replay,
                              const TRecordingReader& reader, TSimClock& clock)
{
    // The empty string is the success result; RunReplayMode derives its return value from it.
    if (replay.Sent() > 0)
        return {};
    std::string reason = "the replay sent no value: ";
    if (clock.StopRequested())
        reason += "stopped before the first value";
    else
        reason += options.ReplayFile + " holds no value line";
    if (reader.Skipped() > 0)
        reason += " (" + std::to_string(reader.Skipped()) + " lines skipped)";
    return reason;
}

// Plays the file; false, after a line saying why, when not one value went out.
bool RunReplayMode(const TSimOptions& options, std::istream& file, TSimTransport& transport,
                   TSimClock& clock)
{
    TRecordingReader reader(file);
    // Both callbacks must be set before the TReplaySource below is built, because its constructor
    // already reads up to the first value and may skip lines on the way.
    reader.Report = [&](int64_t line, const std::string& why) {
        std::fprintf(stderr, "orvento-sim: %s:%lld: %s; skipped\n", options.ReplayFile.c_str(),
                     static_cast<long long>(line), why.c_str());
    };
    reader.StopRequested = [&] { return clock.StopRequested(); };
    if (!WaitForListener(transport, clock)) {
        std::fprintf(stderr, "orvento-sim: the replay sent no value: stopped while waiting for %s\n",
                     transport.Awaited().c_str());
        return false;
    }
    // Spaces the lines that have no time stamp. Without --rate it is the sine's default of 20 per
    // second, one value every 0.05 s.
    const double rate = options.Rate > 0 ? options.Rate : DefaultRate(TSignalKind::Sine);
    TReplaySource replay(reader, options.Channel, options.Speed, rate);
    auto signals = SignalSources(options);
    // Signals named beside the replay run along with it. They are endless, so RunSources stops
    // once the replay, the one finite source, is through.
    std::vector<TSimSource*> sources{&replay};
    for (auto& signal : signals)
        sources.push_back(signal.get());
    const double start = clock.Now();
    RunSources(sources, clock, transport);
    // A value still pending after RunSources means that a stop cut the replay short; NextDue is
    // Never once the reader has delivered its last value.
    std::printf("replay: sent %lld values from %s onto channel %d in %.3f s, %lld lines skipped%s\n",
                static_cast<long long>(replay.Sent()), options.ReplayFile.c_str(), options.Channel,
                clock.Now() - start, static_cast<long long>(reader.Skipped()),
                replay.NextDue() == Never ? "" : ", stopped early");
    std::fflush(stdout);
    const std::string reason = NothingSentReason(options, replay, reader, clock);
    if (!reason.empty())
        std::fprintf(stderr, "orvento-sim: %s\n", reason.c_str());
    return reason.empty();
}

void RunSignalMode(const TSimOptions& options, TSimTransport& transport, TSimClock& clock)
{
    auto signals = SignalSources(options);
    // The plain pointers borrow from signals, which must stay alive until RunSources returns.
    std::vector<TSimSource*> sources;
    for (auto& signal : signals)
        sources.push_back(signal.get());
    RunSources(sources, clock, transport);
}

std::string SignalList(const TSimOptions& options)
{
    std::string list;
    for (const TSignalSetup& setup : options.Signals) {
        list += list.empty() ? "" : " ";
        list += std::string(SignalKindName(setup.Kind));
        // A console line belongs to no channel, so it is listed by its kind alone.
        if (setup.Kind != TSignalKind::Console)
            list += "@" + std::to_string(setup.Channel);
    }
    return list;
}

// The first line of standard output, for a script that waits for it: where Orvento finds the
// simulator.
void SayWhere(const std::string& where)
{
    std::printf("%s\n", where.c_str());
    // Output to a pipe is buffered, so without the flush a waiting script would not see the line
    // until much later.
    std::fflush(stdout);
}

// A terminal takes precedence over TCP, and UDP is used when neither is asked for. Only the
// terminal and TCP print where they are found. On failure the result is null and error holds the
// reason.
std::unique_ptr<TSimTransport> OpenTransport(const TSimOptions& options, std::string& error)
{
    if (options.Pty) {
        auto pty = std::make_unique<TPtyTransport>();
        if (!pty->Open(options.PtyLink, error))
            return nullptr;
        SayWhere(pty->Path());
        return pty;
    }
    if (options.Tcp) {
        auto tcp = std::make_unique<TTcpTransport>();
        if (!tcp->Open(options.TcpOn, error))
            return nullptr;
        SayWhere("TCP " + tcp->Where());
        return tcp;
    }
    auto udp = std::make_unique<TUdpTransport>();
    // A null listening address stands for Listen being off.
    if (!udp->Open(options.SendTo, options.Listen ? &options.ListenOn : nullptr, error))
        return nullptr;
    return udp;
}

} // namespace

int RunSimulator(const TSimOptions& options)
{
    // Must be set before the first command is built, since it decides how numbers are written.
    DecimalSeparator = options.DecimalPoint ? '.' : ',';
    std::string error;
    // Done before anything is opened: a signal that ended the process outright would skip the
    // destructors, and the terminal's link would stay behind.
    if (!TSimEvents::InstallStopHandlers(error))
        return CannotRun(error);
    std::ifstream replayFile;
    // Opened ahead of the transport, so that an unreadable file fails the run before a terminal is
    // made or its path printed.
    if (options.Mode == TSimMode::Replay) {
        replayFile.open(options.ReplayFile, std::ios::binary);
        if (!replayFile)
            return CannotRun("cannot read " + options.ReplayFile + ": " + std::strerror(errno));
    }
    std::unique_ptr<TSimTransport> transport = OpenTransport(options, error);
    if (!transport)
        return CannotRun(error);
    // Declared after the transport it works on and therefore destroyed before it.
    TSimEvents events(*transport, options.Echo, stdout);
    const bool counted = options.Mode != TSimMode::Signals;
    std::fprintf(stderr, "orvento-sim: %s%s%s\n", transport->Describe().c_str(),
                 options.Signals.empty() ? "" : "; signals ", SignalList(options).c_str());

    // Only a replay can change this; a flood or signal run that got this far ends with 0.
    int exitCode = 0;
    if (options.Mode == TSimMode::Flood)
        RunFloodMode(options, *transport, events);
    else if (options.Mode == TSimMode::Replay)
        exitCode = RunReplayMode(options, replayFile, *transport, events) ? 0 : ExitNothingSent;
    else
        RunSignalMode(options, *transport, events);

    // Null for a transport that is not a stream, which has no other side whose closing could be
    // awaited.
    auto* stream = dynamic_cast<TSimStreamTransport*>(transport.get());
    if (stream && counted)
        KeepOpenUntilClosed(*stream, events);
    // Must come before the transport goes out of scope, because closing a terminal discards what
    // its reader has not taken.
    Drain(*transport, events);
    std::fprintf(stderr, "orvento-sim: stopped; %lld send calls, %lld commands dropped, %lld received\n",
                 static_cast<long long>(transport->Calls()),
                 static_cast<long long>(transport->Dropped()),
                 static_cast<long long>(events.Received()));
    return exitCode;
}
