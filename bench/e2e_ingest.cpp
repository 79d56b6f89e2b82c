// End-to-end ingest into the running program: the device simulator's flood ("orvento-sim
// --flood") sends numbered commands over loopback UDP or through its pseudo-terminal into
// "orvento PROJECT --connect", whose file recorder writes every value of channel 5; the driver
// counts what reached the file. Not a Google Benchmark: it drives separate processes and
// searches rates. Run it through scripts/bench_e2e.sh.
//
//   e2e_ingest serial [seconds of the run] [runs at full speed]
//
//   e2e_ingest udp    [seconds per search step] [seconds of the long run] [searches]
//
// udp: (1) the highest rate at which a bare receive loop (one recv call per datagram, on a
// socket with the receive buffer the program asks for) loses nothing, by doubling then
// bisecting; (2) the same search against the program; both searches are repeated and their
// medians compared; (3) the program fed at the bare loop's rate for the long run. Reports the
// receive buffer each socket really got (the kernel caps it at net.core.rmem_max), recorded
// commands per second, lost commands, kernel socket drops, the ratio of the two lossless rates,
// and the program's resident memory sampled during the long run.
// serial: the program fed through the simulator's pseudo-terminal at the byte rate of 921600
// baud (10 bits per byte) for the run, with the CPU time of its reader and GUI threads; then as
// fast as the terminal takes them, next to a bare loop that only reads the terminal (the
// terminal has back-pressure, so the rate it takes is the reader's); lost commands and resident
// memory. Each run starts a program of its own on the simulator's terminal.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <termios.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchComparison.h"
#include "interfaces/uUDPBlockSocket.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

template <typename Condition>
bool WaitUntil(Condition condition, double seconds)
{
    const auto start = TClock::now();
    while (!condition()) {
        if (SecondsSince(start) > seconds)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int BoundUdpSocket(int& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Receive queue bytes and drop count of the socket on 127.0.0.1:port (/proc/net/udp).
bool UdpSocketState(int port, long& queue, long& drops)
{
    std::FILE* table = std::fopen("/proc/net/udp", "r");
    if (!table)
        return false;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, table)) {
        char local[64];
        unsigned long tx = 0, rx = 0;
        if (std::sscanf(line, " %*d: %63s %*s %*x %lx:%lx", local, &tx, &rx) != 3 ||
            std::strcmp(local, wanted) != 0)
            continue;
        // The drop count is the last field of the line.
        const char* last = std::strrchr(line, ' ');
        queue = static_cast<long>(rx);
        drops = last ? std::atol(last + 1) : 0;
        found = true;
    }
    std::fclose(table);
    return found;
}

// Kernel-wide UDP receive-queue overflows (/proc/net/snmp RcvbufErrors) plus packets the
// network stack dropped before any socket (/proc/net/softnet_stat, second column, all CPUs).
long KernelDrops()
{
    long total = 0;
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Udp:", 0) != 0)
            continue;
        // Udp: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors ...
        long field[5] = {};
        std::sscanf(values.c_str(), "Udp: %ld %ld %ld %ld %ld", &field[0], &field[1], &field[2],
                    &field[3], &field[4]);
        total += field[4];
        break;
    }
    std::ifstream softnet("/proc/net/softnet_stat");
    for (std::string line; std::getline(softnet, line);) {
        unsigned long processed = 0, dropped = 0;
        if (std::sscanf(line.c_str(), "%lx %lx", &processed, &dropped) == 2)
            total += static_cast<long>(dropped);
    }
    return total;
}

// The device simulator, started as a child process whose standard output the driver reads.
class TSimulator {
public:
    explicit TSimulator(const std::vector<std::string>& arguments)
    {
        const char* binary = std::getenv("ORVENTO_SIM");
        const std::string program = binary && *binary ? binary : ORVENTO_SIM_BINARY;
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Its start and stop lines would interleave with the report; a failure shows as a
        // missing report.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        Out = out[0];
    }
    ~TSimulator()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Out >= 0)
            close(Out);
    }

    // The next line of its standard output; empty when none came in time.
    std::string ReadLine(double seconds)
    {
        const auto start = TClock::now();
        for (;;) {
            const size_t end = Buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = Buffer.substr(0, end);
                Buffer.erase(0, end + 1);
                return line;
            }
            const double left = seconds - SecondsSince(start);
            pollfd entry{Out, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left * 1000) + 1) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = read(Out, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            Buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // The flood's report line ("flood: sent N values ... in S s, ..."): values sent and the
    // rate achieved.
    bool ReadFloodReport(double seconds, long& sent, double& rate)
    {
        for (std::string line; !(line = ReadLine(seconds)).empty();) {
            double took = 0;
            if (std::sscanf(line.c_str(), "flood: sent %ld values %*s to %*s in %lf s", &sent, &took) == 2) {
                rate = took > 0 ? sent / took : 0;
                return true;
            }
        }
        return false;
    }

    // The exit status (-1 when it did not end normally within the time).
    int Wait(double seconds)
    {
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, seconds);
        if (!ended)
            return -1;
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t Pid = -1;

private:
    int Out = -1;
    std::string Buffer;
};

