/*
 * Opens a TCP connection to the first address that accepts and moves bytes over it without
 * blocking. Connect hands one deadline to ConnectTo for address after address, and ConnectTo
 * sleeps in poll until the attempt settles, the time is up or a stop is requested. The outcome of
 * each operation goes into LastError, which Connect itself reads to choose between the next
 * address and giving up, and which tells a caller of Recv or Send what a result of 0 means.
 */
#include "interfaces/uTcpBlockSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/uErrorText.h"
#include "interfaces/uHostResolver.h"
#include "interfaces/uSignal.h"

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

TTcpBlockSocket::~TTcpBlockSocket()
{
    if (Fd >= 0)
        close(Fd);
}

void TTcpBlockSocket::Connect(const std::vector<TSocketAddress>& addresses, int timeoutMs, const TStopSignal& stop)
{
    // The deadline covers the whole list: of 3000 ms, a first address that refuses after 200 ms
    // leaves 2800 ms for the others, and one that never answers uses up everything.
    const long long deadline = NowMs() + timeoutMs;
    for (const TSocketAddress& address : addresses) {
        if (ConnectTo(address, deadline, stop)) {
            SetError(0);
            return;
        }
        // A refusing address passes the turn to the next one; time and stop end the attempt.
        if (LastError == ErrTimeout || LastError == ErrStopped)
            return;
    }
}

bool TTcpBlockSocket::ConnectTo(const TSocketAddress& address, long long deadlineMs, const TStopSignal& stop)
{
    // Every address gets a fresh socket, so the one of the failed attempt or earlier connection is
    // closed here. The descriptor of a last failed attempt stays open until the next Connect or
    // the destructor.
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
    // EINPROGRESS is the normal answer of a non-blocking connect. After EINTR the connect also
    // carries on in the background, so both cases are waited for below instead of calling connect
    // again.
    if (errno != EINPROGRESS && errno != EINTR) {
        SetError(errno);
        return false;
    }
    for (;;) {
        if (stop.Requested()) {
            SetError(ErrStopped);
            return false;
        }
        const long long left = deadlineMs - NowMs();
        if (left <= 0) {
            SetError(ErrTimeout);
            return false;
        }
        pollfd waits[2] = {{Fd, POLLOUT, 0}, {stop.Fd(), POLLIN, 0}};
        // Without a stop descriptor nothing can wake the poll, so it sleeps at most SliceMs before
        // the flag is tested again: with 3000 ms left it waits 10 ms.
        const int wait = stop.Fd() < 0 ? std::min<int>(static_cast<int>(left), TStopSignal::SliceMs) : static_cast<int>(left);
        const int count = poll(waits, 2, wait);
        if (count < 0 && errno != EINTR) {
            SetError(errno);
            return false;
        }
        // Any event means that the connect has ended, not that it succeeded: a refusal wakes the
        // poll as well. SO_ERROR holds the result, 0 for an established connection.
        if (count > 0 && waits[0].revents) {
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
    // With these values a silent peer is given up after about 5 + 3 * 1 = 8 seconds.
    SetIntOption(Fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPIDLE, KeepIdleS);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPINTVL, KeepIntervalS);
    SetIntOption(Fd, IPPROTO_TCP, TCP_KEEPCNT, KeepCount);
    SetIntOption(Fd, IPPROTO_TCP, TCP_USER_TIMEOUT, UserTimeoutMs);
    // A command is a few bytes that the device should see at once, not with the next one.
    SetIntOption(Fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

int TTcpBlockSocket::Recv(char* buffer, int size)
{
    if (Fd < 0) {
        SetError(EBADF);
        return 0;
    }
    // size must be above 0: recv also returns 0 for an empty buffer, which would be taken for the
    // peer's close below.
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
    if (Fd < 0) {
        SetError(EBADF);
        return 0;
    }
    // MSG_NOSIGNAL: a device that has gone makes the send fail, not the program end.
    const ssize_t count = send(Fd, data, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    // count can be less than size when the send buffer is nearly full; the caller keeps the rest
    // and offers it again.
    if (count >= 0) {
        SetError(0);
        return static_cast<int>(count);
    }
    SetError(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? ErrWouldBlock : errno);
    return 0;
}

std::string TTcpBlockSocket::ErrorText(int code)
{
    switch (code) {
    case 0: return "OK";
    case ErrTimeout: return "keine Antwort (Zeitüberschreitung beim Verbinden)";
    case ErrPeerClosed: return "Verbindung von der Gegenseite beendet";
    case ErrStopped: return "Verbindung getrennt";
    case ErrWouldBlock: return "Socket nicht bereit";
    default: return SystemErrorText(code);
    }
}
