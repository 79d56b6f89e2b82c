/*
 * Uses one ppoll call both as the simulator's sleep and as its I/O loop, over the stop pipe and
 * the transport's descriptors. WaitUntil turns a run time into a duration for Wait, which hands
 * ready descriptors to Transport and each received command to Print. An event ends a wait early,
 * so a caller must read Now again instead of assuming its time has come. StopFlag and StopPipe
 * belong to the process, because a signal handler gets no object to work on.
 */
#include "sim/uSimEvents.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> StopFlag{false};
int StopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    // The flag is set before the byte is written, so whoever the byte wakes already sees the stop.
    StopFlag.store(true);
    const char wake = 1;
    // The byte stays in the pipe, so a signal landing between a StopRequested test and ppoll still
    // ends that wait at once.
    const ssize_t ignored = write(StopPipe[1], &wake, 1);
    (void)ignored;
}

// A waiting time that never lets the wait miss a pseudo-terminal being opened by more than
// this: that is only seen by looking again (a TCP client's connect wakes the wait itself).
constexpr double ListenerCheck = 0.05;

} // namespace

bool TSimEvents::InstallStopHandlers(std::string& error)
{
    // The pipe must exist before the handlers that write to it. Being non-blocking, it holds up
    // neither the handler when full nor the draining read in Wait when empty.
    if (pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot set up the signal handling: ") + std::strerror(errno);
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a closed connection then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

TSimEvents::TSimEvents(TSimTransport& transport, bool echo, std::FILE* out)
    : Transport(transport)
    , Echo(echo)
    , Out(out)
    , Start(std::chrono::steady_clock::now())
{
    // Waits end within a microsecond of their time instead of the default 50: the flood paces
    // by them.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
}

double TSimEvents::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

bool TSimEvents::StopRequested()
{
    return StopFlag.load();
}

void TSimEvents::WaitUntil(double t)
{
    Wait(std::max(0.0, t - Now()));
}

void TSimEvents::Wait(double seconds)
{
    const int readFd = Transport.ReadFd();
    const int writeFd = Transport.WriteFd();
    const int acceptFd = Transport.AcceptFd();
    if (readFd < 0 && !Transport.Listening())
        seconds = std::min(seconds, ListenerCheck);
    std::vector<pollfd> watched;
    if (StopPipe[0] >= 0)
        watched.push_back({StopPipe[0], POLLIN, 0});
    if (readFd >= 0)
        watched.push_back({readFd, POLLIN, 0});
    // A descriptor used both ways gets one entry: back() is the readFd entry pushed just above.
    if (writeFd >= 0 && writeFd == readFd)
        watched.back().events |= POLLOUT;
    else if (writeFd >= 0)
        watched.push_back({writeFd, POLLOUT, 0});
    // Last, so that a new listener is taken only after the old one's events are handled.
    if (acceptFd >= 0)
        watched.push_back({acceptFd, POLLIN, 0});
    timespec timeout{};
    // An infinite time has no time_t value, so it becomes one hour. 1.25 s splits into tv_sec 1
    // and tv_nsec 250000000.
    if (std::isfinite(seconds)) {
        timeout.tv_sec = static_cast<time_t>(seconds);
        timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    } else {
        timeout.tv_sec = 3600;
    }
    if (ppoll(watched.data(), watched.size(), &timeout, nullptr) <= 0)
        return;
    for (const pollfd& entry : watched) {
        if (entry.revents == 0)
            continue;
        if (entry.fd == StopPipe[0]) {
            char drained[16];
            // Bytes left behind would end every later wait at once; the stop itself stays recorded
            // in StopFlag.
            while (read(StopPipe[0], drained, sizeof drained) > 0) {
            }
            continue;
        }
        // ppoll reports POLLHUP and POLLERR unasked, so they go to Receive as well; ignored, they
        // could make each wait return immediately.
        if (entry.fd == readFd && (entry.revents & (POLLIN | POLLHUP | POLLERR))) {
            std::vector<std::string> commands;
            Transport.Receive(commands);
            for (const std::string& command : commands)
                Print(command);
        }
        if (entry.fd == writeFd && (entry.revents & POLLOUT))
            Transport.Flush();
        if (entry.fd == acceptFd && (entry.revents & POLLIN))
            Transport.Accept();
    }
}

void TSimEvents::Print(const std::string& command)
{
    ++ReceivedCount;
    std::fprintf(Out, "%s %s\n", TimeOfDayMillis().c_str(), command.c_str());
    // Shows each line at once even when Out is a pipe or a file, which stdio buffers in blocks.
    std::fflush(Out);
    if (Echo)
        Transport.Send(EchoCommand(command));
}

std::string TimeOfDayMillis()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}
