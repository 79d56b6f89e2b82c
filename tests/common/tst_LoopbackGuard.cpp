// The tests' own guard: a socket call aimed at another machine fails the test and never
// leaves, while loopback passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// host must be a dotted IPv4 literal, since inet_pton resolves no names. The port is given in host
// byte order and swapped here.
sockaddr_in Address(const char* host, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

} // namespace

TEST(LoopbackGuardTest, ACallToAnotherMachineFailsTheTestAndIsRefusedWhileLoopbackPasses)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_in elsewhere = Address("192.168.2.7", 15005); // the default UDP send address
    const auto* to = reinterpret_cast<const sockaddr*>(&elsewhere);
    ssize_t sent = 0;
    // The macro expects exactly one nonfatal failure whose message contains the text. The
    // statement still runs in this scope, so sent holds the call's result for the checks below.
    EXPECT_NONFATAL_FAILURE(sent = sendto(fd, "#1F1;", 5, 0, to, sizeof elsewhere), "tests stay on 127.0.0.1");
    EXPECT_EQ(sent, -1);
    EXPECT_EQ(errno, ENETUNREACH);
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = connect(fd, to, sizeof elsewhere), "connect to 192.168.2.7");
    EXPECT_EQ(result, -1);
    const sockaddr_in foreignLocal = Address("10.0.0.5", 0);
    EXPECT_NONFATAL_FAILURE(result = bind(fd, reinterpret_cast<const sockaddr*>(&foreignLocal), sizeof foreignLocal),
                            "bind to 10.0.0.5");
    EXPECT_EQ(result, -1);

    const sockaddr_in loopback = Address("127.0.0.1", 0);
    // This bind succeeds only if the calls above never reached the system: a real sendto would
    // have given the socket a local port, and a second bind is then refused.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback), 0);
    socklen_t length = sizeof loopback;
    sockaddr_in self{};
    // Port 0 let the system choose a free port; reading it back lets the socket send the datagram
    // to itself.
    getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length);
    EXPECT_EQ(sendto(fd, "#1F1;", 5, 0, reinterpret_cast<const sockaddr*>(&self), length), 5);
    close(fd);
}
