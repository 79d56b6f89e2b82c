// Ingest through the real reader threads.
//
//   cmake --build build --target bench_ingest && ./build/bench/bench_ingest
//
// One iteration is one ingest run: a device writes N commands "#5S<n>;" (serial: into a
// pseudo-terminal whose other side a TComPort reads; UDP: one datagram each to a TUDPRecv on
// 127.0.0.1) and the run ends when the last command was decoded or nothing arrived for 1 s.
// items_per_second counts decoded commands. Counters:
//   lost          commands sent but never decoded (serial goal: 0)
//   reader_cpu_%  CPU time of the reader thread from its first decode to the end of the run,
//                 as a share of the wall time from its first to its last decode (the thread's
//                 own CPU clock)
//   reader_ns/cmd the reader thread's CPU time per decoded command
//   bare_bytes/s  serial full speed only: a plain blocking read loop on the same kind of
//                 pseudo-terminal in the same run, reading the same stream in 4096-byte blocks
//   bare_dgram/s, ratio  UDP only: a plain blocking receive loop on a plain socket fed by the
//                 same sender in the same run, and TUDPRecv's rate divided by it (goal >= 0.8)
//   bare_bytes/s, ratio  TCP: a plain blocking read loop on a plain connection fed the same
//                 stream in the same run, and TTcpClient's byte rate divided by it
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <pthread.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "instruments/uIxElementBase.h"
#include "interfaces/uComPort.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uUDPPort.h"
#include "protocol/uTerminal.h"

