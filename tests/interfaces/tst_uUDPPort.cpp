// The UDP interfaces on loopback: one command per datagram on the receive interface's reader
// thread with the terminal view's copy, and one datagram per command from the send interface.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "PortTestSupport.h"
#include "interfaces/uHostResolver.h"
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

// Connects a new interface of the kind to ip and port and destroys it again: the reason it
// failed, empty when it connected.
template <class TKind> std::string ConnectOnce(const std::string& ip, const std::string& portText)
{
    auto* port = new TKind();
    port->IP = ip;
    port->UdpPort = portText;
    port->Connect();
    const std::string reason = port->GetFailureReason();
    EXPECT_EQ(port->Connected, reason.empty());
    port->Destroy();
    return reason;
}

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
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#5STest12;");
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#13F1;");
    sender->Disconnect();
    EXPECT_EQ(sender->Socket, nullptr);
    sender->Send("#2F1;");
    EXPECT_FALSE(Device.Receive(got, 50)) << "nothing else arrived: " << got;
}

TEST_F(UDPPortTest, AnAddressThatNamesNoHostFailsTheConnectWithTheReason)
{
    THostResolver::Lookup = [](const std::string&, int, int, bool) {
        TResolved unknown;
        unknown.Error = "Name or service not known";
        return unknown;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"300.1.2.3", "keine gültige IP-Adresse"}, // no name server is asked about it
        {"1.2.3.4.5", "keine gültige IP-Adresse"},
        {"device.invalid", "Name or service not known"},
        {"not an address", "Name or service not known"},
        {"", "keine Adresse angegeben"},
    };
    for (const auto& [ip, reason] : cases) {
        SCOPED_TRACE(ip);
        EXPECT_EQ(ConnectOnce<TUDPSend>(ip, "15005"), "UDP-Senden " + std::string(ip) + " Port 15005: " + reason);
        EXPECT_EQ(ConnectOnce<TUDPRecv>(ip, "15005"), "UDP-Empfang " + std::string(ip) + " Port 15005: " + reason);
    }
}

TEST_F(UDPPortTest, AHostNameIsLookedUpAtConnectAndItsAddressUsed)
{
    std::atomic<int> lookups{0};
    THostResolver::Lookup = [&lookups](const std::string& name, int port, int type, bool passive) {
        ++lookups;
        EXPECT_EQ(name, "device.example");
        return THostResolver::SystemLookup("127.0.0.1", port, type, passive); // a literal: no query
    };
    auto* sender = new TUDPSend();
    sender->IP = "device.example";
    sender->UdpPort = std::to_string(Device.Port);
    sender->Connect();
    ASSERT_TRUE(sender->Connected) << sender->GetFailureReason();
    EXPECT_EQ(lookups, 1);
    sender->Send("#7F3;");
    sender->Send("#7F4;");
    std::string got;
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#7F3;");
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#7F4;");
    EXPECT_EQ(lookups, 1) << "looked up once per connect, not per command";
}

TEST_F(UDPPortTest, ASlowNameServiceFailsTheConnectWithinTheWaitAndLeavesNothingBehind)
{
    struct TSlowService {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Released = false;
        bool Returned = false;
    };
    auto service = std::make_shared<TSlowService>();
    THostResolver::Lookup = [service](const std::string&, int, int, bool) {
        std::unique_lock lock(service->Mutex);
        service->Changed.wait_for(lock, std::chrono::seconds(30), [&] { return service->Released; });
        service->Returned = true;
        service->Changed.notify_all();
        return TResolved{}; // too late to matter
    };
    THostResolver::WaitMs = 200;
    auto* sender = new TUDPSend();
    sender->IP = "slow.example";
    sender->UdpPort = "15005";
    const auto start = TClock::now();
    sender->Connect();
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(2)) << "the window is never held for long";
    EXPECT_FALSE(sender->Connected);
    EXPECT_EQ(sender->GetFailureReason(),
              "UDP-Senden slow.example Port 15005: Zeitüberschreitung bei der Namensauflösung");

    std::unique_lock lock(service->Mutex);
    service->Released = true;
    service->Changed.notify_all();
    EXPECT_TRUE(service->Changed.wait_for(lock, std::chrono::seconds(5), [&] { return service->Returned; }));
}

TEST_F(UDPPortTest, PortsOutsideOneTo65535FailTheConnectWithTheirReason)
{
    for (const char* text : {"112539", "65536", "0", "4294967297", "99999999999999999999999", "-1", " 80"}) {
        SCOPED_TRACE(text);
        const std::string reason = " Port " + std::string(text) + ": Port nicht im Bereich 1 bis 65535";
        EXPECT_EQ(ConnectOnce<TUDPRecv>("127.0.0.1", text), "UDP-Empfang 127.0.0.1" + reason);
        EXPECT_EQ(ConnectOnce<TUDPSend>("127.0.0.1", text), "UDP-Senden 127.0.0.1" + reason);
    }
    for (const char* text : {"1", "65535"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConnectOnce<TUDPSend>("127.0.0.1", text), "") << "connected";
    }
}

TEST_F(UDPPortTest, LocalhostNamesTheLoopbackForReceivingAndSending)
{
    auto* receiver = new TUDPRecv();
    receiver->IP = "localhost";
    receiver->UdpPort = std::to_string(FreeUdpPort());
    receiver->Connect();
    ASSERT_TRUE(receiver->Connected) << receiver->GetFailureReason();
    receiver->Start();
    ReceiverPort = std::stoi(receiver->UdpPort);
    Device.SendTo(ReceiverPort, "#5F12,5;"); // sent to 127.0.0.1
    Sync();
    EXPECT_DOUBLE_EQ(ChannelValue(5), 12.5);

    auto* sender = new TUDPSend();
    sender->IP = "localhost";
    sender->UdpPort = std::to_string(Device.Port);
    sender->Connect();
    ASSERT_TRUE(sender->Connected) << sender->GetFailureReason();
    sender->Send("#6F1;");
    std::string got;
    ASSERT_TRUE(Device.Receive(got, 20000)); // arrives at 127.0.0.1
    EXPECT_EQ(got, "#6F1;");
}

TEST_F(UDPPortTest, IPv6LiteralsWithAndWithoutBracketsCarryDatagrams)
{
    if (!LoopbackV6Available())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    for (const char* ip : {"::1", "[::1]"}) {
        SCOPED_TRACE(ip);
        auto* receiver = new TUDPRecv();
        receiver->IP = ip;
        receiver->UdpPort = std::to_string(FreeUdpPort());
        receiver->Connect();
        ASSERT_TRUE(receiver->Connected) << receiver->GetFailureReason();
        receiver->Start();
        auto* sender = new TUDPSend();
        sender->IP = ip;
        sender->UdpPort = receiver->UdpPort;
        sender->Connect();
        ASSERT_TRUE(sender->Connected) << sender->GetFailureReason();
        sender->Send("#0Sv6;");
        EXPECT_TRUE(WaitUntil([this] { return ConsoleEndsWith("Sv6"); }));
        sender->Destroy();
        receiver->Destroy();
        std::lock_guard lock(Mutex);
        ConsoleLog.clear();
    }
}
