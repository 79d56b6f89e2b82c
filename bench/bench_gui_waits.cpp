// How long the GUI thread of the running program (offscreen platform) is held by the interfaces,
// and how often an idle connected window wakes up.
//
//   cmake --build build --target bench_gui_waits && ./build/bench/bench_gui_waits
//
// BM_SendToStalledSerial: a serial interface on a pseudo-terminal whose device side reads
// nothing; "Verbinden", then 10 000 commands sent, 100 per event-loop turn, until the port's
// buffers are full and the send queue drops whole commands. BM_ConnectUdpSlowName: a UDP send
// interface whose host name takes 1.5 s to resolve (a resolver put in for the benchmark; the
// address it gives is 127.0.0.1). Counters of both:
//   connect_max_us  the time "Verbinden" (Connection->Connect) held the GUI thread; goal < 1 ms
//   send_max_us     the longest single send; goal < 1 ms
//   event_wait_max_ms, event_wait_p99_ms  how long a call posted to the GUI thread every
//                   millisecond by a probe thread waited before it ran, over the whole run
//
// BM_IdleWakeups: the window connected over UDP on loopback, no traffic, the alive tick
// running; the GUI thread's voluntary context switches over 10 s (each one a wake-up after a
// sleep), counter wakeups_per_s; goal: at most 5.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BenchEvents.h"
#include "BenchMachine.h"
#include "BenchProgram.h"
#include "WidgetBenchMain.h"
#include "interfaces/uComPort.h"
#include "interfaces/uConnection.h"
#include "interfaces/uHostResolver.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "shell/uInit.h"
#include "shell/uMain.h"

namespace {
using TClock = std::chrono::steady_clock;

constexpr int StalledCommands = 10000;
constexpr int CommandsPerTurn = 100;
constexpr int SlowNameMs = 1500;
constexpr int IdleSeconds = 10;

// The program's window with its start-up objects, and no interface of the starting layout.
struct TProgram : TBenchProgram {
    TProgram()
    {
        TIxPort::FreeAll();
        // What the start-up builds after the first frame is built, as before any click.
        RunEventsFor(300);
    }
    ~TProgram() { Connection->Disconnect(); }
};


// The calling thread's CPU time.
long long ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long long MicrosecondsSince(TClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start).count();
}

// Posts a stamped call to the GUI thread every millisecond and keeps every wait.
class TEventProbe {
public:
    explicit TEventProbe(QObject* gui) : Thread([this, gui](std::stop_token stop) { Run(stop, gui); }) {}

