#pragma once
// Runs the real program binary on the offscreen platform with a project written by the test,
// and reads back what its file recorder wrote.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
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
