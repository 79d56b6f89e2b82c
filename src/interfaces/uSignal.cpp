/*
 * Bounded waits that a stop request can end, built on poll and eventfd. The request travels by two
 * ways: an atomic flag that the waits test, and a descriptor that wakes a poll already asleep.
 * Each wait fixes a steady-clock deadline at its start and works out the rest anew for every
 * round, so neither interruptions nor slices lengthen it.
 */
#include "interfaces/uSignal.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {
using TClock = std::chrono::steady_clock;
} // namespace

int PollWithin(pollfd* entries, unsigned long count, int ms)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        int left = ms;
        if (ms >= 0) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
        const int result = poll(entries, static_cast<nfds_t>(count), left);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

TSignal::TSignal() : Handle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TSignal::~TSignal()
{
    if (Handle >= 0)
        close(Handle);
}

void TSignal::Give()
{
    if (Handle < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never reached) already holds a signal.
    const ssize_t written = write(Handle, &one, sizeof one);
    (void)written;
}

void TSignal::Take()
{
    if (Handle < 0)
        return;
    // The read sets the counter back to zero, so several Gives before one Take count as one
    // signal. With nothing given it returns at once, as the descriptor is non-blocking.
    uint64_t count = 0;
    const ssize_t got = read(Handle, &count, sizeof count);
    (void)got;
}

void TStopSignal::Request()
{
    // The flag goes first: a thread woken by the descriptor tests the flag next and must find it
    // set.
    Flag = true;
    Readable.Give();
}

bool TStopSignal::WaitFor(int ms) const
{
    // poll skips an entry with descriptor -1, so only the stop or the time ends this wait.
    WaitForReadable(-1, ms);
    return Requested();
}

bool TStopSignal::WaitForReadable(int fd, int ms) const
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    // Without the stop descriptor the flag is looked at in slices.
    const bool sliced = Fd() < 0;
    for (;;) {
        if (Requested())
            return false;
        int left = ms;
        if (ms >= 0) {
            // Rounded up: a rest of 0.4 ms sleeps 1 ms, where 0 would make the loop spin until the
            // deadline.
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
        if (sliced && (left < 0 || left > SliceMs))
            left = SliceMs;
        pollfd waits[2] = {{fd, POLLIN, 0}, {Fd(), POLLIN, 0}};
        const int result = PollWithin(waits, 2, left);
        // Data wins when both entries are ready; the stop then shows at the next call.
        if (result > 0 && (waits[0].revents & POLLIN))
            return true;
        if (result < 0)
            return false;
        if (ms >= 0 && TClock::now() >= deadline)
            return false;
    }
}
