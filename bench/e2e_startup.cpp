// Start-up against the floor: the time from starting the process to the first painted frame
// of its window, and the resident memory then, for the program (its normal start with the
// starting layout, a settings folder of its own) and for a bare Qt Widgets program that shows
// one empty window (bench/bare_window.cpp), started in turns, both on the offscreen platform.
// Not a Google Benchmark: it drives separate processes. Run by scripts/bench.sh.
//
//   e2e_startup [starts of each]
#include <algorithm>
#include <chrono>
#include <csignal>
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

#include "BenchComparison.h"

extern char** environ;

namespace {
using TClock = std::chrono::steady_clock;

struct TStart {
    bool Ok = false;
    double Milliseconds = 0;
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

// Starts the binary, waits for the "first frame" line on its stderr, then ends it.
TStart MeasureStart(const std::string& binary, const std::vector<std::string>& environment)
{
    TStart result;
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry)
        texts.emplace_back(*entry);
    texts.insert(texts.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    pid_t pid = -1;
    const auto start = TClock::now();
    const bool spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    std::string seen;
    while (spawned && seen.find("first frame") == std::string::npos) {
        pollfd entry{err[0], POLLIN, 0};
        if (poll(&entry, 1, 30000) <= 0)
            break;
        char chunk[512];
        const ssize_t n = read(err[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        seen.append(chunk, static_cast<size_t>(n));
    }
    if (seen.find("first frame") != std::string::npos) {
        result.Milliseconds = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        result.RssKb = RssKb(pid);
        result.CpuMilliseconds = CpuMilliseconds(pid);
        result.Ok = true;
    }
    close(err[0]);
    if (spawned) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}

double CpuMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    unsigned long user = 0, system = 0;
    if (close == std::string::npos ||
        std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                    &user, &system) != 2)
        return 0;
    return 1000.0 * static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char folder[] = "/tmp/orvento-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("e2e_startup");
        return 1;
    }
    // A settings folder of its own: the run must neither read nor change the user's.
    const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "ORVENTO_FIRST_FRAME=1",
                                               std::string("XDG_CONFIG_HOME=") + folder};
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
        std::printf("start %2d: orvento %.1f ms (CPU %.0f ms) %ld kB, bare window %.1f ms (CPU %.0f ms) %ld kB\n",
                    i + 1, program.Milliseconds, program.CpuMilliseconds, program.RssKb,
                    floor.Milliseconds, floor.CpuMilliseconds, floor.RssKb);
        oursCpu.push_back(program.CpuMilliseconds);
        bareCpu.push_back(floor.CpuMilliseconds);
        ours.push_back(program.Milliseconds);
        bare.push_back(floor.Milliseconds);
        oursRss.push_back(static_cast<double>(program.RssKb));
        bareRss.push_back(static_cast<double>(floor.RssKb));
    }
    PrintComparison({"start-up, process start to first painted frame", Median(ours),
                     "bare Qt window", Median(bare), "ms", 1.1, true, starts});
    // The CPU time it took, which a busy machine does not stretch as it stretches the wall time.
    PrintComparison({"start-up, CPU time to the first painted frame", Median(oursCpu),
                     "bare Qt window", Median(bareCpu), "ms", 1.1, true, starts});
    PrintComparison({"start-up, resident memory at the first frame", Median(oursRss) / 1024,
                     "bare Qt window", Median(bareRss) / 1024, "MB", 2.0, true, starts});
    return 0;
}
