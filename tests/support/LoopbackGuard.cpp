// Every test program takes the socket calls that reach another machine itself: a connect, a
// send or a bind to an address that is not this machine's loopback fails the running test and
// the call, so no test can reach a real device or network by a default address or a mistake.
// Binding to the wildcard address stays allowed (it receives, it sends nowhere). The calls of
// our own units and of the tests come here because this program defines them; what passes the
// check goes on to the system's call.
#include <arpa/inet.h>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

enum class TUse { Reach, Bind };

bool IsLoopback(const sockaddr* address, TUse use)
{
    if (!address)
        return true; // a connected socket: its connect was checked
    if (address->sa_family == AF_INET) {
        const in_addr_t host = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        return (host >> 24) == 127 || (use == TUse::Bind && host == INADDR_ANY);
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& host = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&host) || (use == TUse::Bind && IN6_IS_ADDR_UNSPECIFIED(&host)))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&host) && host.s6_addr[12] == 127;
    }
    return true; // local sockets (AF_UNIX, netlink) stay on this machine
}

std::string Text(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// False, with the test failed and errno set, when the call would leave the machine.
bool Allowed(const char* call, const sockaddr* address, TUse use)
{
    if (IsLoopback(address, use))
        return true;
    ADD_FAILURE() << call << " to " << Text(address) << ": tests stay on 127.0.0.1 and ::1";
    errno = ENETUNREACH;
    return false;
}

template <class TCall> TCall System(const char* name)
{
    return reinterpret_cast<TCall>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int connect(int fd, const sockaddr* address, socklen_t length)
{
    static const auto next = System<int (*)(int, const sockaddr*, socklen_t)>("connect");
    return Allowed("connect", address, TUse::Reach) ? next(fd, address, length) : -1;
}

int bind(int fd, const sockaddr* address, socklen_t length)
{
    static const auto next = System<int (*)(int, const sockaddr*, socklen_t)>("bind");
    return Allowed("bind", address, TUse::Bind) ? next(fd, address, length) : -1;
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* address, socklen_t length)
{
    static const auto next =
        System<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    return Allowed("sendto", address, TUse::Reach) ? next(fd, data, size, flags, address, length) : -1;
}

ssize_t sendmsg(int fd, const msghdr* message, int flags)
{
    static const auto next = System<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    const auto* address = static_cast<const sockaddr*>(message->msg_name);
    return Allowed("sendmsg", address, TUse::Reach) ? next(fd, message, flags) : -1;
}

int sendmmsg(int fd, mmsghdr* messages, unsigned int count, int flags)
{
    static const auto next = System<int (*)(int, mmsghdr*, unsigned int, int)>("sendmmsg");
    for (unsigned int i = 0; i < count; ++i)
        if (!Allowed("sendmmsg", static_cast<const sockaddr*>(messages[i].msg_hdr.msg_name), TUse::Reach))
            return -1;
    return next(fd, messages, count, flags);
}

} // extern "C"
