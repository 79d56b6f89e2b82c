// Connection control: connecting and disconnecting every interface, the interfaces' events, the
// alive tick, waiting for a lost device and sending, with recording interfaces, instruments
// and view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/uConnection.h"
#include "interfaces/uPorts.h"
#include "protocol/TerminalFixture.h"

namespace {
// An interface whose opening can fail and whose connection can be lost, recording what it is
// asked to do. Connecting, starting and sending follow the port base's contract.
class TTestPort : public TIxPort {
public:
    explicit TTestPort(std::vector<std::string>* journal, std::string name = "port")
        : Name(std::move(name)), Journal(journal) {}

    void Connect() override
    {
        ++Connects;
        Opening = Slow;
        Connected = !Slow && !FailToConnect;
    }
    bool ConnectPending() override { return Opening; }
    // A slow port's thread has opened it (or failed to) and announces it.
    void FinishOpening()
    {
        Opening = false;
        Connected = !FailToConnect;
        TIxPort::AnnounceStateChange();
    }
    void Disconnect() override
    {
        if (Connected)
            ++Disconnects;
        Connected = false;
        Opening = false;
    }
    void Start() override
    {
        ++Starts;
        if (WhenStarted)
            WhenStarted();
    }
    bool ConnectionLost() override { return Connected && Lost; }
    // The connection ends, as an interface's thread announces it.
    void Lose()
    {
        Lost = true;
        TIxPort::AnnounceStateChange();
    }
    void Send(std::string_view command) override
    {
        if (Connected)
            Journal->push_back(Name + " " + std::string(command));
    }

    std::string Name;
    std::vector<std::string>* Journal;
    std::function<void()> WhenStarted; // a reader delivering at once
    bool FailToConnect = false;
    bool Slow = false;    // Connect leaves it opening until FinishOpening
    bool Opening = false;
    bool Lost = false;
    int Connects = 0;
    int Disconnects = 0;
    int Starts = 0;
};

// The main window's side of connection control, recording what it is shown.
class TRecordingView : public TConnectionView {
public:
    void ShowConnectionState(TConnectionState state) override { States.push_back(state); }
    void ShowAlive(bool on) override { Alive.push_back(on); }
    void UpdateStatusFrames() override { ++StatusFrameUpdates; }

    std::vector<TConnectionState> States;
    std::vector<bool> Alive;
    int StatusFrameUpdates = 0;
};

using S = TConnectionState;

template <typename Condition> bool WaitFor(Condition condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

class ConnectionTest : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        Connection->View = &View;
        Streaming = AddElement("stream");
        Streaming->Streams = true;
        Streaming->Refreshed = true;
        Plain = AddElement("plain");
        Plain->Refreshed = true;
        Hidden = AddElement("hidden"); // not refreshed, not streaming
        RebuildRefreshList();
        Log.clear();
        TConnection::ReconnectIntervalMs = 50;
    }
    void TearDown() override
    {
        TConnection::ReconnectIntervalMs = 1000;
        Connection->View = nullptr;
        Connection->Disconnect();
        Ports.clear();
        TerminalFixture::TearDown();
    }
    TTestPort* AddPort(const std::string& name)
    {
        Ports.push_back(std::make_unique<TTestPort>(&Sent, name));
        return Ports.back().get();
    }

    TRecordingView View;
    TRecordingElement* Streaming = nullptr;
    TRecordingElement* Plain = nullptr;
    TRecordingElement* Hidden = nullptr;
    std::vector<std::unique_ptr<TTestPort>> Ports;
    std::vector<std::string> Sent;
};

TEST_F(ConnectionTest, ConnectWithNoInterfaceSucceedsAndTheHeartbeatBlinks)
{
    Connection->Connect();
    EXPECT_TRUE(Connection->Connected);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Connected}));
    EXPECT_EQ(View.StatusFrameUpdates, 1);
    EXPECT_TRUE(Connection->AliveTimer->isActive());
    EXPECT_EQ(Connection->AliveTimer->interval(), 400);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(Plain->StreamStarts, 0);

    ASSERT_TRUE(WaitFor([&] { return View.Alive.size() >= 2; }));
    EXPECT_NE(View.Alive[0], View.Alive[1]);
    EXPECT_GE(Streaming->Refreshes, 2);
    EXPECT_EQ(Hidden->Refreshes, 0);
    EXPECT_EQ(Streaming->RefreshOwner, Terminal); // refreshed under the decoder lock
}

TEST_F(ConnectionTest, StreamsStartBeforeTheReadersDeliverTheFirstValue)
{
    TTestPort* port = AddPort("port");
    int streamStartsSeenByReader = -1;
    port->WhenStarted = [&] { streamStartsSeenByReader = Streaming->StreamStarts; };
    Connection->Connect();
    EXPECT_EQ(port->Starts, 1);
    EXPECT_EQ(streamStartsSeenByReader, 1);
}

