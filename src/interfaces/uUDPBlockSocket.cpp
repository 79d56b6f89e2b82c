/*
 * Wraps one UDP descriptor, made when the socket is first bound or aimed and kept until the
 * destructor. Bind and Connect resolve their texts through Locate and pass the address to
 * BindAddress or SetRemoteAddress, which callers with a resolved address use directly. A receive
 * has three steps: PrepareReceive checks the state and sets the wait, the system call fetches, and
 * FinishReceive turns its result into a count and LastError. Closed is the flag shared between
 * threads: once set it stays set, and receives and sends then report ErrClosed.
 */
#include "interfaces/uUDPBlockSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include "common/uErrorText.h"
#include "interfaces/uHostResolver.h"

TUDPBlockSocket::~TUDPBlockSocket()
{
    if (Fd >= 0)
        close(Fd);
}

void TUDPBlockSocket::SetError(int code)
{
    LastError = code;
}

bool TUDPBlockSocket::EnsureSocket(int family)
{
    // A closed socket is not opened again: Closed is never reset, so a later bind or aim ends
    // here.
    if (Closed) {
        SetError(ErrClosed);
        return false;
    }
    if (Fd >= 0)
        return true;
    Fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) {
        SetError(errno);
        return false;
    }
    return true;
}

void TUDPBlockSocket::FailAddress(std::string why)
{
    AddressError = std::move(why);
    SetError(ErrBadAddress);
}

bool TUDPBlockSocket::Locate(const std::string& ip, const std::string& port, bool passive,
                             TSocketAddress& address)
{
    // Binding to port 0 takes a free port; nothing is sent to port 0.
    const int number = PortNumber(port);
    // Port "0" is accepted for binding (0 < 0 is false) but refused for a remote address (0 < 1).
    if (number < (passive ? 0 : 1)) {
        FailAddress(PortRangeError);
        return false;
    }
    const TResolved found = THostResolver::Resolve(ip, number, SOCK_DGRAM, passive);
    if (!found.Error.empty()) {
        FailAddress(found.Error);
        return false;
    }
    // Only the first address found is used; the others are not tried.
    address = found.Addresses.front();
    return true;
}

void TUDPBlockSocket::Bind(const std::string& ip, const std::string& port)
{
    TSocketAddress local;
    if (Locate(ip, port, true, local))
        BindAddress(local);
}

void TUDPBlockSocket::BindAddress(const TSocketAddress& local)
{
    if (!EnsureSocket(local.Address.ss_family))
        return;
    // Failing to enlarge the queue is no reason not to receive.
    const int queue = ReceiveQueueBytes;
    setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    if (bind(Fd, reinterpret_cast<const sockaddr*>(&local.Address), local.Length) != 0) {
        SetError(errno);
        return;
    }
    SetError(0);
}

void TUDPBlockSocket::Connect(const std::string& ip, const std::string& port)
{
    // The former target is forgotten first, so that after a failed look-up SendString reports
    // EDESTADDRREQ instead of sending to the old address.
    RemoteLen = 0;
    TSocketAddress remote;
    if (Locate(ip, port, false, remote))
        SetRemoteAddress(remote);
}

void TUDPBlockSocket::SetRemoteAddress(const TSocketAddress& remote)
{
    RemoteLen = 0;
    if (!EnsureSocket(remote.Address.ss_family))
        return;
    Remote = remote.Address;
    RemoteLen = remote.Length;
    SetError(0);
}

bool TUDPBlockSocket::SetReceiveWait(int timeoutMs)
{
    if (timeoutMs == ReceiveWaitMs)
        return true;
    // 2500 ms becomes 2 s and 500000 µs; the microseconds must stay below a million.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
        SetError(errno);
        return false;
    }
    ReceiveWaitMs = timeoutMs;
    return true;
}

bool TUDPBlockSocket::PrepareReceive(int timeoutMs)
{
    if (Closed || Fd < 0) {
        SetError(Closed ? ErrClosed : EBADF);
        return false;
    }
    // The wait is the socket's receive time-out (a wait of 0 would mean "forever" there, so it
    // becomes a receive that does not wait at all).
    return timeoutMs <= 0 || SetReceiveWait(timeoutMs);
}

