// The UDP interfaces on loopback: one command per datagram on the receive interface's reader
// thread with the terminal view's copy, and one datagram per command from the send interface.
#include <gtest/gtest.h>

#include "PortTestSupport.h"
#include "interfaces/uUDPBlockSocket.h"
#include "interfaces/uUDPPort.h"

using namespace PortTest;

namespace {

class UDPPortTest : public TInterfaceTest {
protected:
    TUDPRecv* OpenReceiver(bool showInTerminal = true)
    {
        auto* port = new TUDPRecv();
        port->IP = "127.0.0.1";
        port->UdpPort = std::to_string(FreeUdpPort());
        port->ShowInTerminal = showInTerminal;
        port->Connect();
        EXPECT_TRUE(port->Connected);
        port->Start();
        ReceiverPort = std::stoi(port->UdpPort);
        return port;
    }

    // Sends a command on channel 0 and waits until the console got it: every datagram sent
    // before has been handled by then.
    void Sync()
    {
        Device.SendTo(ReceiverPort, "#0SEnd;");
        ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("SEnd"); }));
    }

    TLoopbackUdp Device;
    int ReceiverPort = 0;
};

struct TDatagramCase {
    const char* Label;
    std::vector<std::string> Datagrams;
    std::vector<std::string> Console;
    std::string Shown; // empty: the datagrams as they are
};

} // namespace

TEST_F(UDPPortTest, EachDatagramCarriesAtMostOneCommandAndIsShownOnce)
{
    const std::string fits = "#0S" + std::string(251, 'y') + ";";     // 255 characters
    const std::string overlong = "#0S" + std::string(252, 'y') + ";"; // ";" at 256
    const std::string longTail = "#0F4;" + std::string(600, 'z');
    const TDatagramCase cases[] = {
        {"a plain command", {"#0F12,3;"}, {"F12,3"}, ""},
        {"a second command in the datagram is only shown", {"#0F1;#0F2;"}, {"F1"}, ""},
        {"two characters on each side: nine shown once", {"ab#0F1;cd"}, {"F1"}, ""},
        {"no # means no command", {"abc"}, {}, ""},
        {"# without a later ; means no command", {"#0F1"}, {}, ""},
        {"a command split over two datagrams is never decoded", {"#0F1", "2;"}, {}, ""},
        {"control characters become blanks", {"#0SA\nB\x01;\r"}, {"SA B "}, "#0SA B ; "},
        {"a command of 255 characters is decoded", {fits}, {fits.substr(2, 252)}, ""},
        {"only the first 255 characters count", {overlong}, {}, overlong.substr(0, 255)},
        {"a long tail is cut unseen", {longTail}, {"F4"}, longTail.substr(0, 255)},
    };
    OpenReceiver();
    for (const TDatagramCase& c : cases) {
        SCOPED_TRACE(c.Label);
        {
            std::lock_guard lock(Mutex);
            ConsoleLog.clear();
            TerminalText.clear();
        }
        std::string sent;
        for (const std::string& datagram : c.Datagrams) {
            Device.SendTo(ReceiverPort, datagram);
            sent += datagram;
        }
        Sync();
        std::vector<std::string> console = Console();
        console.pop_back(); // the "SEnd" of Sync
        EXPECT_EQ(console, c.Console);
        EXPECT_EQ(Shown(), (c.Shown.empty() ? sent : c.Shown) + "#0SEnd;");
    }
}

TEST_F(UDPPortTest, NumbersReachTheChannelTableAndNothingIsShownUnlessAsked)
{
    OpenReceiver(false);
    Device.SendTo(ReceiverPort, "#5F12,3;");
    Device.SendTo(ReceiverPort, "#5F1;#6F2;"); // only the first counts: 5 becomes 1, 6 stays
    Device.SendTo(ReceiverPort, "#25STest;");
    Sync();
    EXPECT_DOUBLE_EQ(ChannelValue(5), 1.0);
    EXPECT_DOUBLE_EQ(ChannelValue(6), 0.0);
    EXPECT_EQ(ChannelText(25), "Test");
    EXPECT_EQ(Shown(), "");
}