TEST_F(ConnectionTest, InterfaceThatCannotBeOpenedReturnsToDisconnectedAndStopsStreams)
{
    TTestPort* good = AddPort("good");
    TTestPort* bad = AddPort("bad");
    bad->FailToConnect = true;

    Connection->Connect();

    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Disconnected}));
    EXPECT_FALSE(good->Connected); // opened, then closed again with the others
    EXPECT_EQ(good->Disconnects, 1);
    EXPECT_EQ(good->Starts + bad->Starts, 0);
    EXPECT_EQ(Streaming->StreamStops, 1);
    EXPECT_EQ(Streaming->StreamStarts, 0);
    EXPECT_FALSE(Connection->AliveTimer->isActive());
}

TEST_F(ConnectionTest, ConnectWhileConnectedAndDisconnectWhileDisconnectedChangeNothing)
{
    TTestPort* port = AddPort("p");
    Connection->Disconnect();
    EXPECT_TRUE(View.States.empty());
    EXPECT_EQ(Streaming->StreamStops + Plain->Refreshes, 0);

    Connection->Connect();
    Connection->Connect();
    EXPECT_EQ(port->Connects, 1);
    EXPECT_EQ(port->Starts, 1);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Connected}));
}

// Connect returns while an interface opens; a second "Verbinden" meanwhile opens nothing again,
// and the interface's announcement completes the connect.
TEST_F(ConnectionTest, VerbindenWhileAnInterfaceOpensOpensItOnceAndItsAnnouncementConnects)
{
    TTestPort* fast = AddPort("fast");
    TTestPort* slow = AddPort("slow");
    slow->Slow = true;
    Connection->Connect();
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(View.States, std::vector<S>{S::Connecting});
    Connection->Connect();
    EXPECT_EQ(fast->Connects + slow->Connects, 2);

    slow->FinishOpening();
    ASSERT_TRUE(WaitFor([] { return Connection->Connected; }));
    EXPECT_EQ(fast->Starts + slow->Starts, 2);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Connected}));
}

// "Trennen" (or a sheet switch, New, Open, closing the window) while an interface opens closes
// every interface; the announcement of the abandoned open changes nothing.
TEST_F(ConnectionTest, DisconnectWhileAnInterfaceOpensClosesEveryInterface)
{
    TTestPort* fast = AddPort("fast");
    TTestPort* slow = AddPort("slow");
    slow->Slow = true;
    Connection->Connect();
    Connection->Disconnect();
    EXPECT_FALSE(fast->Connected);
    EXPECT_FALSE(slow->Opening);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Disconnected}));

    TIxPort::AnnounceStateChange();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(fast->Starts + slow->Starts, 0);
    EXPECT_EQ(Streaming->StreamStarts, 0);
    EXPECT_FALSE(Connection->AliveTimer->isActive());

    Connection->Connect(); // the next "Verbinden" connects as usual
    slow->FinishOpening();
    EXPECT_TRUE(WaitFor([] { return Connection->Connected; }));
}

TEST_F(ConnectionTest, DisconnectClosesInterfacesAndRefreshesEveryRefreshedElementOnce)
{
    TTestPort* port = AddPort("p");
    Connection->Connect();
    const int streamingBefore = Streaming->Refreshes;
    const int plainBefore = Plain->Refreshes;
    View.States.clear();

    Connection->Disconnect();

    EXPECT_FALSE(Connection->Connected);
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(Streaming->Refreshes, streamingBefore + 1);
    EXPECT_EQ(Plain->Refreshes, plainBefore + 1);
    EXPECT_EQ(Hidden->Refreshes, 0);
    EXPECT_EQ(Streaming->StreamStops, 1);
    EXPECT_FALSE(Connection->AliveTimer->isActive());
    EXPECT_EQ(View.States, (std::vector<S>{S::Disconnected})); // heartbeat hidden
    EXPECT_EQ(View.StatusFrameUpdates, 2);
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}

TEST_F(ConnectionTest, LostInterfaceEndsInDisconnectedWithoutUserAction)
{
    TTestPort* first = AddPort("a");
    TTestPort* lost = AddPort("b");
    Connection->Connect();
    ASSERT_TRUE(Connection->Connected);

    lost->Lose();
    ASSERT_TRUE(WaitFor([] { return !Connection->Connected; }));
    EXPECT_FALSE(first->Connected);
    EXPECT_FALSE(lost->Connected);
    EXPECT_EQ(View.States.back(), S::Disconnected);
    EXPECT_EQ(Streaming->StreamStops, 1);
}

