#include "sim/uSimTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int SendBuffer = 64 * 1024;

// "127.0.0.1:40312", "[::1]:40312".
std::string AddressText(const sockaddr_storage& address)
{
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
        port = ntohs(v6.sin6_port);
        return "[" + std::string(host) + "]:" + std::to_string(port);
    }
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
    port = ntohs(v4.sin_port);
    return std::string(host) + ":" + std::to_string(port);
}

} // namespace

TTcpTransport::~TTcpTransport()
{
    if (Client >= 0)
        close(Client);
    if (Server >= 0)
        close(Server);
}

bool TTcpTransport::Open(const TEndpoint& listenOn, std::string& error)
{
    Server = socket(listenOn.Address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Server < 0) {
        error = std::string("cannot open a TCP socket: ") + std::strerror(errno);
        return false;
    }
    // A restarted simulator takes its port again at once, though the last run's connection
    // still lingers in the system.
    const int on = 1;
    setsockopt(Server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(Server, reinterpret_cast<const sockaddr*>(&listenOn.Address), listenOn.Length) != 0 ||
        listen(Server, 4) != 0) {
        error = "cannot listen on " + listenOn.Text() + ": " + std::strerror(errno);
        if (errno == EADDRINUSE)
            error += " (--tcp PORT takes another port)";
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(Server, reinterpret_cast<sockaddr*>(&bound), &length);
    ListeningOn = AddressText(bound);
    return true;
}

void TTcpTransport::Accept()
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(Server, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && errno == EINTR)
            continue;
        if (fd < 0)
            return; // none waiting any more, or one that gave up before it was taken
        if (Client >= 0)
            CloseClient("replaced by a newer connection");
        // Each command goes out as it is written, not held back to fill a packet; and like a
        // device's, the connection keeps a bounded amount for a client that does not read, not
        // the megabytes the system would let it grow to, which would reach that client long
        // out of date.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SendBuffer, sizeof SendBuffer);
        Client = fd;
        ClientName = AddressText(peer);
        std::fprintf(stderr, "orvento-sim: client %s connected\n", ClientName.c_str());
    }
}

void TTcpTransport::CloseClient(const char* why)
{
    close(Client);
    Client = -1;
    Forget();
    std::fprintf(stderr, "orvento-sim: client %s %s\n", ClientName.c_str(), why);
}

ssize_t TTcpTransport::WriteSome(const char* bytes, size_t count)
{
    // A client that has gone must not end the simulator with SIGPIPE.
    return send(Client, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ssize_t TTcpTransport::ReadSome(char* bytes, size_t count)
{
    return recv(Client, bytes, count, MSG_DONTWAIT);
}

std::string TTcpTransport::Describe() const
{
    return "TCP server on " + ListeningOn + ", one client at a time (the newest wins)";
}
