#include "interfaces/uBlockSerial.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct TBaudRate {
    int Baud;
    speed_t Speed;
};

constexpr TBaudRate BaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool FindSpeed(int baud, speed_t& speed)
{
    for (const TBaudRate& rate : BaudRates) {
        if (rate.Baud == baud) {
            speed = rate.Speed;
            return true;
        }
    }
    return false;
}

bool IsPortGone(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV;
}

using TClock = std::chrono::steady_clock;

int RemainingMs(TClock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd reports one of events (or a hang-up/error), retrying after signals.
// Returns poll's result: 1 ready, 0 timed out, -1 failed (errno set).
int PollFor(int fd, short events, int timeoutMs, short& revents)
{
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
    LastError = IsPortGone(err) ? ErrPortLost : err;
}

void TBlockSerial::Connect(const std::string& name)
{
    CloseSocket();
    BufferPos = BufferLen = 0;
    const std::string path = name.find('/') == std::string::npos ? "/dev/" + name : name;
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        LastError = errno;
        return;
    }
    // Another program (or another interface of ours) holding the port makes it busy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        LastError = (err == EWOULDBLOCK) ? EBUSY : err;
        return;
    }
    Fd = fd;
    LastError = 0;
}

int TBlockSerial::MakeSettings(termios& tio, int baud, int bits, char parity, int stopCode,
                               bool softFlow, bool hardFlow)
{
    speed_t speed;
    if (!FindSpeed(baud, speed) || bits < 5 || bits > 8)
        return EINVAL;
    tcflag_t parityFlags = 0;
    switch (parity) {
    case 'N': break;
    case 'E': parityFlags = PARENB; break;
    case 'O': parityFlags = PARENB | PARODD; break;
    case 'M': parityFlags = PARENB | CMSPAR | PARODD; break;
    case 'S': parityFlags = PARENB | CMSPAR; break;
    default: return EINVAL;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | Sizes[bits - 5] | parityFlags;
    if (stopCode == 2)
        tio.c_cflag |= CSTOPB;
    if (hardFlow)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (softFlow)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return 0;
}

void TBlockSerial::Config(int baud, int bits, char parity, int stopCode, bool softFlow, bool hardFlow)
{
    if (Fd < 0) {
        LastError = EBADF;
        return;
    }
    termios tio{};
    if (tcgetattr(Fd, &tio) != 0) {
        SetErrno(errno);
        return;
    }
    if (int invalid = MakeSettings(tio, baud, bits, parity, stopCode, softFlow, hardFlow)) {
        LastError = invalid;
        return;
    }
    if (tcsetattr(Fd, TCSANOW, &tio) != 0) {
        SetErrno(errno);
        return;
    }
    LastError = 0;
}

uint8_t TBlockSerial::RecvByte(int timeoutMs)
{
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
        LastError = (revents & (POLLHUP | POLLERR)) ? ErrPortLost : ErrTimeout;
        return 0;
    }
    SetErrno(errno);
    return 0;
}

bool TBlockSerial::WriteAll(const uint8_t* data, size_t size)
{
    if (Fd < 0) {
        LastError = EBADF;
        return false;
    }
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
            LastError = ETIMEDOUT;
            return false;
        }
        if (ready < 0) {
            SetErrno(errno);
            return false;
        }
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
    Fd = -1;
    LastError = 0;
}

bool TBlockSerial::TakeHeld(uint8_t& byte)
{
    if (BufferPos >= BufferLen)
        return false;
    byte = Buffer[BufferPos++];
    return true;
}
