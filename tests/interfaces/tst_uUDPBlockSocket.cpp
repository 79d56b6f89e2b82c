// The UDP layer on loopback: bind, remote address, one datagram per send and receive,
// batches of what is queued, time-outs, and a close from another thread ending a waiting receive.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "PortTestSupport.h"
#include "interfaces/uUDPBlockSocket.h"

using namespace PortTest;

// Exercises TUDPBlockSocket directly, with no interface or reader thread around it. Where a
// working socket is needed, it is bound to port 0 and LocalPort() then tells which number the
// system chose, so tests do not collide on fixed ports. Success and failure are read from
// LastError right after the call in question, because the next call on the socket sets it anew.
// THostResolver::Lookup is state shared by the whole test program, so the test that replaces it
// also puts it back.
TEST(UDPBlockSocketTest, DatagramsTravelWholeBothWays)
{
    TLoopbackUdp device;
    TUDPBlockSocket socket;
    socket.Bind("127.0.0.1", "0");
    ASSERT_EQ(socket.LastError, 0) << socket.LastErrorDesc();
    const int port = socket.LocalPort();
    ASSERT_GT(port, 0);

    // The length 7 has to be given: the text holds a NUL after "#5F1;", and a string built from
    // the literal alone would end after five characters.
    device.SendTo(port, std::string("#5F1;\0x", 7));
    EXPECT_EQ(socket.RecvPacket(1000), std::string("#5F1;\0x", 7));
    EXPECT_EQ(socket.LastError, 0);

    device.SendTo(port, "0123456789");
    char buffer[4];
    // Four bytes fit, so "0123" is returned and the other six are discarded with the datagram. The
    // next receive therefore has to time out instead of returning "456789".
    EXPECT_EQ(socket.RecvPacket(buffer, sizeof buffer, 1000), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(socket.RecvPacket(20), "") << "the rest of a cut datagram is gone";
    EXPECT_EQ(socket.LastError, TUDPBlockSocket::ErrTimeout);

    // SendString takes no address, so the remote end has to be set by Connect first. The socket
    // stays bound to its local port meanwhile.
    socket.Connect("127.0.0.1", std::to_string(device.Port));
    ASSERT_EQ(socket.LastError, 0);
    socket.SendString("#5STest12;");
    EXPECT_EQ(socket.LastError, 0);
    std::string got;
    ASSERT_TRUE(device.Receive(got, 20000));
    EXPECT_EQ(got, "#5STest12;");
}

TEST(UDPBlockSocketTest, BadAddressesAndPortsFailWithANonZeroCode)
{
    struct TCase {
        const char* Ip;
        const char* Port;
        bool Bind;
    };
    // Must live until the loop is over: while it holds its port, the first case finds that port in
    // use.
    TLoopbackUdp taken;
    const std::string takenPort = std::to_string(taken.Port);
    const TCase cases[] = {
        {"127.0.0.1", takenPort.c_str(), true}, // port in use
        {"300.1.2.3", "15005", true},
        {"300.1.2.3", "15005", false},         // unresolvable remote
        {"127.0.0.1", "port", false},
        {"127.0.0.1", "", false},
        {"", "15005", false},
        {"127.0.0.1", "0", false},          // no remote port
        {"127.0.0.1", "65536", false},      // beyond 65535, not wrapped to 0
        {"127.0.0.1", "112539", true},      // not wrapped to 47003
        {"127.0.0.1", "4294967297", false}, // not wrapped to 1
    };
    // No fixture resets the look-up here, so the last line of the test does. Only EXPECT checks
    // run in between, and a failing case therefore does not skip the reset.
    THostResolver::Lookup = &OfflineLookup;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Ip) + ":" + c.Port + (c.Bind ? " bind" : " remote"));
        TUDPBlockSocket socket;
        if (c.Bind)
            socket.Bind(c.Ip, c.Port);
        else
            socket.Connect(c.Ip, c.Port);
        EXPECT_NE(socket.LastError, 0);
        EXPECT_FALSE(socket.LastErrorDesc().empty());
    }
    THostResolver::Lookup = &THostResolver::SystemLookup;
}