TEST_F(UDPPortTest, ReceiveInterfaceHasItsDefaultsAndSendsNothing)
{
    TUDPRecv receiver;
    EXPECT_EQ(receiver.GetIP(), "192.168.2.8");
    EXPECT_EQ(receiver.GetUdpPort(), "15005");
    TUDPSend sender;
    EXPECT_EQ(sender.GetIP(), "192.168.2.7");
    EXPECT_EQ(sender.GetUdpPort(), "15005");
    sender.SetIP("127.0.0.1");
    sender.SetUdpPort("1");
    EXPECT_EQ(sender.GetIP(), "127.0.0.1");
    EXPECT_EQ(sender.GetUdpPort(), "1");
    EXPECT_EQ(PortList.size(), 2u);
}

TEST_F(UDPPortTest, ABindThatFailsLeavesTheReceiverClosed)
{
    const std::string inUse = std::to_string(Device.Port);
    const std::pair<const char*, std::string> cases[] = {
        {"203.0.113.1", "15005"}, // not an address of this machine; bind only
        {"127.0.0.1", inUse},     // port in use
        {"127.0.0.1", "udp"},
    };
    for (const auto& [ip, port] : cases) {
        SCOPED_TRACE(std::string(ip) + ":" + port);
        auto* receiver = new TUDPRecv();
        receiver->IP = ip;
        receiver->UdpPort = port;
        receiver->Connect();
        EXPECT_FALSE(receiver->Connected);
        EXPECT_NE(receiver->Thread, nullptr) << "kept until Disconnect";
        receiver->Disconnect();
        EXPECT_EQ(receiver->Thread, nullptr);
        receiver->Destroy();
    }
}

TEST_F(UDPPortTest, DisconnectEndsTheReaderAndReleasesThePort)
{
    TUDPRecv* receiver = OpenReceiver();
    Device.SendTo(ReceiverPort, "#0F1;");
    ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("F1"); }));
    receiver->Connect(); // already open: stays as it is
    EXPECT_TRUE(receiver->Connected);
    receiver->Disconnect();
    EXPECT_FALSE(receiver->Connected);
    EXPECT_EQ(receiver->Thread, nullptr);

    TUDPBlockSocket again;
    again.Bind("127.0.0.1", std::to_string(ReceiverPort));
    EXPECT_EQ(again.LastError, 0) << again.LastErrorDesc();
}

TEST_F(UDPPortTest, SendInterfaceDeliversExactlyOneDatagramPerCommand)
{
    auto* sender = new TUDPSend();
    sender->IP = "127.0.0.1";
    sender->UdpPort = std::to_string(Device.Port);
    sender->Send("#1F1;"); // closed: nothing
    sender->Connect();
    ASSERT_TRUE(sender->Connected);
    sender->Send("#5STest12;");
    sender->Send("#13F1;");
    std::string got;
    ASSERT_TRUE(Device.Receive(got, 1000));
    EXPECT_EQ(got, "#5STest12;");
    ASSERT_TRUE(Device.Receive(got, 1000));
    EXPECT_EQ(got, "#13F1;");
    sender->Disconnect();
    EXPECT_EQ(sender->Socket, nullptr);
    sender->Send("#2F1;");
    EXPECT_FALSE(Device.Receive(got, 50)) << "nothing else arrived: " << got;
}

TEST_F(UDPPortTest, SendInterfaceFailsOnAnUnresolvableAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"300.1.2.3", "15005"}, {"not an address", "15005"}, {"127.0.0.1", "x"}};
    for (const auto& [ip, port] : cases) {
        SCOPED_TRACE(std::string(ip) + ":" + port);
        TUDPSend sender;
        sender.IP = ip;
        sender.UdpPort = port;
        sender.Connect();
        EXPECT_FALSE(sender.Connected);
        EXPECT_EQ(sender.Socket, nullptr);
    }
}
