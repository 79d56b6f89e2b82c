#pragma once
// Test parts for the simulator: a clock the test moves, a sink and a transport that record
// what was sent and when, and the simulator program itself run as a separate process.
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ProgramRun.h"
#include "sim/uSimSchedule.h"
#include "sim/uSimTransport.h"

namespace SimTest {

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

} // namespace SimTest