TEST(UDPBlockSocketTest, ABatchReceiveTakesWhatIsQueuedInOrderEachDatagramCutToItsSlot)
{
    TLoopbackUdp device;
    TUDPBlockSocket socket;
    socket.Bind("127.0.0.1", "0");
    ASSERT_EQ(socket.LastError, 0) << socket.LastErrorDesc();
    // The empty datagram is a message of its own with length 0, so progress is counted in
    // datagrams and never in bytes.
    const std::vector<std::string> sent{"#1F1;", "", "0123456789", "#2F2;"};
    for (const std::string& datagram : sent)
        device.SendTo(socket.LocalPort(), datagram);

    constexpr int Slot = 6;
    // Eight slots of six bytes lie back to back: datagram i starts at slots + i * 6 and is
    // lengths[i] long. "0123456789" fills its slot as "012345" with no room for a terminator, so
    // only the length tells where it ends.
    char slots[8 * Slot];
    int lengths[8] = {};
    std::vector<std::string> received;
    // Loopback delivers at once, but a batch may still end early: collect until all are in.
    while (received.size() < sent.size()) {
        const int count = socket.RecvPackets(slots, Slot, 8, lengths, 1000);
        ASSERT_GT(count, 0) << socket.LastErrorDesc();
        for (int i = 0; i < count; ++i)
            received.emplace_back(slots + i * Slot, static_cast<size_t>(lengths[i]));
    }
    EXPECT_EQ(received, (std::vector<std::string>{"#1F1;", "", "012345", "#2F2;"}));
    EXPECT_EQ(socket.RecvPackets(slots, Slot, 8, lengths, 20), 0);
    EXPECT_EQ(socket.LastError, TUDPBlockSocket::ErrTimeout) << "only the first datagram is waited for";
}

TEST(UDPBlockSocketTest, CloseFromAnotherThreadEndsAWaitingReceive)
{
    TUDPBlockSocket socket;
    socket.Bind("127.0.0.1", "0");
    ASSERT_EQ(socket.LastError, 0);
    auto receive = std::async(std::launch::async, [&socket] {
        const auto start = TClock::now();
        socket.RecvPacket(10000);
        return TClock::now() - start;
    });
    std::this_thread::sleep_for(20ms); // let the receive start waiting; the close must end it either way
    socket.CloseSocket();
    // Checked before get(), which would block. A receive that ignored the close would run its full
    // 10 seconds and miss this bound.
    ASSERT_EQ(receive.wait_for(2s), std::future_status::ready);
    EXPECT_LT(receive.get(), std::chrono::seconds(2));
    // Read only after get() has returned, when the other thread no longer touches the socket.
    EXPECT_EQ(socket.LastError, TUDPBlockSocket::ErrClosed);
    socket.RecvPacket(10000);
    EXPECT_EQ(socket.LastError, TUDPBlockSocket::ErrClosed) << "a closed socket does not wait";
}

TEST(UDPBlockSocketTest, ABurstFarBeyondTheSystemsDefaultQueueWaitsInABoundSocket)
{
    // Linux caps the receive buffer a socket may ask for at rmem_max. A file that cannot be opened
    // or parsed leaves 0, which counts as too small a limit and skips the test.
    long granted = 0;
    if (std::FILE* limit = std::fopen("/proc/sys/net/core/rmem_max", "r")) {
        if (std::fscanf(limit, "%ld", &granted) != 1)
            granted = 0;
        std::fclose(limit);
    }
    if (granted < TUDPBlockSocket::ReceiveQueueBytes)
        GTEST_SKIP() << "net.core.rmem_max " << granted << " grants no larger queue here";

    TUDPBlockSocket socket;
    socket.Bind("127.0.0.1", "0");
    ASSERT_EQ(socket.LastError, 0);
    EXPECT_GE(socket.ReceiveQueueSize(), TUDPBlockSocket::ReceiveQueueBytes);
    // Ten times what a default queue of 212992 bytes holds of such small datagrams.
    constexpr int Burst = 3000;
    TLoopbackUdp device;
    // Nothing is received until all 3000 datagrams are sent, so the queue has to hold them
    // together. UDP drops what does not fit without telling the sender; the numbers in the
    // commands reveal the first gap.
    for (int i = 0; i < Burst; ++i)
        device.SendTo(socket.LocalPort(), "#5F" + std::to_string(i) + ";");
    for (int i = 0; i < Burst; ++i)
        ASSERT_EQ(socket.RecvPacket(1000), "#5F" + std::to_string(i) + ";") << "datagram " << i;
}
