// The UDP interfaces on loopback: one command per datagram on the receive interface's reader
// thread with the terminal view's copy, and one datagram per command from the send interface.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>

#include "PortTestSupport.h"
#include "common/uErrorText.h"
#include "interfaces/uHostResolver.h"
#include "interfaces/uUDPBlockSocket.h"
#include "interfaces/uUDPPort.h"

using namespace PortTest;

namespace {

// Runs the receive and send interfaces over real loopback datagrams and checks what reaches the
// console, the channel table, the terminal text and the peer. Device is that peer: it sends to the
// port kept in ReceiverPort and receives what a sender puts out. A receiver has to be connected
// before it is started, while the senders here transmit without Start. Results appear on another
// thread, so tests wait for them, mostly through Sync, whose command is sent last and so is
// handled last. Tests about host names replace the global THostResolver::Lookup and, for time
// limits, WaitMs before they connect.
class UDPPortTest : public TInterfaceTest {
protected:
    TUDPRecv* OpenReceiver(bool showInTerminal = true)
    {
        auto* port = new TUDPRecv();
        port->IP = "127.0.0.1";
        port->UdpPort = std::to_string(FreeUdpPort());
        port->ShowInTerminal = showInTerminal;
        // ASSERT_TRUE is not possible in a function that returns a value, so a failed connect is
        // recorded and the caller still gets the port.
        EXPECT_TRUE(ConnectNow(port)) << port->GetFailureReason();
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
    // Stays 0 until OpenReceiver or the test itself sets it. Sync sends to this port, so it must
    // be set first.
    int ReceiverPort = 0;
};

// Connects a new interface of the kind to ip and port and destroys it again: the reason it
// failed, empty when it connected.
template <class TKind> std::string ConnectOnce(const std::string& ip, const std::string& portText)
{
    auto* port = new TKind();
    port->IP = ip;
    port->UdpPort = portText;
    ConnectNow(port);
    // Copied before Destroy, since the port cannot be asked afterwards. The outcome of ConnectNow
    // is not used: the next check demands that Connected and an empty reason agree.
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
    // "#0S" is 3 characters, so 3 + 251 + 1 gives exactly 255. One more 'y' below moves the ";" to
    // position 256, where it no longer counts and the command has no end.
    const std::string fits = "#0S" + std::string(251, 'y') + ";";     // 255 characters
    const std::string overlong = "#0S" + std::string(252, 'y') + ";"; // ";" at 256
    const std::string longTail = "#0F4;" + std::string(600, 'z');
    // The console gets a command without "#", channel digit and ";", so the 255 characters of fits
    // become "S" and 251 'y', which is substr(2, 252). In the control byte case the line feed,
    // \x01 and NUL each turn into one blank: "A\nB\x01\0" is decoded as "A B  ". Its length 10 is
    // explicit because of the NUL.
    const TDatagramCase cases[] = {
        {"a plain command", {"#0F12,3;"}, {"F12,3"}, ""},
        {"a second command in the datagram is only shown", {"#0F1;#0F2;"}, {"F1"}, ""},
        {"two characters on each side: nine shown once", {"ab#0F1;cd"}, {"F1"}, ""},
        {"no # means no command", {"abc"}, {}, ""},
        {"# without a later ; means no command", {"#0F1"}, {}, ""},
        {"a command split over two datagrams is never decoded", {"#0F1", "2;"}, {}, ""},
        {"control bytes reach the decoder as blanks and the terminal unchanged",
         {std::string("#0SA\nB\x01\0;\r", 10)}, {"SA B  "}, ""},
        {"a command of 255 characters is decoded", {fits}, {fits.substr(2, 252)}, ""},
        {"only the first 255 characters count", {overlong}, {}, overlong.substr(0, 255)},
        {"a long tail is cut unseen", {longTail}, {"F4"}, longTail.substr(0, 255)},
    };
    OpenReceiver();
    for (const TDatagramCase& c : cases) {
        SCOPED_TRACE(c.Label);
        {
            // The inner block gives Mutex back before anything is sent, so it is not held while
            // Sync waits for new entries.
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
        // Terminal text is compared as one string over all datagrams of the case, followed by the
        // command of Sync. A case names its own text only where the cut at 255 characters makes it
        // differ from what was sent.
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
    // Neither object is connected in this test. Constructing them is enough to enter them in
    // PortList, which is why it holds two at the end.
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
    // Device has been bound to this port since the fixture was built, so a second bind to it must
    // fail.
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
        EXPECT_FALSE(ConnectNow(receiver));
        EXPECT_NE(receiver->Thread, nullptr) << "kept until Disconnect";
        // A failed connect leaves its thread object in place, so Disconnect is needed here
        // although the port was never open.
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
    // Must do nothing on an open port: a second bind to the same number would fail and could take
    // the working connection down.
    receiver->Connect(); // already open: stays as it is
    EXPECT_TRUE(receiver->Connected);
    receiver->Disconnect();
    EXPECT_FALSE(receiver->Connected);
    EXPECT_EQ(receiver->Thread, nullptr);

    // Binding the same port again succeeds only if the receiver's socket is already closed, so
    // this shows that Disconnect has finished the job by the time it returns.
    TUDPBlockSocket again;
    again.Bind("127.0.0.1", std::to_string(ReceiverPort));
    EXPECT_EQ(again.LastError, 0) << again.LastErrorDesc();
}

TEST_F(UDPPortTest, SendInterfaceDeliversExactlyOneDatagramPerCommand)
{
    auto* sender = new TUDPSend();
    sender->IP = "127.0.0.1";
    sender->UdpPort = std::to_string(Device.Port);
    // Has to be dropped rather than kept for later: otherwise it would be the first datagram
    // Device receives after the connect, ahead of "#5STest12;".
    sender->Send("#1F1;"); // closed: nothing
    ASSERT_TRUE(ConnectNow(sender));
    sender->Send("#5STest12;");
    sender->Send("#13F1;");
    std::string got;
    // Each Receive takes one datagram, so the exact comparison also shows that two commands sent
    // in a row are not joined.
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#5STest12;");
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#13F1;");
    sender->Disconnect();
    EXPECT_EQ(sender->Thread, nullptr);
    sender->Send("#2F1;");
    EXPECT_FALSE(Device.Receive(got, 50)) << "nothing else arrived: " << got;
}

TEST_F(UDPPortTest, AnAddressThatNamesNoHostFailsTheConnectWithTheReason)
{
    // Gives the same error for every name. The numeric cases expect a different text, which proves
    // that they are refused before the look-up is called.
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
    // Atomic because the look-up may run on another thread than the test. It is captured by
    // reference, so the look-up has to be over before the test returns; the successful connect
    // ensures that.
    std::atomic<int> lookups{0};
    THostResolver::Lookup = [&lookups](const std::string& name, int port, int type, bool passive) {
        ++lookups;
        EXPECT_EQ(name, "device.example");
        return THostResolver::SystemLookup("127.0.0.1", port, type, passive); // a literal: no query
    };
    auto* sender = new TUDPSend();
    sender->IP = "device.example";
    sender->UdpPort = std::to_string(Device.Port);
    ASSERT_TRUE(ConnectNow(sender)) << sender->GetFailureReason();
    // Counted before the first Send and again after both commands, so a look-up made for a command
    // would show as a higher number.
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
    // Shared with the look-up function, which holds a copy of the pointer: the look-up is still
    // blocked when the connect has given up, and the mutex and condition must exist until it is
    // through.
    auto service = std::make_shared<TSlowService>();
    THostResolver::Lookup = [service](const std::string&, int, int, bool) {
        std::unique_lock lock(service->Mutex);
        service->Changed.wait_for(lock, std::chrono::seconds(30), [&] { return service->Released; });
        service->Returned = true;
        service->Changed.notify_all();
        return TResolved{}; // too late to matter
    };
    // Far shorter than the 30 seconds the look-up may block, so it is the connect's own limit that
    // ends the wait.
    THostResolver::WaitMs = 200;
    auto* sender = new TUDPSend();
    sender->IP = "slow.example";
    sender->UdpPort = "15005";
    EXPECT_FALSE(ConnectNow(sender));
    EXPECT_EQ(sender->GetFailureReason(),
              "UDP-Senden slow.example Port 15005: Zeitüberschreitung bei der Namensauflösung");

    // The lock is held while Released is set and given back inside wait_for, which lets the
    // blocked look-up continue and set Returned. The test thus ends only after the look-up has
    // woken.
    std::unique_lock lock(service->Mutex);
    service->Released = true;
    service->Changed.notify_all();
    EXPECT_TRUE(service->Changed.wait_for(lock, std::chrono::seconds(5), [&] { return service->Returned; }));
}

TEST_F(UDPPortTest, PortsOutsideOneTo65535FailTheConnectWithTheirReason)
{
    // Each text would pass under some careless conversion: cut to 16 bits, 112539 becomes 47003
    // and 65536 becomes 0; cut to 32 bits, 4294967297 becomes 1. The run of nines exceeds 64 bits,
    // and the usual C conversions accept a sign or a leading blank.
    for (const char* text : {"112539", "65536", "0", "4294967297", "99999999999999999999999", "-1", " 80"}) {
        SCOPED_TRACE(text);
        const std::string reason = " Port " + std::string(text) + ": Port nicht im Bereich 1 bis 65535";
        EXPECT_EQ(ConnectOnce<TUDPRecv>("127.0.0.1", text), "UDP-Empfang 127.0.0.1" + reason);
        EXPECT_EQ(ConnectOnce<TUDPSend>("127.0.0.1", text), "UDP-Senden 127.0.0.1" + reason);
    }
    // The bounds themselves are valid. Only the sender is tried, since connecting a UDP socket
    // needs no listener, whereas binding port 1 usually takes special rights.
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
    ASSERT_TRUE(ConnectNow(receiver)) << receiver->GetFailureReason();
    receiver->Start();
    ReceiverPort = std::stoi(receiver->UdpPort);
    Device.SendTo(ReceiverPort, "#5F12,5;"); // sent to 127.0.0.1
    Sync();
    EXPECT_DOUBLE_EQ(ChannelValue(5), 12.5);

    auto* sender = new TUDPSend();
    sender->IP = "localhost";
    sender->UdpPort = std::to_string(Device.Port);
    ASSERT_TRUE(ConnectNow(sender)) << sender->GetFailureReason();
    sender->Send("#6F1;");
    std::string got;
    ASSERT_TRUE(Device.Receive(got, 20000)); // arrives at 127.0.0.1
    EXPECT_EQ(got, "#6F1;");
}

TEST_F(UDPPortTest, IPv6LiteralsWithAndWithoutBracketsCarryDatagrams)
{
    if (!LoopbackV6Available())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    // Both spellings must lead to the same address. Sender and receiver talk to each other here,
    // because Device sits on the IPv4 loopback.
    for (const char* ip : {"::1", "[::1]"}) {
        SCOPED_TRACE(ip);
        auto* receiver = new TUDPRecv();
        receiver->IP = ip;
        receiver->UdpPort = std::to_string(FreeUdpPort());
        ASSERT_TRUE(ConnectNow(receiver)) << receiver->GetFailureReason();
        receiver->Start();
        auto* sender = new TUDPSend();
        sender->IP = ip;
        sender->UdpPort = receiver->UdpPort;
        ASSERT_TRUE(ConnectNow(sender)) << sender->GetFailureReason();
        sender->Send("#0Sv6;");
        EXPECT_TRUE(WaitUntil([this] { return ConsoleEndsWith("Sv6"); }));
        sender->Destroy();
        receiver->Destroy();
        // Without clearing, the "Sv6" of the first round would satisfy the wait of the second
        // before its datagram had arrived.
        std::lock_guard lock(Mutex);
        ConsoleLog.clear();
    }
}

namespace {

// A name service that answers only when the test lets it: every look-up waits until released
// (or a minute has passed) and then names 127.0.0.1. It counts the look-ups that started.
struct THeldNameService {
    // Guards the flag and both counters, which the test and the look-up threads share.
    std::mutex Mutex;
    // Signals both ways: a release to the waiting look-ups and a finished wait to AllReturned.
    // Waiters with different conditions share it, hence notify_all.
    std::condition_variable Changed;
    bool Released = false;
    int Started = 0;
    int Returned = 0;

    // The caller passes the shared pointer to this same object. The returned function keeps a
    // copy, so a look-up that outlasts the interface still finds its mutex and counters.
    THostResolver::TLookup Lookup(std::shared_ptr<THeldNameService> self)
    {
        return [self](const std::string&, int port, int type, bool passive) {
            std::unique_lock lock(self->Mutex);
            ++self->Started;
            self->Changed.wait_for(lock, std::chrono::minutes(1), [&] { return self->Released; });
            ++self->Returned;
            self->Changed.notify_all();
            return THostResolver::SystemLookup("127.0.0.1", port, type, passive); // a literal: no query
        };
    }
    void Release()
    {
        // Setting the flag under the lock keeps a look-up from missing the signal between its
        // check and its sleep. The flag stays set, so later look-ups pass without waiting.
        std::lock_guard lock(Mutex);
        Released = true;
        Changed.notify_all();
    }
    int StartedCount()
    {
        std::lock_guard lock(Mutex);
        return Started;
    }
    // Waits until every look-up has returned, so none outlives the test.
    bool AllReturned()
    {
        // With no look-up started, 0 == 0 is true at once. Callers therefore wait for StartedCount
        // first.
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, std::chrono::seconds(20), [&] { return Returned == Started; });
    }
};

} // namespace

TEST_F(UDPPortTest, AConnectWithASlowNameServiceReturnsAtOnceAndConnectsOnceTheNameIsThere)
{
    auto service = std::make_shared<THeldNameService>();
    THostResolver::Lookup = service->Lookup(service);
    // Long enough that the time limit cannot end either connect while the test holds the name
    // back.
    THostResolver::WaitMs = 60000;
    auto* sender = new TUDPSend();
    sender->IP = "device.example";
    sender->UdpPort = std::to_string(Device.Port);
    auto* receiver = new TUDPRecv();
    receiver->IP = "device.example";
    receiver->UdpPort = std::to_string(FreeUdpPort());
    // The casts give both pointers one common type, which the braced list needs.
    for (TThreadedPort* port : {static_cast<TThreadedPort*>(sender), static_cast<TThreadedPort*>(receiver)}) {
        port->Connect();
        EXPECT_TRUE(port->ConnectPending()) << "the name is not there yet";
        EXPECT_FALSE(port->Connected);
    }
    // Two interfaces make two look-ups even though they ask for the same name: a look-up is shared
    // within an interface, not between them.
    ASSERT_TRUE(WaitUntil([&] { return service->StartedCount() == 2; }));
    service->Release();
    ASSERT_TRUE(WaitUntil([&] { return !sender->ConnectPending() && !receiver->ConnectPending(); }));
    ASSERT_TRUE(sender->Connected) << sender->GetFailureReason();
    ASSERT_TRUE(receiver->Connected) << receiver->GetFailureReason();
    // Start waits until the pending connect has succeeded, as the reader needs the bound socket.
    receiver->Start();

    sender->Send("#0SDa;");
    std::string got;
    ASSERT_TRUE(Device.Receive(got, 20000));
    EXPECT_EQ(got, "#0SDa;");
    ReceiverPort = std::stoi(receiver->UdpPort);
    Sync();
    EXPECT_TRUE(service->AllReturned());
}

TEST_F(UDPPortTest, WhileTheNameServiceHangsEveryConnectWaitsForTheOneLookUpOfItsInterface)
{
    auto service = std::make_shared<THeldNameService>();
    THostResolver::Lookup = service->Lookup(service);
    // Each of the four attempts gives up after about 50 ms, while the service holds its answer for
    // up to a minute. The first look-up is thus still running during all of them.
    THostResolver::WaitMs = 50;
    auto* sender = new TUDPSend();
    sender->IP = "device.example";
    sender->UdpPort = std::to_string(Device.Port);
    // Attempt after attempt gives up on the name, as reconnecting to a lost device does.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(ConnectNow(sender));
        EXPECT_EQ(sender->GetFailureReason(), "UDP-Senden device.example Port " + sender->UdpPort +
                                                  ": Zeitüberschreitung bei der Namensauflösung");
        // Ends the attempt but not the look-up behind it, which the next attempt finds still under
        // way.
        sender->Disconnect();
    }
    // The look-up may start a little later on its own thread. Without this wait, the count below
    // could be read while it is still 0.
    ASSERT_TRUE(WaitUntil([&] { return service->StartedCount() >= 1; }));
    EXPECT_EQ(service->StartedCount(), 1) << "one look-up, not one per attempt";

    // The answer that comes late serves the next attempt.
    service->Release();
    ASSERT_TRUE(service->AllReturned());
    EXPECT_TRUE(ConnectNow(sender)) << sender->GetFailureReason();
    // Still 1 after the successful connect: the address came from the look-up begun in the first
    // attempt, not from a new one.
    EXPECT_EQ(service->StartedCount(), 1);
}

TEST_F(UDPPortTest, ADisconnectEndsAConnectThatWaitsForTheNameAtOnce)
{
    auto service = std::make_shared<THeldNameService>();
    THostResolver::Lookup = service->Lookup(service);
    THostResolver::WaitMs = 60000;
    auto* receiver = new TUDPRecv();
    receiver->IP = "device.example";
    receiver->UdpPort = std::to_string(FreeUdpPort());
    receiver->Connect();
    // Makes sure the look-up has begun, so that Disconnect meets a connect that is really waiting
    // for the name.
    ASSERT_TRUE(WaitUntil([&] { return service->StartedCount() == 1; }));
    const auto start = TClock::now();
    receiver->Disconnect();
    // The bound only names the fault: a disconnect that waited for the name would take a minute.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(receiver->Thread, nullptr);
    EXPECT_FALSE(receiver->Connected);
    // The look-up goes on after the receiver has let go of it. It is released and awaited here so
    // that it does not block on into later tests.
    service->Release();
    EXPECT_TRUE(service->AllReturned());
}

TEST_F(UDPPortTest, AReceiveErrorThatPersistsMakesTheReceiverLostWithItsReason)
{
    TUDPRecv* receiver = new TUDPRecv();
    receiver->IP = "127.0.0.1";
    receiver->UdpPort = std::to_string(FreeUdpPort());
    // Only connected, not started: the descriptor is exchanged below before a reader uses it.
    ASSERT_TRUE(ConnectNow(receiver));
    // The socket's descriptor now names a file that is no socket: every receive fails with
    // ENOTSOCK, as a socket that keeps failing would.
    const int fd = static_cast<TUdpRecvLink&>(receiver->Thread->Transport()).Socket.Handle();
    const int notASocket = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(notASocket, 0);
    // dup2 closes the socket and puts /dev/null under the same number in one step. The link keeps
    // using that number and does not notice; the extra descriptor is then no longer needed.
    ASSERT_EQ(dup2(notASocket, fd), fd);
    close(notASocket);
    receiver->Start();

    ASSERT_TRUE(WaitUntil([receiver] { return receiver->ConnectionLost(); }));
    EXPECT_EQ(receiver->Thread->LostError(), ENOTSOCK);
    // With a pause of ErrorPauseMs after each failure, about ErrorPersistMs / ErrorPauseMs tries
    // fit into the time an error must last. The 2 leaves room for the tries at both ends; a loop
    // without pauses would exceed the bound by far.
    EXPECT_LE(receiver->Thread->FailedSteps(), TInterfaceThread::ErrorPersistMs / TInterfaceThread::ErrorPauseMs + 2)
        << "a failing receive pauses before it is tried again";
    ASSERT_TRUE(TIxPort::AnyConnectionLost());
    EXPECT_EQ(receiver->GetFailureReason(),
              "UDP-Empfang 127.0.0.1 Port " + receiver->UdpPort + ": " + SystemErrorText(ENOTSOCK));
    EXPECT_EQ(Presented(), std::vector<std::string>{}) << "a UDP interface opens no message box";
}