    void Report(benchmark::State& state, const char* during)
    {
        Thread.request_stop();
        Thread.join();
        RunEventsFor(20); // the last posted calls run
        std::lock_guard lock(Mutex);
        std::vector<long long> waits = WaitsUs;
        if (waits.empty())
            return;
        std::sort(waits.begin(), waits.end());
        state.counters["event_wait_max_ms"] = waits.back() / 1000.0;
        state.counters["event_wait_p99_ms"] = waits[waits.size() * 99 / 100] / 1000.0;
        std::printf("compare event loop %s: longest wait %.2f ms, 99th percentile %.2f ms (reported)\n", during,
                    waits.back() / 1000.0, waits[waits.size() * 99 / 100] / 1000.0);
    }

private:
    void Run(std::stop_token stop, QObject* gui)
    {
        while (!stop.stop_requested()) {
            const auto posted = TClock::now();
            QMetaObject::invokeMethod(
                gui,
                [this, posted] {
                    std::lock_guard lock(Mutex);
                    WaitsUs.push_back(MicrosecondsSince(posted));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::mutex Mutex;
    std::vector<long long> WaitsUs; // under Mutex
    std::jthread Thread;            // last: started once the rest exists
};

// One line of scripts/bench.sh's summary: a figure against its goal.
void CompareLine(const char* what, double figure, const char* unit, double goal)
{
    std::printf("compare %s: %.3g %s (goal <= %.3g %s: %s); load %s\n", what, figure, unit, goal, unit,
                figure <= goal ? "met" : "missed", LoadAverage().c_str());
}

// Times "Verbinden" and waits until the connection stands.
bool ConnectTimed(benchmark::State& state, long long& connectUs)
{
    const long long cpuStart = ThreadCpuNs();
    const auto start = TClock::now();
    Connection->Connect();
    connectUs = MicrosecondsSince(start);
    state.counters["connect_max_us"] = static_cast<double>(connectUs);
    state.counters["connect_cpu_us"] = (ThreadCpuNs() - cpuStart) / 1000.0;
    return RunEventsUntil([] { return Connection->Connected; }, 30000, 2);
}

// The device side of a pseudo-terminal that never reads.
struct TStalledDevice {
    TStalledDevice()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
            SlavePath = ptsname(Master);
    }
    ~TStalledDevice()
    {
        if (Master >= 0)
            close(Master);
    }
    int Master = -1;
    std::string SlavePath;
};

void BM_SendToStalledSerial(benchmark::State& state)
{
    for (auto _ : state) {
        TProgram program;
        TStalledDevice device;
        if (device.SlavePath.empty()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        auto* port = new TComPort();
        port->PortName = device.SlavePath;
        TEventProbe probe(MainForm);
        long long connectUs = 0;
        if (!ConnectTimed(state, connectUs)) {
            state.SkipWithError(("connect failed: " + port->GetFailureReason()).c_str());
            return;
        }
        std::vector<long long> sendUs;
        long long sendCpuMaxNs = 0;
        sendUs.reserve(StalledCommands);
        char command[32];
        for (int sent = 0; sent < StalledCommands;) {
            for (int i = 0; i < CommandsPerTurn && sent < StalledCommands; ++i, ++sent) {
                std::snprintf(command, sizeof command, "#1F%08d;", sent);
                const long long cpuStart = ThreadCpuNs();
                const auto start = TClock::now();
                Connection->Send(command);
                sendUs.push_back(MicrosecondsSince(start));
                sendCpuMaxNs = std::max(sendCpuMaxNs, ThreadCpuNs() - cpuStart);
            }
            RunEventsFor(1);
        }
        std::sort(sendUs.begin(), sendUs.end());
        const long long sendMaxUs = sendUs.back();
        RunEventsFor(100);
        probe.Report(state, "while 10 000 commands go to a serial device that reads nothing");
        state.counters["send_max_us"] = static_cast<double>(sendMaxUs);
        state.counters["send_p999_us"] = static_cast<double>(sendUs[sendUs.size() * 999 / 1000]);
        state.counters["send_cpu_max_us"] = sendCpuMaxNs / 1000.0;
        state.counters["dropped"] = static_cast<double>(port->GetDroppedCommands());
        state.counters["load"] = LoadAverageNow();
        CompareLine("GUI thread inside Verbinden, serial", connectUs / 1000.0, "ms", 1.0);
        CompareLine("GUI thread inside a send to a serial device that reads nothing, longest", sendMaxUs / 1000.0,
                    "ms", 1.0);
        std::printf("compare the same sends: 99.9th percentile %.3f ms, longest on the thread's CPU clock %.3f ms "
                    "(reported; a longest wall time far above the CPU time is the thread put off by the "
                    "machine's load)\n",
                    sendUs[sendUs.size() * 999 / 1000] / 1000.0, sendCpuMaxNs / 1e6);
        if (port->GetDroppedCommands() == 0)
            state.SkipWithError("the device took every command: nothing stalled");
    }
}
BENCHMARK(BM_SendToStalledSerial)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loopback UDP socket that the send interface writes to.
struct TLoopbackReceiver {
    TLoopbackReceiver()
    {
        Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Port = ntohs(address.sin_port);
    }
    ~TLoopbackReceiver()
    {
        if (Socket >= 0)
            close(Socket);
    }
    int Socket = -1;
    int Port = 0;
};

void BM_ConnectUdpSlowName(benchmark::State& state)
{
    for (auto _ : state) {
        TProgram program;
        TLoopbackReceiver receiver;
        const THostResolver::TLookup system = THostResolver::Lookup;
        const int waitMs = THostResolver::WaitMs;
        THostResolver::WaitMs = SlowNameMs * 4;
        // A name server that answers late, and only with the loopback address.
        THostResolver::Lookup = [](const std::string&, int port, int socketType, bool passive) {
            std::this_thread::sleep_for(std::chrono::milliseconds(SlowNameMs));
            return THostResolver::SystemLookup("127.0.0.1", port, socketType, passive);
        };
        auto* port = new TUDPSend();
        port->IP = "slow-name.invalid";
        port->UdpPort = std::to_string(receiver.Port);
        TEventProbe probe(MainForm);
        long long connectUs = 0;
        const bool connected = ConnectTimed(state, connectUs);
        long long sendMaxUs = 0;
        if (connected) {
            const auto start = TClock::now();
            Connection->Send("#1F1;");
            sendMaxUs = MicrosecondsSince(start);
        }
        RunEventsFor(100);
        probe.Report(state, "while a UDP interface with a slow name connects");
        state.counters["send_max_us"] = static_cast<double>(sendMaxUs);
        state.counters["load"] = LoadAverageNow();
        CompareLine("GUI thread inside Verbinden, UDP with a name resolving in 1.5 s", connectUs / 1000.0, "ms", 1.0);
        Connection->Disconnect();
        THostResolver::Lookup = system;
        THostResolver::WaitMs = waitMs;
        if (!connected)
            state.SkipWithError(("connect failed: " + port->GetFailureReason()).c_str());
    }
}
BENCHMARK(BM_ConnectUdpSlowName)->Iterations(1)->Unit(benchmark::kMillisecond);

long VoluntarySwitchesOfThisThread()
{
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(24));
    return -1;
}

void BM_IdleWakeups(benchmark::State& state)
{
    for (auto _ : state) {
        TProgram program;
        TLoopbackReceiver free; // a free loopback port, given back for the interface
        const int udpPort = free.Port;
        close(free.Socket);
        free.Socket = -1;
        auto* port = new TUDPRecv();
        port->IP = "127.0.0.1";
        port->UdpPort = std::to_string(udpPort);
        long long connectUs = 0;
        if (!ConnectTimed(state, connectUs)) {
            state.SkipWithError(("connect failed: " + port->GetFailureReason()).c_str());
            return;
        }
        RunEventsFor(1000); // the window has painted its connected state
        const long before = VoluntarySwitchesOfThisThread();
        RunEventsFor(IdleSeconds * 1000);
        const long after = VoluntarySwitchesOfThisThread();
        const double perSecond = static_cast<double>(after - before) / IdleSeconds;
        state.counters["wakeups_per_s"] = perSecond;
        state.counters["load"] = LoadAverageNow();
        CompareLine("GUI thread wake-ups of a connected idle window", perSecond, "per s", 5.0);
        if (before < 0)
            state.SkipWithError("no /proc/thread-self/status");
    }
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