// The simulator's flood of count values from first over UDP to 127.0.0.1:port at the rate;
// the values it sent and the rate it achieved.
long FloodUdp(int port, long first, long count, double rate, double& achieved)
{
    TSimulator sim({"--flood", std::to_string(count), "--first", std::to_string(first),
                    "--channel", "5", "--pace", std::to_string(rate), "--to",
                    "127.0.0.1:" + std::to_string(port), "--listen", "off"});
    long sent = 0;
    achieved = 0;
    if (!sim.ReadFloodReport(600, sent, achieved))
        std::printf("  (the simulator gave no report)\n");
    sim.Wait(30);
    return sent;
}

// ---------------------------------------------------------------------------------------------
// The bare loop: a plain blocking receive loop on a plain socket.

// The receive buffer the kernel granted a socket (its own accounting: twice what was asked).
int GrantedReceiveBuffer(int fd)
{
    int size = 0;
    socklen_t length = sizeof size;
    return getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0 ? size : -1;
}

// The receive buffer of the socket bound to 127.0.0.1:port in another process, from "ss"
// (its skmem "rb" field); -1 when it cannot be read.
long ReceiveBufferOfPort(int port)
{
    const std::string command = "ss -u -a -n -m -H 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe))
        text += chunk;
    pclose(pipe);
    const size_t at = text.find(",rb");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 3);
}

int BareReceiveBuffer = 0; // what the bare loop's socket got, for the report

bool BareStepLossless(double rate, double seconds, double& achieved)
{
    int port = 0;
    const int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The same request as the program's receive interface makes before it binds.
    const int queue = TUDPBlockSocket::ReceiveQueueBytes;
    setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    BareReceiveBuffer = GrantedReceiveBuffer(receiver);
    timeval wait{0, 200000};
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::atomic<long> received{0};
    std::atomic<bool> sending{true};
    std::thread loop([&] {
        char buffer[2048];
        for (;;) {
            const ssize_t n = recv(receiver, buffer, sizeof buffer, 0);
            if (n > 0)
                received.fetch_add(1, std::memory_order_relaxed);
            else if (!sending)
                break; // idle for 200 ms after the sender finished
        }
    });
    const long sent = FloodUdp(port, 1, std::max(1L, static_cast<long>(rate * seconds)), rate, achieved);
    sending = false;
    loop.join();
    close(receiver);
    return received.load() == sent;
}

// Doubling from the start rate while nothing is lost, then bisecting between the last lossless
// and the first lossy rate. A rate the sender itself cannot reach ends the search there.
template <typename Step>
double HighestLosslessRate(double startRate, double ceiling, Step step)
{
    double good = 0;
    double bad = 0;
    for (double rate = startRate; rate <= ceiling; rate *= 2) {
        double achieved = 0;
        const bool ok = step(rate, achieved);
        std::printf("  %9.0f/s sent %9.0f/s %s\n", rate, achieved, ok ? "lossless" : "LOSS");
        std::fflush(stdout);
        if (!ok) {
            bad = rate;
            break;
        }
        good = achieved;
        if (achieved < 0.95 * rate)
            return good; // the sender's own limit
    }
    if (bad == 0)
        return good;
    for (int i = 0; i < 5; ++i) {
        const double rate = (good + bad) / 2;
        double achieved = 0;
        const bool ok = step(rate, achieved);
        std::printf("  %9.0f/s sent %9.0f/s %s\n", rate, achieved, ok ? "lossless" : "LOSS");
        std::fflush(stdout);
        if (ok)
            good = std::max(good, std::min(rate, achieved));
        else
            bad = rate;
    }
    return good;
}

