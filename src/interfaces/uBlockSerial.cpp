/*
 * Runs a serial port on a non-blocking descriptor. Connect opens and locks the device, Config sets
 * the line, and from then on there are two ways to use it: RecvByte, SendByte and SendString wait
 * with poll up to a time limit, while Recv and Send return at once for a caller that does its own
 * waiting. Both receive paths share Buffer, which RecvByte fills in blocks. Results are reported
 * through LastError.
 */
#include "interfaces/uBlockSerial.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/uErrorText.h"

namespace {

// "74880 Baud 8E1", as the settings are usually written.
std::string DescribeSettings(const TLineSettings& settings)
{
    return std::to_string(settings.Baud) + " Baud " + std::to_string(settings.DataBits) +
           settings.Parity + (settings.StopCode == 2 ? "2" : "1");
}

bool IsPortGone(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV;
}

using TClock = std::chrono::steady_clock;

int RemainingMs(TClock::time_point deadline)
{
    // Never negative, because poll takes a negative time-out as waiting forever.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd reports one of events (or a hang-up/error), retrying after signals.
// Returns poll's result: 1 ready, 0 timed out, -1 failed (errno set).
int PollFor(int fd, short events, int timeoutMs, short& revents)
{
    // The deadline is fixed once, so repeated signals cannot stretch the wait.
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entry{fd, events, 0};
    for (;;) {
        int result = poll(&entry, 1, RemainingMs(deadline));
        if (result >= 0 || errno != EINTR) {
            revents = entry.revents;
            return result;
        }
    }
}

} // namespace

TBlockSerial::~TBlockSerial()
{
    if (Fd >= 0)
        close(Fd);
}

void TBlockSerial::SetErrno(int err)
{
    // The errno values of a vanished device are folded into one code, so callers need to test for
    // ErrPortLost alone.
    LastError = IsPortGone(err) ? ErrPortLost : err;
}

void TBlockSerial::Connect(const std::string& name)
{
    CloseSocket();
    ConfigFailure.clear();
    // Bytes held from the previous port must not be handed out as data of the new one.
    BufferPos = BufferLen = 0;
    const std::string path = name.find('/') == std::string::npos ? "/dev/" + name : name;
    // O_NONBLOCK keeps open from waiting for a carrier and lets reads and writes return EAGAIN;
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_CLOEXEC keeps started
    // programs from inheriting the descriptor.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        LastError = errno;
        return;
    }
    // Another program (or another interface of ours) holding the port makes it busy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int err = errno;
        close(fd);
        LastError = (err == EWOULDBLOCK) ? EBUSY : err;
        return;
    }
    // Set only once the lock is held, so after a failed Connect the object counts as closed.
    Fd = fd;
    LastError = 0;
}

std::function<int(int, const TLineSettings&, int&)> TBlockSerial::ApplyLine = &ApplyLineSettings;

void TBlockSerial::FailConfig(int err, const std::string& why)
{
    SetErrno(err);
    ConfigFailure = why;
}

void TBlockSerial::Config(int baud, int bits, char parity, int stopCode, bool softFlow, bool hardFlow)
{
    ConfigFailure.clear();
    if (Fd < 0) {
        LastError = EBADF;
        return;
    }
    const TLineSettings settings{baud, bits, parity, stopCode, softFlow, hardFlow};
    int actual = 0;
    if (int err = ApplyLine(Fd, settings, actual)) {
        FailConfig(err, DescribeSettings(settings) + ": " + SystemErrorText(err));
        return;
    }
    // For 115200 Baud the limit is 3456: 111744 is still accepted, 111743 is refused. The products
    // are formed in long long because a high rate times 100 could overflow an int.
    const long long off = std::llabs(static_cast<long long>(actual) - baud);
    if (off * 100 > static_cast<long long>(baud) * RateTolerancePercent) {
        FailConfig(EINVAL, "Baudrate " + std::to_string(baud) + " vom Treiber nicht angenommen (eingestellt: " +
                               std::to_string(actual) + ")");
        return;
    }
    LastError = 0;
}

std::string TBlockSerial::LastErrorDesc() const
{
    // Read once, since LastError is atomic and may change between the tests.
    const int code = LastError;
    if (code == 0)
        return "OK";
    if (!ConfigFailure.empty())
        return ConfigFailure;
    if (code == ErrTimeout)
        return "Zeitüberschreitung";
    return SystemErrorText(code);
}

