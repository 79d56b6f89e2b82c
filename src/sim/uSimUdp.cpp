/*
 * Sends each command as a datagram of its own and keeps no queue: what the socket cannot take is
 * dropped by Send or left to the caller by SendBatch. A full socket sets Blocked, which makes
 * WriteFd offer SendFd for watching until Flush clears it. Receive drains a second socket, which
 * exists only when Open was given listenOn. Open must come first, as it sets the target and the
 * descriptors.
 */
#include "sim/uSimUdp.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// A queue full (EAGAIN, ENOBUFS) clears when the socket becomes writable; EINTR at once.
bool Transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR;
}
} // namespace

TUdpTransport::~TUdpTransport()
{
    if (SendFd >= 0)
        close(SendFd);
    if (ListenFd >= 0)
        close(ListenFd);
}

bool TUdpTransport::Open(const TEndpoint& sendTo, const TEndpoint* listenOn, std::string& error)
{
    Target = sendTo;
    SendFd = socket(Target.Address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (SendFd < 0) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return false;
    }
    if (!listenOn)
        return true;
    Listener = *listenOn;
    ListenFd = socket(Listener.Address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (ListenFd < 0 ||
        bind(ListenFd, reinterpret_cast<const sockaddr*>(&Listener.Address), Listener.Length) != 0) {
        error = "cannot listen on " + Listener.Text() + ": " + std::strerror(errno);
        if (errno == EADDRINUSE)
            error += " (--listen PORT takes another port, --listen off none)";
        // Descriptors opened so far stay in their members; the destructor closes them.
        return false;
    }
    return true;
}

void TUdpTransport::Send(std::string_view command)
{
    ++CallCount;
    ssize_t sent;
    do {
        sent = sendto(SendFd, command.data(), command.size(), MSG_DONTWAIT,
                      reinterpret_cast<const sockaddr*>(&Target.Address), Target.Length);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        ++DroppedCount;
        // Only a full queue is worth waiting for. Any other failure clears Blocked, since room to
        // write would not cure it.
        Blocked = errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS;
    }
}

size_t TUdpTransport::SendBatch(const TCommandBatch& batch, size_t first)
{
    if (first >= batch.Count)
        return 0;
    const size_t count = batch.Count - first;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view command = batch.Command(first + i);
        // Nothing is copied: the entries point into batch and Target, which must stay unchanged
        // until sendmmsg returns. The cast is needed because iov_base is not const; sending only
        // reads the bytes.
        Parts[i].iov_base = const_cast<char*>(command.data());
        Parts[i].iov_len = command.size();
        std::memset(&Messages[i], 0, sizeof Messages[i]);
        Messages[i].msg_hdr.msg_name = &Target.Address;
        Messages[i].msg_hdr.msg_namelen = Target.Length;
        Messages[i].msg_hdr.msg_iov = &Parts[i];
        Messages[i].msg_hdr.msg_iovlen = 1;
    }
    ++CallCount;
    const int sent = sendmmsg(SendFd, Messages, static_cast<unsigned>(count), MSG_DONTWAIT);
    // An error is reported only when the first datagram fails. If the fourth of ten fails, the
    // result is 3, and a call starting at that fourth one meets the error itself.
    if (sent > 0)
        return static_cast<size_t>(sent);
    if (sent < 0 && Transient(errno)) {
        Blocked = errno != EINTR;
        return 0;
    }
    // A datagram the network refuses for good (no route, not permitted): it counts as
    // dropped, and the flood goes on with the next.
    ++DroppedCount;
    return 1;
}

void TUdpTransport::Receive(std::vector<std::string>& commands)
{
    char buffer[2048];
    for (;;) {
        const ssize_t n = recv(ListenFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is an empty datagram, not an end as on a stream, so the loop goes on until recv
        // fails.
        if (n < 0)
            return;
        if (Cutter.Cut(std::string_view(buffer, static_cast<size_t>(n))))
            commands.emplace_back(Cutter.Command());
    }
}

std::string TUdpTransport::Describe() const
{
    std::string text = "UDP to " + Target.Text();
    text += ListenFd >= 0 ? ", commands from Orvento on " + Listener.Text() : ", not listening";
    return text;
}
