#include "interfaces/uTcpBlockSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/uErrorText.h"
#include "interfaces/uHostResolver.h"

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetIntOption(int fd, int level, int name, int value)
{
    // A system that lacks an option still connects; the option only makes a loss show sooner.
    setsockopt(fd, level, name, &value, sizeof value);
}

} // namespace

TTcpBlockSocket::TTcpBlockSocket()
{
    WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TTcpBlockSocket::~TTcpBlockSocket()
{
    if (Fd >= 0)
        close(Fd);
    if (WakeFd >= 0)
        close(WakeFd);
}

void TTcpBlockSocket::Connect(const std::string& host, const std::string& port, int timeoutMs)
{
    const long long deadline = NowMs() + timeoutMs;
    std::vector<TSocketAddress> addresses;
    if (!Locate(host, port, timeoutMs, addresses))
        return;
    for (const TSocketAddress& address : addresses) {
        if (ConnectTo(address, deadline)) {
            SetError(0);
            return;
        }
        // A refusing address passes the turn to the next one; time and stop end the attempt.
        if (LastError == ErrTimeout || LastError == ErrStopped)
            return;
    }
}

bool TTcpBlockSocket::Locate(const std::string& host, const std::string& port, int waitMs,
                             std::vector<TSocketAddress>& addresses)
{
    const int number = PortNumber(port);
    if (number < 1) {
        AddressError = PortRangeError;
        SetError(ErrBadAddress);
        return false;
    }
    const int nameWaitMs = std::min(waitMs, THostResolver::WaitMs);
    TResolved found = THostResolver::ResolveWithin(host, number, SOCK_STREAM, false, nameWaitMs, StopRequested);
    if (Stopped()) {
        SetError(ErrStopped);
        return false;
    }
    if (!found.Error.empty()) {
        AddressError = found.Error;
        SetError(ErrBadAddress);
        return false;
    }
    addresses = std::move(found.Addresses);
    return true;
}

bool TTcpBlockSocket::ConnectTo(const TSocketAddress& address, long long deadlineMs)
{
    if (Fd >= 0)
        close(Fd);
    Fd = socket(address.Address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Fd < 0) {
        SetError(errno);
        return false;
    }
    SetConnectionOptions();
    if (connect(Fd, reinterpret_cast<const sockaddr*>(&address.Address), address.Length) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR) {
        SetError(errno);
        return false;
    }
    for (;;) {
        if (Stopped()) {
            SetError(ErrStopped);
            return false;
        }
        const long long left = deadlineMs - NowMs();
        if (left <= 0) {
            SetError(ErrTimeout);
            return false;
        }
        pollfd waits[2] = {{Fd, POLLOUT, 0}, {WakeFd, POLLIN, 0}};
        const int count = poll(waits, 2, static_cast<int>(left));
        if (count < 0 && errno != EINTR) {
            SetError(errno);
            return false;
        }
        if (waits[1].revents & POLLIN)
            TakeWake(); // Stop is looked at above; nothing is queued before the connect ends
        if (waits[0].revents) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(Fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error == 0)
                return true;
            SetError(error);
            return false;
        }
    }
}

void TTcpBlockSocket::SetConnectionOptions()
{
    SetIntOption(Fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPIDLE, KeepIdleS);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPINTVL, KeepIntervalS);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPCNT, KeepCount);
    SetIntOption(Fd, IPPROTO_TCP, TCP_USER_TIMEOUT, UserTimeoutMs);
    // A command is a few bytes that the device should see at once, not with the next one.
    SetIntOption(Fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

TTcpBlockSocket::TReady TTcpBlockSocket::Wait(bool wantWrite, int timeoutMs)
{
    TReady ready;
    if (Stopped()) {
        ready.Woken = true;
        SetError(ErrStopped);
        return ready;
    }
    const short events = static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0));
    // A negative descriptor is passed over by poll: without a connection only the wake counts.
    pollfd waits[2] = {{Fd, events, 0}, {WakeFd, POLLIN, 0}};
    if (poll(waits, 2, timeoutMs) < 0)
        return ready; // EINTR: the caller waits again
    ready.Readable = (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    ready.Writable = (waits[0].revents & POLLOUT) != 0;
    if (waits[1].revents & POLLIN) {
        TakeWake();
        ready.Woken = true;
    }
    return ready;
}

bool TTcpBlockSocket::WaitForWake(int timeoutMs)
{
    pollfd wake{WakeFd, POLLIN, 0};
    if (poll(&wake, 1, timeoutMs) <= 0 || !(wake.revents & POLLIN))
        return false;
    TakeWake();
    return true;
}

int TTcpBlockSocket::Recv(char* buffer, int size)
{
    if (Stopped() || Fd < 0) {
        SetError(Stopped() ? ErrStopped : EBADF);
        return 0;
    }
    const ssize_t count = recv(Fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (count > 0) {
        SetError(0);
        return static_cast<int>(count);
    }
    if (count == 0)
        SetError(ErrPeerClosed);
    else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        SetError(ErrWouldBlock);
    else
        SetError(errno);
    return 0;
}

int TTcpBlockSocket::Send(const char* data, int size)
{
    if (Stopped() || Fd < 0) {
        SetError(Stopped() ? ErrStopped : EBADF);
        return 0;
    }
    // MSG_NOSIGNAL: a device that has gone makes the send fail, not the program end.
    const ssize_t count = send(Fd, data, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count >= 0) {
        SetError(0);
        return static_cast<int>(count);
    }
    SetError(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? ErrWouldBlock : errno);
    return 0;
}

void TTcpBlockSocket::Wake()
{
    if (WakeFd < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never reached) already holds a signal.
    ssize_t written = write(WakeFd, &one, sizeof one);
    (void)written;
}

void TTcpBlockSocket::Stop()
{
    StopRequested = true;
    Wake();
}

void TTcpBlockSocket::TakeWake()
{
    uint64_t count = 0;
    ssize_t got = read(WakeFd, &count, sizeof count);
    (void)got;
}

std::string TTcpBlockSocket::LastErrorDesc() const
{
    const int code = LastError;
    return code == ErrBadAddress ? AddressError : ErrorText(code);
}

std::string TTcpBlockSocket::ErrorText(int code)
{
    switch (code) {
    case 0: return "OK";
    case ErrTimeout: return "keine Antwort (Zeitüberschreitung beim Verbinden)";
    case ErrPeerClosed: return "Verbindung von der Gegenseite beendet";
    case ErrBadAddress: return "keine gültige Adresse";
    case ErrStopped: return "Verbindung getrennt";
    case ErrWouldBlock: return "Socket nicht bereit";
    default: return SystemErrorText(code);
    }
}