uint8_t TBlockSerial::RecvByte(int timeoutMs)
{
    // The port is tested before the buffer, so after CloseSocket held bytes are reached through
    // TakeHeld or Recv, not here. The returned 0 is also a valid byte; LastError tells the two
    // apart.
    if (Fd < 0) {
        LastError = EBADF;
        return 0;
    }
    if (BufferPos < BufferLen) {
        LastError = 0;
        return Buffer[BufferPos++];
    }
    short revents = 0;
    int ready = PollFor(Fd, POLLIN, timeoutMs, revents);
    if (ready == 0) {
        LastError = ErrTimeout;
        return 0;
    }
    if (ready < 0) {
        SetErrno(errno);
        return 0;
    }
    if (revents & POLLNVAL) {
        LastError = EBADF;
        return 0;
    }
    // Readable, hung up or failed: the read tells which. Data still queued after a hang-up
    // is delivered first.
    ssize_t count = read(Fd, Buffer, sizeof Buffer);
    if (count > 0) {
        BufferLen = static_cast<size_t>(count);
        // Byte 0 is returned right away, so the next call starts at 1. After a read of 5 bytes,
        // four more calls need no system call.
        BufferPos = 1;
        LastError = 0;
        return Buffer[0];
    }
    if (count == 0) {
        // Readable but nothing to read: the other side is gone.
        LastError = ErrPortLost;
        return 0;
    }
    if (errno == EAGAIN || errno == EINTR) {
        // poll reported something, yet no byte came: with a hang-up or error the port is lost,
        // otherwise it counts as a time-out, even if timeoutMs has not passed.
        LastError = (revents & (POLLHUP | POLLERR)) ? ErrPortLost : ErrTimeout;
        return 0;
    }
    SetErrno(errno);
    return 0;
}

long TBlockSerial::Recv(char* buffer, size_t size, bool hungUp)
{
    // Held bytes go first to keep the order of arrival, and they are delivered even when the port
    // is closed. They are not topped up from the device, so a short count does not mean that
    // nothing more is waiting.
    if (BufferPos < BufferLen) {
        const size_t count = std::min(size, BufferLen - BufferPos);
        std::memcpy(buffer, Buffer + BufferPos, count);
        BufferPos += count;
        LastError = 0;
        return static_cast<long>(count);
    }
    if (Fd < 0) {
        LastError = EBADF;
        return -1;
    }
    // size must be above 0 here: a read of 0 bytes returns 0, which is taken for a lost port.
    const ssize_t count = read(Fd, buffer, size);
    if (count > 0) {
        LastError = 0;
        return static_cast<long>(count);
    }
    if (count == 0) {
        // Readable but nothing to read: the other side is gone.
        LastError = ErrPortLost;
        return 0;
    }
    if (errno == EAGAIN || errno == EINTR) {
        LastError = hungUp ? ErrPortLost : ErrTimeout;
        return 0;
    }
    SetErrno(errno);
    // A lost port returns 0 like an empty one, so callers must look at LastError to notice it.
    return LastError == ErrPortLost ? 0 : -1;
}

long TBlockSerial::Send(const char* data, size_t size)
{
    if (Fd < 0) {
        LastError = EBADF;
        return -1;
    }
    const ssize_t written = write(Fd, data, size);
    if (written >= 0) {
        LastError = 0;
        return static_cast<long>(written);
    }
    // A full output queue is no failure: unlike Recv, which sets ErrTimeout, this leaves LastError
    // at 0, and the caller offers the same bytes again later.
    if (errno == EAGAIN || errno == EINTR) {
        LastError = 0;
        return 0;
    }
    SetErrno(errno);
    return -1;
}

bool TBlockSerial::WriteAll(const uint8_t* data, size_t size)
{
    if (Fd < 0) {
        LastError = EBADF;
        return false;
    }
    // Each round writes what the device takes and waits for room when it takes none. The time
    // limit starts anew with each wait, so a long text may take longer than SendTimeoutMs in all.
    // After a failure part of the data may already be sent; the count is not reported.
    while (size > 0) {
        ssize_t written = write(Fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN) {
            SetErrno(errno);
            return false;
        }
        short revents = 0;
        int ready = PollFor(Fd, POLLOUT, SendTimeoutMs, revents);
        if (ready == 0) {
            // ETIMEDOUT rather than ErrTimeout, which stands for a receive without data.
            LastError = ETIMEDOUT;
            return false;
        }
        if (ready < 0) {
            SetErrno(errno);
            return false;
        }
        // If the device also reports room, the next write decides whether the port is gone.
        if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLOUT)) {
            LastError = ErrPortLost;
            return false;
        }
    }
    LastError = 0;
    return true;
}

void TBlockSerial::SendByte(uint8_t value)
{
    // The result is dropped; callers read LastError.
    WriteAll(&value, 1);
}

void TBlockSerial::SendString(std::string_view text)
{
    WriteAll(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void TBlockSerial::CloseSocket()
{
    if (Fd >= 0)
        close(Fd);
    // Marks the port as closed, so that the destructor or a second call does not close a
    // descriptor number that may by then belong to another file. The buffer is left alone for
    // TakeHeld.
    Fd = -1;
    LastError = 0;
}

bool TBlockSerial::TakeHeld(uint8_t& byte)
{
    // Neither Fd nor LastError is touched, so draining the buffer after a failure keeps its error
    // code.
    if (BufferPos >= BufferLen)
        return false;
    byte = Buffer[BufferPos++];
    return true;
}
