// Start-up against the floor: the time from starting the process to the first painted frame
// of its window, and the resident memory then, for the program (its normal start with the
// starting layout, a settings folder of its own) and for a bare Qt Widgets program that shows
// one empty window (bench/bare_window.cpp), started in turns, on the platform QT_QPA_PLATFORM
// names (offscreen when unset; "xcb" under Xvfb). Each figure is the median of the starts.
// Goals: time at most 1.6 times the bare window's, memory under twice its.
//
// With a project file, the program opens it at start instead, and the figure is the time from
// starting the process until its window answers input: once the first frame is out, a line is
// written to the program's standard input, which its event loop answers (uFirstFrame). Goal:
// under 1 s. The bare window runs alongside as the floor.
//
// Not a Google Benchmark: it drives separate processes. Run by scripts/bench.sh.
//
//   e2e_startup [starts of each] [project file]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchMachine.h"
#include "BenchComparison.h"

extern char** environ;

namespace {
using TClock = std::chrono::steady_clock;

struct TStart {
    bool Ok = false;
    double Milliseconds = 0;         // to the first frame
    double AnsweredMilliseconds = 0; // to the answer after the first frame (with a probe)
    double CpuMilliseconds = 0; // user and system time of the process until then
    long RssKb = 0;
};

long RssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double CpuMilliseconds(pid_t pid);

// Reads the child's stderr into seen until it holds the text or the child goes quiet for 30 s.
bool WaitForText(int fd, std::string& seen, const char* text)
{
    while (seen.find(text) == std::string::npos) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 30000) <= 0)
            return false;
        char chunk[512];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        seen.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

// Starts the binary (with its arguments), waits for the "first frame" line on its stderr; with
// probe, then writes a line to its stdin and waits for "answered"; then ends it.
TStart MeasureStart(const std::string& binary, const std::vector<std::string>& environment,
                    const std::vector<std::string>& arguments = {}, bool probe = false)
{
    TStart result;
    int err[2];
    int in[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        return result;
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(err[0]);
        close(err[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry)
        texts.emplace_back(*entry);
    texts.insert(texts.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = TClock::now();
    const auto since = [&start] {
        return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    };
    const bool spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    close(in[0]);
    std::string seen;
    if (spawned && WaitForText(err[0], seen, "first frame")) {
        result.Milliseconds = since();
        result.RssKb = RssKb(pid);
        result.CpuMilliseconds = CpuMilliseconds(pid);
        result.Ok = true;
        if (probe) {
            seen.clear();
            result.Ok = write(in[1], "?\n", 2) == 2 && WaitForText(err[0], seen, "answered");
            result.AnsweredMilliseconds = since();
        }
    }
    close(in[1]);
    close(err[0]);
    if (spawned) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}

// The time every thread of the process ran on a CPU, from the scheduler's nanosecond counts
// (the clock ticks of /proc/<pid>/stat are too coarse for a start of some 50 ms).
double CpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double nanoseconds = 0;
    if (DIR* folder = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            double running = 0;
            if (schedstat >> running)
                nanoseconds += running;
        }
        closedir(folder);
    }
    return nanoseconds / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The program opening the project, against the bare window: the time until the program's
// window answers input.
int MeasureBigProject(int starts, const std::string& project, const std::vector<std::string>& environment)
{
    std::vector<double> answered, frame, bare, rss;
    MeasureStart(ORVENTO_BINARY, environment, {project}, true);
    for (int i = 0; i < starts; ++i) {
        const TStart program = MeasureStart(ORVENTO_BINARY, environment, {project}, true);
        const TStart floor = MeasureStart(BARE_WINDOW_BINARY, environment);
        if (!program.Ok || !floor.Ok) {
            std::printf("start %d: %s did not answer\n", i + 1, program.Ok ? "the bare window" : "orvento");
            return 1;
        }
        std::printf("start %2d: orvento with the project: first frame %.1f ms, answers %.1f ms, %ld kB; "
                    "bare window %.1f ms\n",
                    i + 1, program.Milliseconds, program.AnsweredMilliseconds, program.RssKb, floor.Milliseconds);
        answered.push_back(program.AnsweredMilliseconds);
        frame.push_back(program.Milliseconds);
        bare.push_back(floor.Milliseconds);
        rss.push_back(static_cast<double>(program.RssKb));
    }
    std::printf("goal big project, start until the window answers input (%s): %.1f ms (goal < 1000 ms: %s); "
                "first frame %.1f ms, bare window %.1f ms, %.0f MB; median of %d starts, load %s\n",
                Platform(), Median(answered), Median(answered) < 1000 ? "met" : "missed", Median(frame),
                Median(bare), Median(rss) / 1024, starts, LoadAverage().c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string project = argc > 2 ? argv[2] : "";
    char folder[] = "/tmp/orvento-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("e2e_startup");
        return 1;
    }
    // A settings folder of its own: the run must neither read nor change the user's.
    const std::vector<std::string> environment{std::string("QT_QPA_PLATFORM=") + Platform(),
                                               "ORVENTO_FIRST_FRAME=1",
                                               std::string("XDG_CONFIG_HOME=") + folder};
    std::printf("platform %s, load %s\n", Platform(), LoadAverage().c_str());
    if (!project.empty())
        return MeasureBigProject(starts, project, environment);
    std::vector<double> ours, bare, oursRss, bareRss, oursCpu, bareCpu;
    // One start of each first, unmeasured, so that both find the libraries in the page cache.
    MeasureStart(ORVENTO_BINARY, environment);
    MeasureStart(BARE_WINDOW_BINARY, environment);
    for (int i = 0; i < starts; ++i) {
        const TStart program = MeasureStart(ORVENTO_BINARY, environment);
        const TStart floor = MeasureStart(BARE_WINDOW_BINARY, environment);
        if (!program.Ok || !floor.Ok) {
            std::printf("start %d: %s gave no first frame\n", i + 1, program.Ok ? "the bare window" : "orvento");
            return 1;
        }
        std::printf("start %2d: orvento %.1f ms (CPU %.1f ms) %ld kB, bare window %.1f ms (CPU %.1f ms) %ld kB\n",
                    i + 1, program.Milliseconds, program.CpuMilliseconds, program.RssKb,
                    floor.Milliseconds, floor.CpuMilliseconds, floor.RssKb);
        oursCpu.push_back(program.CpuMilliseconds);
        bareCpu.push_back(floor.CpuMilliseconds);
        ours.push_back(program.Milliseconds);
        bare.push_back(floor.Milliseconds);
        oursRss.push_back(static_cast<double>(program.RssKb));
        bareRss.push_back(static_cast<double>(floor.RssKb));
    }
    const std::string where = std::string(" (") + Platform() + ", load " + LoadAverage() + ")";
    PrintComparison({"start-up, process start to first painted frame" + where, Median(ours),
                     "bare Qt window", Median(bare), "ms", 1.6, true, starts});
    // The CPU time it took, which a busy machine does not stretch as it stretches the wall time.
    PrintComparison({"start-up, CPU time to the first painted frame" + where, Median(oursCpu),
                     "bare Qt window", Median(bareCpu), "ms", 1.6, true, starts});
    PrintComparison({"start-up, resident memory at the first frame" + where, Median(oursRss) / 1024,
                     "bare Qt window", Median(bareRss) / 1024, "MB", 2.0, true, starts});
    return 0;
}