// ---------------------------------------------------------------------------------------------
// The program.

class TProgram {
public:
    TProgram(const std::string& binary, const std::string& folder, const std::string& interfaces)
        : RecordPath(folder + "/values.dat")
    {
        const std::string project = folder + "/bench.orvp";
        std::ofstream out(project, std::ios::binary);
        out << interfaces << "IXFILEREC\ndenom \"Rekorder\"\nsource \"#5\"\nshowDenom true\n"
            << "showSource true\nposition x=10 y=10\nsize x=100 y=40\nfile \"" << RecordPath
            << "\"\nordinal false\ntimestamp false\ncsvfile false\n";
        out.close();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const char* argv[] = {binary.c_str(), project.c_str(), "--connect", nullptr};
        if (posix_spawn(&Pid, binary.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            Pid = -1;
    }

    ~TProgram()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }

    bool WaitForRecording()
    {
        return Pid > 0 && WaitUntil([&] {
                   std::ifstream in(RecordPath);
                   std::string line;
                   return std::getline(in, line) && line.rfind("--- ", 0) == 0;
               }, 60);
    }

    // The values of the lines written since the last call.
    std::vector<long> NewValues()
    {
        std::ifstream in(RecordPath, std::ios::binary);
        in.seekg(Offset);
        std::vector<long> values;
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof())
                break; // an unfinished last line is read next time
            Offset += static_cast<std::streamoff>(line.size() + 1);
            if (line.rfind("---", 0) != 0)
                values.push_back(std::atol(line.c_str()));
        }
        return values;
    }

    long RssKb() const
    {
        std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return -1;
    }

    // SIGTERM, then the exit status (-1 when it did not end normally within 30 s).
    int Terminate()
    {
        kill(Pid, SIGTERM);
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, 30);
        Pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t Pid = -1;
    std::string RecordPath;

private:
    std::streamoff Offset = 0;
};

// Collects the recorded values up to the sentinel -marker, which is sent after everything
// else has been taken in; counts the values of [first, first+count) and whether they came in
// order.
struct TStepResult {
    long Recorded = 0;
    bool InOrder = true;
};

TStepResult CollectUntil(TProgram& program, long marker, long first, long count,
                         const std::function<void()>& sendMarker)
{
    TStepResult result;
    long previous = first - 1;
    bool seen = false;
    sendMarker();
    WaitUntil([&] {
        for (long value : program.NewValues()) {
            if (value == -marker) {
                seen = true;
            } else if (value >= first && value < first + count) {
                ++result.Recorded;
                result.InOrder = result.InOrder && value > previous;
                previous = value;
            }
        }
        return seen;
    }, 30);
    if (!seen)
        std::printf("  (marker %ld never arrived)\n", marker);
    return result;
}

