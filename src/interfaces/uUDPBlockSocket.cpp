#include "interfaces/uUDPBlockSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

bool IsDecimal(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Numeric address and port into an address record; 0 or a getaddrinfo code.
int Resolve(const std::string& ip, const std::string& port, bool passive, sockaddr_storage& out,
            socklen_t& outLen)
{
    if (!IsDecimal(port))
        return EAI_SERVICE;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    int result = getaddrinfo(ip.c_str(), port.c_str(), &hints, &found);
    if (result != 0)
        return result;
    std::memcpy(&out, found->ai_addr, found->ai_addrlen);
    outLen = found->ai_addrlen;
    freeaddrinfo(found);
    return 0;
}

} // namespace

TUDPBlockSocket::TUDPBlockSocket()
{
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TUDPBlockSocket::~TUDPBlockSocket()
{
    if (Fd >= 0)
        close(Fd);
    if (WakeFd >= 0)
        close(WakeFd);
}

void TUDPBlockSocket::SetError(int code)
{
    LastError = code;
}

bool TUDPBlockSocket::EnsureSocket(int family)
{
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

void TUDPBlockSocket::Bind(const std::string& ip, const std::string& port)
{
    sockaddr_storage local{};
    socklen_t localLen = 0;
    int result = Resolve(ip, port, true, local, localLen);
    if (result != 0) {
        GaiDesc = gai_strerror(result);
        SetError(ErrBadAddress);
        return;
    }
    if (!EnsureSocket(local.ss_family))
        return;
    if (bind(Fd, reinterpret_cast<sockaddr*>(&local), localLen) != 0) {
        SetError(errno);
        return;
    }
    SetError(0);
}

void TUDPBlockSocket::Connect(const std::string& ip, const std::string& port)
{
    int result = Resolve(ip, port, false, Remote, RemoteLen);
    if (result != 0) {
        RemoteLen = 0;
        GaiDesc = gai_strerror(result);
        SetError(ErrBadAddress);
        return;
    }
    if (!EnsureSocket(Remote.ss_family))
        return;
    SetError(0);
}

int TUDPBlockSocket::RecvPacket(char* buffer, int size, int timeoutMs)
{
    if (Closed || Fd < 0) {
        SetError(Closed ? ErrClosed : EBADF);
        return 0;
    }
    // A datagram already queued costs one system call; only an empty queue waits in poll.
    ssize_t queued = recv(Fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (queued >= 0) {
        SetError(0);
        return static_cast<int>(queued);
    }
    if (errno != EAGAIN && errno != EINTR) {
        SetError(errno);
        return 0;
    }
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entries[2] = {{Fd, POLLIN, 0}, {WakeFd, POLLIN, 0}};
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        int ready = poll(entries, WakeFd >= 0 ? 2 : 1, left.count() > 0 ? int(left.count()) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            SetError(errno);
            return 0;
        }
        if (ready == 0) {
            SetError(ErrTimeout);
            return 0;
        }
        if (Closed || (entries[1].revents & POLLIN)) {
            SetError(ErrClosed);
            return 0;
        }
        ssize_t count = recv(Fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (count >= 0) {
            SetError(0);
            return static_cast<int>(count);
        }
        if (errno == EAGAIN || errno == EINTR)
            continue;
        SetError(errno);
        return 0;
    }
}

std::string TUDPBlockSocket::RecvPacket(int timeoutMs)
{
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
    if (Closed.exchange(true))
        return;
    if (WakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(WakeFd, &one, sizeof one);
    }
    if (Fd >= 0)
        shutdown(Fd, SHUT_RDWR);
}

int TUDPBlockSocket::LocalPort() const
{
    if (Fd < 0)
        return 0;
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(Fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    if (local.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

std::string TUDPBlockSocket::LastErrorDesc() const
{
    int code = LastError;
    switch (code) {
    case 0: return "OK";
    case ErrTimeout: return "Connection timed out";
    case ErrClosed: return "Socket closed";
    case ErrBadAddress: return GaiDesc.empty() ? "Address not resolved" : GaiDesc;
    default: return std::strerror(code);
    }
}