TEST_F(ConnectionTest, SendReachesEveryInterfaceInListOrderOnlyWhileConnected)
{
    AddPort("a");
    AddPort("b");
    Connection->Send("#13F1;");
    EXPECT_TRUE(Sent.empty());

    Connection->Connect();
    Connection->Send("#13F1;");
    Connection->Send("#2SHallo; x");
    EXPECT_EQ(Sent, (std::vector<std::string>{"a #13F1;", "b #13F1;", "a #2SHallo; x", "b #2SHallo; x"}));

    Connection->Disconnect();
    Connection->Send("#13F0;");
    EXPECT_EQ(Sent.size(), 4u);
}

TEST_F(ConnectionTest, ChannelValuesSurviveDisconnectingAndConnectingAgain)
{
    TRecordingElement* sum = AddNumeric("s", 5, 0);
    // Second operand: channel 6 instead of the constant.
    sum->Tokens[1] = std::make_unique<TChannelToken>(6);
    sum->Postfix[1] = sum->Tokens[1].get();
    sum->Code.Build(sum->Postfix);
    Terminal->AddDependant(6, sum);

    Connection->Connect();
    DecodeLocked("#6F4;");
    Connection->Disconnect();
    Connection->Connect();
    DecodeLocked("#5F1;");
    EXPECT_EQ(sum->Value, 5.0);
}

// While the lost device is waited for, the other interfaces stay open: they keep taking what is
// sent and the streams keep running; only the lost one is opened again, and the formulas
// compiled at the first connect stand.
TEST_F(ConnectionTest, WaitingForALostDeviceKeepsTheOtherInterfacesOpen)
{
    TTestPort* steady = AddPort("steady");
    TTestPort* lost = AddPort("lost");
    lost->Reconnect = true;
    std::vector<int> opensSeen; // how often the lost port had been opened when the hook ran
    Connection->BeforeConnect = [&] { opensSeen.push_back(lost->Connects); };
    Connection->Connect();
    ASSERT_TRUE(Connection->Connected);

    lost->FailToConnect = true;
    lost->Lose();
    ASSERT_TRUE(WaitFor([] { return Connection->WaitingForDevice(); }));
    EXPECT_EQ(View.States.back(), S::Waiting);
    EXPECT_TRUE(steady->Connected);
    EXPECT_EQ(steady->Disconnects, 0);
    EXPECT_FALSE(lost->Connected);
    EXPECT_EQ(Streaming->StreamStops, 0);
    EXPECT_TRUE(Connection->AliveTimer->isActive());
    Connection->Send("#1F1;");
    EXPECT_EQ(Sent, std::vector<std::string>{"steady #1F1;"});
    ASSERT_TRUE(WaitFor([&] { return lost->Connects >= 3; }, TConnection::ReconnectIntervalMs * 2 + 20000));
    EXPECT_TRUE(Connection->WaitingForDevice());
    EXPECT_EQ(steady->Connects, 1);

    lost->Lost = false;
    lost->FailToConnect = false;
    ASSERT_TRUE(WaitFor([] { return Connection->Connected; }, TConnection::ReconnectIntervalMs + 20000));
    EXPECT_FALSE(Connection->WaitingForDevice());
    EXPECT_EQ(View.States.back(), S::Connected);
    EXPECT_EQ(steady->Connects, 1);
    EXPECT_EQ(steady->Starts, 1);
    EXPECT_EQ(lost->Starts, 2);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(Streaming->StreamStops, 0);
    EXPECT_EQ(opensSeen, std::vector<int>{0});
}

// A loss without "Automatisch neu verbinden" ends the connection, also while another device is
// waited for.
TEST_F(ConnectionTest, ALossWithoutReconnectWhileWaitingEndsTheConnection)
{
    TTestPort* steady = AddPort("steady");
    TTestPort* lost = AddPort("lost");
    lost->Reconnect = true;
    Connection->Connect();
    lost->FailToConnect = true;
    lost->Lose();
    ASSERT_TRUE(WaitFor([] { return Connection->WaitingForDevice(); }));

    steady->Lose();
    ASSERT_TRUE(WaitFor([] { return !Connection->WaitingForDevice(); }));
    EXPECT_FALSE(Connection->Connected);
    EXPECT_FALSE(steady->Connected);
    EXPECT_EQ(View.States.back(), S::Disconnected);
    EXPECT_EQ(Streaming->StreamStops, 1);
    EXPECT_FALSE(Connection->AliveTimer->isActive());
    const int tries = lost->Connects;
    QTimer probe; // the retry interval passes twice without an attempt
    int fired = 0;
    QObject::connect(&probe, &QTimer::timeout, [&fired] { ++fired; });
    probe.start(TConnection::ReconnectIntervalMs);
    ASSERT_TRUE(WaitFor([&fired] { return fired >= 2; }));
    EXPECT_EQ(lost->Connects, tries);
}