int TUDPBlockSocket::FinishReceive(long count)
{
    if (Closed) {
        // CloseSocket's shutdown ends the receive with an empty result.
        SetError(ErrClosed);
        return 0;
    }
    if (count < 0) {
        // An expired wait and an empty queue under MSG_DONTWAIT both arrive as EAGAIN, so a poll
        // that finds nothing also reports ErrTimeout.
        SetError(errno == EAGAIN || errno == EWOULDBLOCK ? ErrTimeout : errno);
        return 0;
    }
    // An empty datagram also gives 0, but with LastError 0; only LastError tells it from a
    // failure.
    SetError(0);
    return static_cast<int>(count);
}

int TUDPBlockSocket::RecvPacket(char* buffer, int size, int timeoutMs)
{
    if (!PrepareReceive(timeoutMs))
        return 0;
    const int flags = timeoutMs > 0 ? 0 : MSG_DONTWAIT;
    ssize_t count;
    // A signal merely interrupts the call, so it is repeated, unless CloseSocket has come in
    // between.
    do {
        count = recv(Fd, buffer, static_cast<size_t>(size), flags);
    } while (count < 0 && errno == EINTR && !Closed);
    return FinishReceive(count);
}

int TUDPBlockSocket::RecvPackets(char* slots, int slotSize, int count, int* lengths, int timeoutMs)
{
    if (!PrepareReceive(timeoutMs))
        return 0;
    constexpr int MostAtOnce = 64;
    // Keeps count within the arrays below: 100 becomes 64, and 0 becomes 1, so slots and lengths
    // need room for at least one datagram.
    count = std::clamp(count, 1, MostAtOnce);
    iovec parts[MostAtOnce];
    mmsghdr messages[MostAtOnce] = {};
    for (int i = 0; i < count; ++i) {
        parts[i] = {slots + static_cast<ptrdiff_t>(i) * slotSize, static_cast<size_t>(slotSize)};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // MSG_WAITFORONE: only the first datagram is waited for.
    const int flags = MSG_WAITFORONE | (timeoutMs > 0 ? 0 : MSG_DONTWAIT);
    int received;
    do {
        received = recvmmsg(Fd, messages, static_cast<unsigned>(count), flags, nullptr);
    } while (received < 0 && errno == EINTR && !Closed);
    received = FinishReceive(received);
    // After a failure received is 0 and lengths stays untouched.
    for (int i = 0; i < received; ++i)
        lengths[i] = static_cast<int>(std::min<unsigned>(messages[i].msg_len, static_cast<unsigned>(slotSize)));
    return received;
}

std::string TUDPBlockSocket::RecvPacket(int timeoutMs)
{
    // Larger than any UDP payload over IPv4 (65507 bytes), so no such datagram is cut short.
    char buffer[65536];
    int count = RecvPacket(buffer, sizeof buffer, timeoutMs);
    return std::string(buffer, static_cast<size_t>(count));
}

void TUDPBlockSocket::SendString(std::string_view text)
{
    if (Closed || Fd < 0 || RemoteLen == 0) {
        SetError(Closed ? ErrClosed : EDESTADDRREQ);
        return;
    }
    ssize_t sent;
    do {
        sent = sendto(Fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&Remote), RemoteLen);
    } while (sent < 0 && errno == EINTR);
    SetError(sent < 0 ? errno : 0);
}

void TUDPBlockSocket::CloseSocket()
{
    // Closed is set before the shutdown, so the receive it wakes finds the flag and reports
    // ErrClosed, not an empty datagram. A second call does nothing.
    if (Closed.exchange(true))
        return;
    // Shutting a datagram socket down wakes a receive blocked on it (the call itself reports
    // ENOTCONN for an unconnected socket, which changes nothing here).
    if (Fd >= 0)
        shutdown(Fd, SHUT_RDWR);
}

int TUDPBlockSocket::ReceiveQueueSize() const
{
    int size = 0;
    socklen_t length = sizeof size;
    if (Fd < 0 || getsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return 0;
    return size;
}

int TUDPBlockSocket::LocalPort() const
{
    if (Fd < 0)
        return 0;
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(Fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    // The port is stored in network byte order: without ntohs, 15005 would read as 40250 on a
    // little-endian machine.
    if (local.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

std::string TUDPBlockSocket::LastErrorDesc() const
{
    const int code = LastError;
    return code == ErrBadAddress ? AddressError : ErrorText(code);
}

std::string TUDPBlockSocket::ErrorText(int code)
{
    // The class's own codes lie above the errno numbers of Linux, so one switch can tell both
    // kinds apart.
    switch (code) {
    case 0: return "OK";
    case ErrTimeout: return "Zeitüberschreitung";
    case ErrClosed: return "Socket geschlossen";
    case ErrBadAddress: return "keine gültige Adresse";
    default: return SystemErrorText(code);
    }
}