// Samples the resident memory every 250 ms while running is set.
struct TRssSampler {
    explicit TRssSampler(TProgram& program)
        : Thread([this, &program] {
              while (Running) {
                  Samples.push_back(program.RssKb());
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
          })
    {
    }
    void Stop()
    {
        Running = false;
        Thread.join();
    }
    void Print() const
    {
        if (Samples.empty())
            return;
        long low = Samples.front(), high = Samples.front();
        for (long s : Samples) {
            low = std::min(low, s);
            high = std::max(high, s);
        }
        const size_t quarter = Samples.size() / 4;
        std::printf("  RSS: %zu samples, first %ld kB, after 1/4 %ld kB, last %ld kB, min %ld kB, max %ld kB\n",
                    Samples.size(), Samples.front(), Samples[quarter], Samples.back(), low, high);
    }
    std::atomic<bool> Running{true};
    std::vector<long> Samples;
    std::thread Thread;
};

std::string TempFolder()
{
    char pattern[] = "/tmp/orvento-e2e-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int RunUdp(const std::string& binary, double stepSeconds, double longSeconds, int searches)
{
    int port = 0;
    close(BoundUdpSocket(port));
    const std::string folder = TempFolder();
    TProgram program(binary, folder,
                     "IXUDPRECV\nip \"127.0.0.1\"\nport \"" + std::to_string(port) + "\"\n");
    if (!program.WaitForRecording()) {
        std::printf("the program did not start recording\n");
        return 1;
    }
    long next = 1;
    long marker = 0;
    long KernelDropsOfStep = 0;
    // One step: a contiguous range of values at the rate, then a marker once the socket is empty.
    auto step = [&](double rate, double seconds, double& achieved, TStepResult& result, long& sent) {
        long queue = 0, dropsBefore = 0, dropsAfter = 0;
        UdpSocketState(port, queue, dropsBefore);
        const long kernelBefore = KernelDrops();
        const long first = next;
        sent = FloodUdp(port, first, std::max(1L, static_cast<long>(rate * seconds)), rate, achieved);
        next += sent;
        WaitUntil([&] { return UdpSocketState(port, queue, dropsAfter) && queue == 0; }, 30);
        ++marker;
        result = CollectUntil(program, marker, first, sent, [&] {
            double ignored = 0;
            FloodUdp(port, -marker, 1, 0, ignored); // the one value -marker
        });
        KernelDropsOfStep = KernelDrops() - kernelBefore;
        return dropsAfter - dropsBefore;
    };

    const auto orventoStep = [&](double rate, double& achieved) {
        TStepResult result;
        long sent = 0;
        const long drops = step(rate, stepSeconds, achieved, result, sent);
        if (result.Recorded != sent)
            std::printf("  lost %ld of %ld (socket drops %ld, kernel drops %ld)\n",
                        sent - result.Recorded, sent, drops, KernelDropsOfStep);
        return result.Recorded == sent && result.InOrder;
    };
    // The two searches take turns, so a busy spell of the machine falls on both alike.
    std::vector<double> bareRates, orventoRates;
    for (int i = 0; i < searches; ++i) {
        std::printf("bare receive loop, search %d, %.1f s per step:\n", i + 1, stepSeconds);
        bareRates.push_back(HighestLosslessRate(20000, 4e6, [&](double rate, double& achieved) {
            return BareStepLossless(rate, stepSeconds, achieved);
        }));
        std::printf("orvento, search %d, %.1f s per step:\n", i + 1, stepSeconds);
        orventoRates.push_back(HighestLosslessRate(20000, 4e6, orventoStep));
    }
    const double bareRate = Median(bareRates);
    const double orventoRate = Median(orventoRates);
    std::printf("receive buffer granted: orvento %ld bytes, bare loop %d bytes (asked %d, rmem_max caps it)\n",
                ReceiveBufferOfPort(port), BareReceiveBuffer, TUDPBlockSocket::ReceiveQueueBytes);
    std::printf("bare loop highest lossless rate: %.0f datagrams/s\n", bareRate);
    std::printf("orvento highest lossless rate: %.0f datagrams/s\n", orventoRate);
    PrintComparison({"udp ingest, highest lossless rate", orventoRate, "bare recv loop", bareRate,
                     "datagrams/s", 1.0, false, searches});
    std::printf("\n");

    std::printf("orvento at the bare loop's rate %.0f/s for %.0f s:\n", bareRate, longSeconds);
    TRssSampler sampler(program);
    double achieved = 0;
    TStepResult result;
    long sent = 0;
    const auto start = TClock::now();
    const long drops = step(bareRate, longSeconds, achieved, result, sent);
    const double wall = SecondsSince(start);
    sampler.Stop();
    std::printf("  sent %ld (%.0f/s), recorded %ld (%.0f/s over the sending time), lost %ld, socket drops %ld, kernel drops %ld, in order: %s\n",
                sent, achieved, result.Recorded, result.Recorded / longSeconds, sent - result.Recorded,
                drops, KernelDropsOfStep, result.InOrder ? "yes" : "NO");
    std::printf("  (send and collect took %.1f s)\n", wall);
    sampler.Print();
    const int exitCode = program.Terminate();
    std::printf("  exit status after SIGTERM: %d\n", exitCode);
    return 0;
}

// Waits until the value last has been recorded (the terminal has back-pressure: nothing is
// dropped on the way, so once it is in, everything before it is) or nothing new came for 30 s;
// counts the values of [first, first+count) and whether they came in order.
TStepResult CollectUpTo(TProgram& program, long last, long first, long count)
{
    TStepResult result;
    long previous = first - 1;
    bool seen = false;
    auto quietSince = TClock::now();
    while (!seen && SecondsSince(quietSince) < 30) {
        const std::vector<long> values = program.NewValues();
        if (!values.empty())
            quietSince = TClock::now();
        for (long value : values) {
            if (value < first || value >= first + count)
                continue;
            ++result.Recorded;
            result.InOrder = result.InOrder && value > previous;
            previous = value;
            seen = seen || value == last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
}

// CPU time (user + system, in seconds) of each thread of a process by its name; the main
// thread, which runs the GUI, as "GUI".
std::map<std::string, double> ThreadCpuSeconds(pid_t pid)
{
    std::map<std::string, double> seconds;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return seconds;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string name = text.substr(open + 1, close - open - 1);
        if (std::atol(entry->d_name) == pid)
            name = "GUI";
        // After ")": state and 10 more fields, then utime and stime.
        unsigned long user = 0, system = 0;
        if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                        &user, &system) == 2)
            seconds[name] += static_cast<double>(user + system) / tick;
    }
    closedir(dir);
    return seconds;
}

// What one serial run measured.
struct TSerialResult {
    bool Ok = false;
    long Sent = 0;
    long Lost = 0;
    double Rate = 0;       // commands per second the terminal took
    double ReaderCpu = 0;  // share of one core over the sending time
    double GuiCpu = 0;
};

// One run: a program of its own on the simulator's terminal, fed for the given time at the
// byte rate (0: as fast as the terminal takes them).
TSerialResult SerialRun(const std::string& binary, double seconds, double byteRate)
{
    TSerialResult outcome;
    constexpr long First = 1;
    // The pace in commands per second from the mean length of the commands such a run sends.
    const long expected = static_cast<long>(seconds * byteRate / 9) + 1;
    double totalLength = 0;
    for (long value = First; value < First + expected; ++value)
        totalLength += 4.0 + static_cast<double>(std::to_string(value).size());
    const double bytesPerCommand = totalLength / static_cast<double>(expected);
    std::vector<std::string> arguments{"--pty", "--flood", "1000000000000", "--first",
                                       std::to_string(First), "--channel", "5", "--duration",
                                       std::to_string(seconds)};
    if (byteRate > 0) {
        arguments.push_back("--pace");
        arguments.push_back(std::to_string(byteRate / bytesPerCommand));
    }
    TSimulator sim(arguments);
    const std::string terminal = sim.ReadLine(10);
    if (terminal.rfind("/dev/", 0) != 0) {
        std::printf("the simulator gave no pseudo-terminal\n");
        return outcome;
    }
    const std::string folder = TempFolder();
    TProgram program(binary, folder,
                     "IXCOMPORT\nport \"" + terminal +
                         "\"\nbaudrate 921600\ndatabit 8\nparity \"N\"\nstopbit 0\n");
    if (!program.WaitForRecording()) {
        std::printf("the program did not start recording\n");
        return outcome;
    }
    TRssSampler sampler(program);
    const std::map<std::string, double> cpuBefore = ThreadCpuSeconds(program.Pid);
    const auto start = TClock::now();
    long sent = 0;
    double rate = 0;
    if (!sim.ReadFloodReport(seconds + 600, sent, rate)) {
        std::printf("the simulator gave no report\n");
        return outcome;
    }
    const double sendTime = rate > 0 ? sent / rate : 0;
    long bytes = 0;
    char text[32];
    for (long value = First; value < First + sent; ++value)
        bytes += std::snprintf(text, sizeof text, "#5F%ld;", value);
    const TStepResult result = CollectUpTo(program, First + sent - 1, First, sent);
    const double wall = SecondsSince(start);
    std::map<std::string, double> cpu = ThreadCpuSeconds(program.Pid);
    for (auto& [name, used] : cpu)
        used -= cpuBefore.count(name) ? cpuBefore.at(name) : 0.0;
    sampler.Stop();
    std::printf("  sent %ld commands in %.1f s (%.0f/s, %.0f bytes/s), recorded %ld (%.0f/s until all were in the file), lost %ld, in order: %s\n",
                sent, sendTime, rate, sendTime > 0 ? bytes / sendTime : 0.0, result.Recorded,
                result.Recorded / wall, sent - result.Recorded, result.InOrder ? "yes" : "NO");
    std::printf("  CPU over the %.1f s until all were recorded:", wall);
    for (const auto& [name, used] : cpu)
        if (used > 0)
            std::printf(" %s %.1f %%,", name.c_str(), 100 * used / wall);
    std::printf(" of one core\n");
    if (byteRate > 0)
        sampler.Print();
    const int exitCode = program.Terminate();
    std::printf("  exit status after SIGTERM: %d; the simulator's: %d\n", exitCode, sim.Wait(10));
    outcome.Ok = result.InOrder;
    outcome.Sent = sent;
    outcome.Lost = sent - result.Recorded;
    outcome.Rate = rate;
    outcome.ReaderCpu = wall > 0 ? 100 * cpu["serial reader"] / wall : 0;
    outcome.GuiCpu = wall > 0 ? 100 * cpu["GUI"] / wall : 0;
    return outcome;
}

// The floor for the terminal at full speed: a bare loop that reads the simulator's terminal
// and counts the commands (one read call per chunk, nothing else), for the given time; the
// commands per second the terminal took.
double BareSerialRate(double seconds)
{
    TSimulator sim({"--pty", "--flood", "1000000000000", "--channel", "5", "--duration",
                    std::to_string(seconds)});
    const std::string terminal = sim.ReadLine(10);
    const int fd = terminal.rfind("/dev/", 0) == 0 ? open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0)
        return 0;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    std::atomic<bool> reading{true};
    std::thread loop([&] {
        char chunk[4096];
        while (reading) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 100) > 0 && read(fd, chunk, sizeof chunk) <= 0)
                break;
        }
    });
    long sent = 0;
    double rate = 0;
    const bool reported = sim.ReadFloodReport(seconds + 60, sent, rate);
    reading = false;
    loop.join();
    close(fd);
    sim.Wait(10);
    return reported ? rate : 0;
}