namespace {

// Connects the interface and waits until its thread has opened it or failed to.
bool ConnectAndWait(TIxPort* port)
{
    port->Connect();
    while (port->ConnectPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port->Connected;
}

using TClock = std::chrono::steady_clock;

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A text instrument on channel 5 that counts the commands reaching it. SetText runs on the
// reader thread under the decoder lock; it notes the reader's CPU clock once, so that the
// measurement adds no system call per command.
class TCountingProbe : public TIxElementBase {
public:
    TCountingProbe()
    {
        InputKind = 2;
        SourceValid = true;
        Channels.Add(5);
    }
    void SetText(std::string_view text) override
    {
        if (Count == 0) {
            pthread_getcpuclockid(pthread_self(), &ReaderClock);
            CpuFirst = CpuSeconds(ReaderClock);
            WallFirst = TClock::now();
        }
        ++Count;
        Chars += text.size();
        WallLast = TClock::now();
        Received.store(Count, std::memory_order_release);
    }
    // GUI side, while the reader still runs: its CPU time since the first command.
    void NoteReaderCpu() { CpuLast = Count > 0 ? CpuSeconds(ReaderClock) : CpuFirst; }

    long Count = 0;
    size_t Chars = 0;
    std::atomic<long> Received{0};
    clockid_t ReaderClock{};
    double CpuFirst = 0, CpuLast = 0;
    TClock::time_point WallFirst, WallLast;
};

// Waits until every command arrived or nothing arrived for a second.
void WaitForDecodes(const TCountingProbe& probe, long expected)
{
    long seen = -1;
    auto lastProgress = TClock::now();
    while (probe.Received.load(std::memory_order_acquire) < expected) {
        const long now = probe.Received.load(std::memory_order_acquire);
        if (now != seen) {
            seen = now;
            lastProgress = TClock::now();
        } else if (TClock::now() - lastProgress > std::chrono::seconds(1)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string NumberedCommands(long count)
{
    std::string all;
    for (long n = 1; n <= count; ++n)
        all += "#5S" + std::to_string(n) + ";";
    return all;
}

// A fresh channel table with the probe registered on channel 5.
struct TIngestSetup {
    TIngestSetup()
    {
        Terminal = new TTerminal();
        Probe = new TCountingProbe();
        TDecoderLock lock(this);
        Terminal->AddDependant(5, Probe);
    }
    ~TIngestSetup()
    {
        TIxPort::FreeAll();
        Probe->Destroy();
        delete Terminal;
        Terminal = nullptr;
    }
    TCountingProbe* Probe;
};

void ReportReader(benchmark::State& state, const TCountingProbe& probe, long sent)
{
    const double wall = std::chrono::duration<double>(probe.WallLast - probe.WallFirst).count();
    const double cpu = probe.CpuLast - probe.CpuFirst;
    state.counters["lost"] = static_cast<double>(sent - probe.Count);
    state.counters["reader_cpu_%"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
    state.counters["reader_ns/cmd"] = probe.Count > 0 ? 1e9 * cpu / static_cast<double>(probe.Count) : 0.0;
}

// A plain read loop on a fresh pseudo-terminal: the rate the machine moves the stream at.
double BarePtyRate(const std::string& stream)
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return 0.0;
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    const auto start = TClock::now();
    std::thread writer([&] {
        for (size_t done = 0; done < stream.size();) {
            ssize_t written = write(master, stream.data() + done, std::min<size_t>(stream.size() - done, 65536));
            if (written > 0)
                done += static_cast<size_t>(written);
        }
    });
    char buffer[4096];
    size_t got = 0;
    while (got < stream.size()) {
        ssize_t count = read(slave, buffer, sizeof buffer);
        if (count <= 0)
            break;
        got += static_cast<size_t>(count);
    }
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    writer.join();
    close(slave);
    close(master);
    return static_cast<double>(got) / seconds;
}

// Serial ingest: range(0) = 1 paces the writer at the byte rate of 921600 baud (8N1: 92160
// bytes/s); 0 writes as fast as the pseudo-terminal takes it.
void BM_SerialIngest(benchmark::State& state)
{
    const bool paced = state.range(0) == 1;
    const long commands = paced ? 18000 : 300000; // paced: about two seconds of line time
    const std::string stream = NumberedCommands(commands);
    for (auto _ : state) {
        TIngestSetup setup;
        int master = -1, slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty failed");
            return;
        }
        close(slave);
        auto* port = new TComPort();
        port->PortName = name;
        port->Baud = 921600;
        if (!ConnectAndWait(port)) {
            state.SkipWithError("cannot open the pseudo-terminal");
            close(master);
            return;
        }
        port->Start();
        const auto start = TClock::now();
        std::thread writer([&] {
            size_t done = 0;
            while (done < stream.size()) {
                size_t due = stream.size();
                if (paced) {
                    const double elapsed = std::chrono::duration<double>(TClock::now() - start).count();
                    due = std::min(stream.size(), static_cast<size_t>(elapsed * 92160.0));
                }
                if (due > done) {
                    const size_t chunk = std::min<size_t>(due - done, 65536);
                    ssize_t written = write(master, stream.data() + done, chunk);
                    if (written > 0)
                        done += static_cast<size_t>(written);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        WaitForDecodes(*setup.Probe, commands);
        writer.join();
        {
            TDecoderLock lock(&state);
            setup.Probe->NoteReaderCpu();
        }
        port->Disconnect(); // the reader has ended: the probe is ours to read
        const double seconds = std::chrono::duration<double>(setup.Probe->WallLast - start).count();
        state.SetIterationTime(seconds);
        state.SetItemsProcessed(setup.Probe->Count);
        state.counters["bytes/s"] = static_cast<double>(stream.size()) / seconds;
        if (!paced)
            state.counters["bare_bytes/s"] = BarePtyRate(stream);
        ReportReader(state, *setup.Probe, commands);
        close(master);
    }
}
BENCHMARK(BM_SerialIngest)->Arg(1)->Arg(0)->ArgName("paced")->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A socket of the type bound to 127.0.0.1 on a port the system chose, with that port.
int LoopbackSocket(int& port, int type = SOCK_DGRAM)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t len = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    port = ntohs(local.sin_port);
    return fd;
}

// Sends the numbered commands, one datagram each, as fast as the sender thread can.
void SendDatagrams(int port, long count)
{
    int unused = 0;
    int fd = LoopbackSocket(unused);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    char text[32];
    for (long n = 1; n <= count; ++n) {
        const int length = std::snprintf(text, sizeof text, "#5S%ld;", n);
        sendto(fd, text, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(fd);
}

// A plain blocking receive loop: the rate the machine delivers datagrams at.
double BareReceiveRate(long count, long& received)
{
    int port = 0;
    int fd = LoopbackSocket(port);
    timeval wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    TClock::time_point first, last;
    received = 0;
    std::thread receiver([&] {
        char buffer[255];
        while (received < count) {
            if (recv(fd, buffer, sizeof buffer, 0) < 0)
                break;
            if (received++ == 0)
                first = TClock::now();
            last = TClock::now();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendDatagrams(port, count);
    receiver.join();
    close(fd);
    const double seconds = std::chrono::duration<double>(last - first).count();
    return seconds > 0 ? static_cast<double>(received) / seconds : 0.0;
}

// UDP ingest: the bare loop first, then TUDPRecv with the same sender.
void BM_UdpIngest(benchmark::State& state)
{
    const long datagrams = 200000;
    for (auto _ : state) {
        long bareReceived = 0;
        const double bareRate = BareReceiveRate(datagrams, bareReceived);

        TIngestSetup setup;
        int freePort = 0;
        close(LoopbackSocket(freePort));
        auto* receiver = new TUDPRecv();
        receiver->IP = "127.0.0.1";
        receiver->UdpPort = std::to_string(freePort);
        if (!ConnectAndWait(receiver)) {
            state.SkipWithError("cannot bind the receive interface");
            return;
        }
        receiver->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SendDatagrams(freePort, datagrams);
        WaitForDecodes(*setup.Probe, datagrams);
        {
            TDecoderLock lock(&state);
            setup.Probe->NoteReaderCpu();
        }
        receiver->Disconnect(); // the reader has ended: the probe is ours to read
        const TCountingProbe& probe = *setup.Probe;
        const double seconds = std::chrono::duration<double>(probe.WallLast - probe.WallFirst).count();
        const double rate = seconds > 0 ? static_cast<double>(probe.Count) / seconds : 0.0;
        state.SetIterationTime(seconds);
        state.SetItemsProcessed(probe.Count);
        ReportReader(state, probe, datagrams);
        state.counters["bare_dgram/s"] = bareRate;
        state.counters["bare_lost"] = static_cast<double>(datagrams - bareReceived);
        state.counters["ratio"] = bareRate > 0 ? rate / bareRate : 0.0;
    }
}
BENCHMARK(BM_UdpIngest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A listening TCP socket on 127.0.0.1 with its port.
int LoopbackListener(int& port)
{
    const int fd = LoopbackSocket(port, SOCK_STREAM);
    listen(fd, 1);
    return fd;
}

// Takes the one connection to the listener and writes the whole stream to it. The connection
// stays open (client is the caller's to close): a closing server would end the reader thread
// before its CPU time is read.
void ServeStream(int listener, const std::string& stream, int& client)
{
    client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    for (size_t done = 0; client >= 0 && done < stream.size();) {
        const ssize_t written = send(client, stream.data() + done, std::min<size_t>(stream.size() - done, 65536), MSG_NOSIGNAL);
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
}

// A plain blocking read loop on a plain connection: the rate the machine moves the stream at.
double BareTcpRate(const std::string& stream)
{
    int port = 0;
    const int listener = LoopbackListener(port);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const auto start = TClock::now();
    int served = -1;
    std::thread server(ServeStream, listener, std::cref(stream), std::ref(served));
    char buffer[4096];
    size_t got = 0;
    for (ssize_t count; got < stream.size() && (count = read(fd, buffer, sizeof buffer)) > 0;)
        got += static_cast<size_t>(count);
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    server.join();
    close(served);
    close(fd);
    close(listener);
    return seconds > 0 ? static_cast<double>(got) / seconds : 0.0;
}

// TCP ingest: a server on 127.0.0.1 writes the stream as fast as the connection takes it to a
// connected TTcpClient; then the bare loop with the same stream.
void BM_TcpIngest(benchmark::State& state)
{
    const long commands = 300000;
    const std::string stream = NumberedCommands(commands);
    for (auto _ : state) {
        TIngestSetup setup;
        int port = 0;
        const int listener = LoopbackListener(port);
        auto* client = new TTcpClient();
        client->IP = "127.0.0.1";
        client->TcpPort = std::to_string(port);
        if (!TIxPort::ConnectAll()) {
            state.SkipWithError("cannot connect to the loopback server");
            close(listener);
            return;
        }
        client->Start();
        const auto start = TClock::now();
        int served = -1;
        std::thread server(ServeStream, listener, std::cref(stream), std::ref(served));
        WaitForDecodes(*setup.Probe, commands);
        server.join();
        {
            TDecoderLock lock(&state);
            setup.Probe->NoteReaderCpu();
        }
        client->Disconnect(); // the reader has ended: the probe is ours to read
        close(served);
        close(listener);
        const double seconds = std::chrono::duration<double>(setup.Probe->WallLast - start).count();
        const double byteRate = seconds > 0 ? static_cast<double>(stream.size()) / seconds : 0.0;
        state.SetIterationTime(seconds);
        state.SetItemsProcessed(setup.Probe->Count);
        state.counters["bytes/s"] = byteRate;
        ReportReader(state, *setup.Probe, commands);
        const double bare = BareTcpRate(stream);
        state.counters["bare_bytes/s"] = bare;
        state.counters["ratio"] = bare > 0 ? byteRate / bare : 0.0;
    }
}
BENCHMARK(BM_TcpIngest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
