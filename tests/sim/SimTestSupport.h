#pragma once
// Test parts for the simulator: a clock the test moves, a sink and a transport that record
// what was sent and when, the simulator program itself run as a separate process, and a TCP
// client on 127.0.0.1 playing Orvento's TCP client interface.
#include <QProcess>
#include <QStringList>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "e2e/ProgramRun.h"
#include "sim/uSimSchedule.h"
#include "sim/uSimTransport.h"

namespace SimTest {

// The simulator's command line words.
inline QStringList Words(std::initializer_list<std::string> words)
{
    QStringList list;
    for (const std::string& word : words)
        list << QString::fromStdString(word);
    return list;
}

// Time moves only when the run waits: WaitUntil jumps straight to the time asked for.
class TFakeClock : public TSimClock {
public:
    double Now() override { return Time; }
    void WaitUntil(double t) override
    {
        ++Waits;
        if (t > Time)
            Time = t;
        if (StopAt >= 0 && Time >= StopAt)
            Stop = true;
    }
    bool StopRequested() override { return Stop; }

    double Time = 0;
    double StopAt = -1; // a stop is asked for once the clock reaches this time
    bool Stop = false;
    int Waits = 0;
};

// Every command with the clock's time when it was sent.
class TRecordingSink : public TCommandSink {
public:
    explicit TRecordingSink(TSimClock& clock)
        : Clock(clock)
    {
    }
    void Send(std::string_view command) override { Sent.emplace_back(Clock.Now(), command); }

    TSimClock& Clock;
    std::vector<std::pair<double, std::string>> Sent;
};

// A transport that takes at most Room commands per call (0: none until Room is raised) and
// records each with the clock's time.
class TRecordingTransport : public TSimTransport {
public:
    explicit TRecordingTransport(TSimClock& clock)
        : Clock(clock)
    {
    }
    bool Listening() override { return true; }
    void Send(std::string_view command) override
    {
        ++CallCount;
        Sent.emplace_back(Clock.Now(), command);
    }
    size_t SendBatch(const TCommandBatch& batch, size_t first) override
    {
        ++CallCount;
        size_t taken = 0;
        for (size_t i = first; i < batch.Count && taken < Room; ++i, ++taken)
            Sent.emplace_back(Clock.Now(), batch.Command(i));
        BatchSizes.push_back(taken);
        return taken;
    }
    int ReadFd() override { return -1; }
    int WriteFd() override { return -1; }
    void Receive(std::vector<std::string>&) override {}
    std::string Describe() const override { return "test"; }

    TSimClock& Clock;
    size_t Room = TCommandBatch::Limit;
    std::vector<std::pair<double, std::string>> Sent;
    std::vector<size_t> BatchSizes;
};

// The simulator program, started with the given arguments; killed if a test leaves it
// running. Standard output is collected line by line.
class TSimProcess {
public:
    ~TSimProcess()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    bool Start(const QStringList& arguments)
    {
        Process.start(QStringLiteral(ORVENTO_SIM_BINARY), arguments);
        return Process.waitForStarted(10000);
    }

    // The complete lines of standard output so far.
    const std::vector<std::string>& Lines()
    {
        Process.waitForReadyRead(0);
        Pending += Process.readAllStandardOutput().toStdString();
        for (size_t end; (end = Pending.find('\n')) != std::string::npos;) {
            OutputLines.push_back(Pending.substr(0, end));
            Pending.erase(0, end + 1);
        }
        return OutputLines;
    }

    // Waits until a line of standard output satisfies the condition; the line, or empty.
    std::string WaitForLine(const std::function<bool(const std::string&)>& condition,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::string found;
        e2e::WaitUntil(
            [&] {
                Process.waitForReadyRead(10);
                for (const std::string& line : Lines())
                    if (condition(line)) {
                        found = line;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }

    bool WaitForExit(int timeoutMs = 30000) { return Process.waitForFinished(timeoutMs); }
    bool ExitedNormally() const { return Process.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return Process.exitCode(); }
    // Standard error so far.
    std::string ErrorText()
    {
        Process.waitForReadyRead(0);
        Errors += Process.readAllStandardError().toStdString();
        return Errors;
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(Process.processId()), signal); }

    QProcess Process;

private:
    std::string Pending;
    std::vector<std::string> OutputLines;
    std::string Errors;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
inline int FreeTcpPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        ADD_FAILURE() << "no free TCP port on 127.0.0.1: " << errno;
    close(fd);
    return ntohs(local.sin_port);
}

// A connection to a server on 127.0.0.1: what arrives is collected in Got. receiveBuffer
// above 0 keeps the system's buffer for arriving bytes that small, as a slow device's is.
class TLoopbackTcpClient {
public:
    explicit TLoopbackTcpClient(int port, int receiveBuffer = 0)
    {
        Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(static_cast<uint16_t>(port));
        Connected = connect(Fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~TLoopbackTcpClient() { Close(); }
    TLoopbackTcpClient(const TLoopbackTcpClient&) = delete;
    TLoopbackTcpClient& operator=(const TLoopbackTcpClient&) = delete;

    // Reads until Got holds text (from position from on) or the server closed the connection
    // or the time is up; true when the text came.
    bool ReadUntil(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                   size_t from = 0)
    {
        e2e::WaitUntil([&] { return !ReadSome() || Got.find(text, from) != std::string::npos; },
                       timeout);
        return Got.find(text, from) != std::string::npos;
    }

    // Reads until the server closes the connection; true when it did in time.
    bool ReadUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return e2e::WaitUntil([&] { return !ReadSome(); }, timeout);
    }

    // Writes all of bytes; false when the connection refused them.
    bool Write(std::string_view bytes)
    {
        return send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // A reset instead of an orderly close, as a client that crashed.
    void Reset()
    {
        const linger hard{1, 0};
        setsockopt(Fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }
    void Close()
    {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }

    bool Connected = false;
    bool Ended = false; // the server closed the connection
    std::string Got;

private:
    // Takes what has arrived within a few milliseconds; false once the connection has ended.
    bool ReadSome()
    {
        pollfd entry{Fd, POLLIN, 0};
        if (Fd < 0 || Ended)
            return false;
        if (poll(&entry, 1, 5) != 1)
            return true;
        char buffer[65536];
        const ssize_t n = recv(Fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            Got.append(buffer, static_cast<size_t>(n));
        Ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        return !Ended;
    }

    int Fd = -1;
};

} // namespace SimTest
