#pragma once
// Runs the real program binary on the offscreen platform with a project written by the test,
// feeds it over loopback UDP, and reads back what its file recorder wrote.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace e2e {

using TClock = std::chrono::steady_clock;

// Polls the condition until it holds or the time is up; the result tells which.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = TClock::now() + timeout;
    while (!condition()) {
        if (TClock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool IsDashedLine(const std::string& line)
{
    static const std::regex dashed(R"(--- .+ .+ ---)");
    return std::regex_match(line, dashed);
}

// The recording has begun once its file holds the dashed start line; the interfaces are open
// by then.
inline bool RecordingStarted(const std::string& path)
{
    for (const std::string& line : ReadLines(path))
        if (IsDashedLine(line))
            return true;
    return false;
}

// The lines after the last dashed line.
inline std::vector<std::string> ValueLines(const std::string& path)
{
    std::vector<std::string> lines = ReadLines(path);
    std::vector<std::string> values;
    for (const std::string& line : lines) {
        if (IsDashedLine(line))
            values.clear();
        else
            values.push_back(line);
    }
    return values;
}

// A file recorder section: numbered lines of the formula's values to recordPath.
inline std::string RecorderSection(const std::string& source, const std::string& recordPath)
{
    return "IXFILEREC\ndenom \"Rekorder\"\nsource \"" + source +
           "\"\nshowDenom true\nshowSource true\nposition x=10 y=10\nsize x=100 y=40\nfile \"" +
           recordPath + "\"\nordinal true\ntimestamp false\ncsvfile false\n";
}

// A project file: the given sections, then one file recorder on "#5*2" writing to recordPath.
inline void WriteProject(const std::string& projectPath, const std::string& sections,
                         const std::string& recordPath)
{
    std::ofstream out(projectPath, std::ios::binary);
    out << sections << RecorderSection("#5*2", recordPath);
}

inline sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Bytes waiting in the receive queue of the UDP socket bound to 127.0.0.1:port, from the
// kernel's socket table; -1 while no such socket exists.
inline long UdpReceiveQueue(int port)
{
    std::FILE* table = std::fopen("/proc/net/udp", "r");
    if (!table)
        return -1;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    char line[512];
    long queue = -1;
    while (std::fgets(line, sizeof line, table)) {
        char local[64];
        unsigned long tx = 0;
        unsigned long rx = 0;
        if (std::sscanf(line, " %*d: %63s %*s %*x %lx:%lx", local, &tx, &rx) == 3 &&
            std::string(local) == wanted)
            queue = static_cast<long>(rx);
    }
    std::fclose(table);
    return queue;
}

inline std::string UdpProject(int port)
{
    return "IXUDPRECV\nip \"127.0.0.1\"\nport \"" + std::to_string(port) + "\"\n";
}

// Sends the text as one datagram to 127.0.0.1:port; true when it went out whole.
inline bool SendUdp(int port, const std::string& text)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(port);
    const bool sent = sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                             sizeof target) == static_cast<ssize_t>(text.size());
    close(fd);
    return sent;
}

// The program, started as "orvento PROJECT --connect"; killed if a test leaves it running.
class TProgram {
public:
    ~TProgram()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    // extraEnvironment: further variables, e.g. the locale the program starts in.
    bool Start(const std::string& projectPath,
               const std::vector<std::pair<QString, QString>>& extraEnvironment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [name, value] : extraEnvironment)
            env.insert(name, value);
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(CaptureErrors ? QProcess::ForwardedOutputChannel
                                                    : QProcess::ForwardedChannels);
        Process.setReadChannel(QProcess::StandardError);
        Process.start(QStringLiteral(ORVENTO_BINARY),
                      {QString::fromStdString(projectPath), QStringLiteral("--connect")});
        return Process.waitForStarted(10000);
    }

    // Also notices an end that no event loop has reported yet.
    bool Running()
    {
        if (Process.state() == QProcess::Running)
            Process.waitForFinished(0);
        return Process.state() == QProcess::Running;
    }
    pid_t Pid() const { return static_cast<pid_t>(Process.processId()); }
    void Signal(int signal) { ::kill(Pid(), signal); }
    bool WaitForExit() { return Process.waitForFinished(60000); }
    bool ExitedNormally() const { return Process.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return Process.exitCode(); }

    // Set before Start: standard error is kept for WaitForError instead of passed through.
    bool CaptureErrors = false;

    // Waits until the program has written the text to standard error (CaptureErrors).
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout)
    {
        return WaitUntil(
            [&] {
                Process.waitForReadyRead(1);
                Errors += Process.readAllStandardError().toStdString();
                return Errors.find(text) != std::string::npos;
            },
            timeout);
    }

    // Waits until the program is gone, at most the given time.
    bool WaitForExitWithin(std::chrono::milliseconds timeout)
    {
        return Process.waitForFinished(static_cast<int>(timeout.count()));
    }

    // Waits until the recording to path has begun, as long as the program runs.
    bool WaitForRecording(const std::string& path)
    {
        return WaitUntil([&] { return !Running() || RecordingStarted(path); },
                         std::chrono::seconds(30)) &&
               Running();
    }

private:
    QProcess Process;
    std::string Errors;
};

} // namespace e2e