int RunSerial(const std::string& binary, double seconds, int runs)
{
    constexpr double ByteRate = 921600.0 / 10;
    std::printf("orvento over a pseudo-terminal at %.0f bytes/s for %.0f s:\n", ByteRate, seconds);
    const TSerialResult paced = SerialRun(binary, seconds, ByteRate);
    if (!paced.Ok)
        return 1;
    std::printf("compare serial at 921600 baud for %.0f s: reader %.2f %% of one core (goal < 5 %%: %s), "
                "GUI thread %.2f %%, lost %ld of %ld (goal 0: %s); %u cores\n",
                seconds, paced.ReaderCpu, paced.ReaderCpu < 5 ? "met" : "missed", paced.GuiCpu,
                paced.Lost, paced.Sent, paced.Lost == 0 ? "met" : "missed",
                std::thread::hardware_concurrency());
    // Full speed: the terminal has back-pressure, so the rate it took is the receiver's.
    std::vector<double> ours, bare;
    long lost = 0;
    for (int i = 0; i < runs; ++i) {
        std::printf("orvento over a pseudo-terminal at full speed for %.0f s, run %d:\n", seconds, i + 1);
        const TSerialResult full = SerialRun(binary, seconds, 0);
        if (!full.Ok)
            return 1;
        ours.push_back(full.Rate);
        lost += full.Lost;
        bare.push_back(BareSerialRate(seconds));
        std::printf("  bare read loop on the terminal: %.0f commands/s\n", bare.back());
    }
    std::printf("lost at full speed: %ld\n", lost);
    // No goal against the bare loop: it does nothing with what it reads and shows the
    // terminal's own ceiling; the goal is to lose nothing.
    std::printf("compare serial over a pseudo-terminal at full speed: Orvento %.0f commands/s, "
                "bare read loop %.0f commands/s, ratio %.2f; lost %ld (goal 0: %s); median of %d runs, %u cores\n",
                Median(ours), Median(bare), Median(bare) > 0 ? Median(ours) / Median(bare) : 0.0,
                lost, lost == 0 ? "met" : "missed", runs, std::thread::hardware_concurrency());
    return lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "udp";
    const char* binary = std::getenv("ORVENTO");
    const std::string program = binary && *binary ? binary : ORVENTO_BINARY;
    if (mode == "udp")
        return RunUdp(program, argc > 2 ? std::atof(argv[2]) : 2.0, argc > 3 ? std::atof(argv[3]) : 10.0,
                      argc > 4 ? std::max(1, std::atoi(argv[4])) : 3);
    if (mode == "serial")
        return RunSerial(program, argc > 2 ? std::atof(argv[2]) : 10.0, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    std::fprintf(stderr, "usage: e2e_ingest udp [step seconds] [run seconds] [searches] | serial [run seconds] [runs]\n");
    return 2;
}
