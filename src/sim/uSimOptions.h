#pragma once
// The simulator's command line:
//   orvento-sim [OPTION]... [KIND@CHANNEL [NAME=VALUE]...]...
// Parsing touches no socket, file or terminal; a refused line comes back with a one-line
// reason that names the problem.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/uSimEndpoint.h"
#include "sim/uSimSignals.h"

// Where the commands go and come from by default: Orvento's UDP receive interface listens on
// DefaultSendPort; the simulator takes commands on a port of its own, DefaultListenPort, so
// that both can run on one machine.
constexpr int DefaultSendPort = 15005;
constexpr int DefaultListenPort = 15006;
constexpr double DefaultUdpFloodPace = 10000;

enum class TSimMode { Signals, Flood, Replay };
enum class TSimAction { Run, ShowHelp, ShowVersion, Fail };

struct TSimOptions {
    TSimAction Action = TSimAction::Run;
    std::string Error; // Action Fail: why

    // Transport: UDP to SendTo, taking commands on ListenOn (unless Listen is off), a
    // pseudo-terminal, or a TCP server on TcpOn.
    TEndpoint SendTo;
    TEndpoint ListenOn;
    bool Listen = true;
    bool Pty = false;
    std::string PtyLink; // a symbolic link made to the pseudo-terminal; empty: none
    bool Tcp = false;
    TEndpoint TcpOn;

    bool DecimalPoint = false; // numbers with "." instead of ","
    bool Echo = false;
    double Rate = 0; // --rate: values per second of signals without rate=; 0: the kind's default

    TSimMode Mode = TSimMode::Signals;
    std::vector<TSignalSetup> Signals; // the demo signals when the line names none

    int Channel = 1; // the flood's and the replay's channel
    int64_t FloodCount = 0;
    int64_t FloodFirst = 1;
    double Pace = -1;     // flood values per second; 0 unpaced; -1: the transport's default
    double Duration = 0;  // flood: end after this many seconds; 0: no limit

    std::string ReplayFile;
    double Speed = 1;
};

// arguments[0] is the program itself.
TSimOptions ParseSimOptions(const std::vector<std::string>& arguments);

// The text of --help and of --version, each ending in a newline.
std::string SimUsageText();
std::string SimVersionText();

// Exit codes: a refused command line, and a failure to run (port in use, no pseudo-terminal,
// unreadable file).
constexpr int ExitBadUsage = 2;
constexpr int ExitCannotRun = 1;
// A replay that sent not one value (after a line on standard error saying why).
constexpr int ExitNothingSent = 3;
