// Reader threads under load: a serial and a UDP receive interface flooded from outside while
// the GUI thread refreshes the instruments under the decoder lock and sends on the serial
// port; destroying an open interface and disconnecting everything end every reader cleanly.
#include <gtest/gtest.h>

#include <thread>

#include "PortTestSupport.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uComPort.h"
#include "interfaces/uUDPPort.h"

using namespace PortTest;

namespace {

// A text instrument on one channel. SetText runs on a reader thread under the decoder lock;
// the refresh's copy step runs on the GUI thread under the same lock and checks it never sees
// a torn update.
class TProbeElement : public TIxElementBase {
public:
    explicit TProbeElement(int channel)
    {
        InputKind = 2;
        SourceValid = true;
        Channels.Add(channel);
        Refreshed = true;
    }
    void SetText(std::string_view text) override
    {
        Text.assign(text);
        ++Received;
        const long number = std::stol(std::string(text.substr(1)));
        InOrder = InOrder && number == Last + 1;
        Increasing = Increasing && number > Last;
        Last = number;
        LastCopy = Last; // written together with Last under the lock
    }
    void TakeSnapshot() override
    {
        ++Refreshes;
        Consistent = Consistent && LastCopy == Last &&
                     (Received == 0 || Text == Text.substr(0, 1) + std::to_string(Last));
    }

    long Received = 0; // under the decoder lock
    long Last = 0;
    long LastCopy = 0;
    bool InOrder = true;    // every number once, in sequence
    bool Increasing = true; // numbers may be missing, never repeated or reordered
    bool Consistent = true;
    long Refreshes = 0; // GUI thread
};

class PortsThreadsTest : public TInterfaceTest {
protected:
    void TearDown() override
    {
        for (TProbeElement* probe : Probes)
            probe->Destroy();
        TInterfaceTest::TearDown();
    }

    TProbeElement* AddProbe(int channel)
    {
        auto* probe = new TProbeElement(channel);
        {
            TDecoderLock lock(this);
            Terminal->AddDependant(channel, probe);
        }
        RebuildRefreshList();
        Probes.push_back(probe);
        return probe;
    }

    long ReceivedBy(TProbeElement* probe)
    {
        TDecoderLock lock(this);
        return probe->Received;
    }

    std::vector<TProbeElement*> Probes;
};

} // namespace

TEST_F(PortsThreadsTest, FloodedReadersRefreshesAndSendsShareTheLocksCleanly)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TProbeElement* serialProbe = AddProbe(5);
    TProbeElement* udpProbe = AddProbe(6);

    auto* serial = new TComPort();
    serial->PortName = pty.SlavePath;
    serial->ShowInTerminal = true;
    auto* udp = new TUDPRecv();
    udp->IP = "127.0.0.1";
    udp->UdpPort = std::to_string(FreeUdpPort());
    ASSERT_TRUE(TIxPort::ConnectAll());
    TIxPort::StartAll();

    constexpr long SerialCommands = 20000;
    // The device threads are stopped and joined however the test ends, also by a failed ASSERT.
    std::jthread serialDevice([&] {
        std::string burst;
        for (long n = 1; n <= SerialCommands; ++n) {
            burst += "noise#5SS" + std::to_string(n) + ";";
            if (burst.size() > 4000) {
                pty.Write(burst);
                burst.clear();
            }
        }
        pty.Write(burst);
    });
    std::jthread udpDevice([&](std::stop_token flooding) {
        TLoopbackUdp device;
        const int port = std::stoi(udp->UdpPort);
        for (long n = 1; !flooding.stop_requested(); ++n) {
            device.SendTo(port, "#6SU" + std::to_string(n) + ";");
            if (n % 64 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // What the serial interface sends is read back whole on the device side.
    std::string expectedSent;
    std::jthread sentReader([&] { expectedSent = pty.Read(200 * 6, 20000); });

    for (int i = 0; i < 200; ++i) {
        Connection->AliveTick();
        TIxPort::SendAll("#7F1;\n");
    }
    ASSERT_TRUE(WaitUntil([&] { return ReceivedBy(serialProbe) == SerialCommands; },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(WaitUntil([&] { return ReceivedBy(udpProbe) > 100; }));
    serialDevice.join();
    sentReader.join();
    Connection->AliveTick();

    std::string sent;
    for (int i = 0; i < 200; ++i)
        sent += "#7F1;\n";
    EXPECT_EQ(expectedSent, sent);

    // Destroying the open UDP interface ends its reader although datagrams keep coming.
    udp->Destroy();
    EXPECT_EQ(PortList.size(), 1u);
    const long udpAfterDestroy = ReceivedBy(udpProbe);
    udpDevice.request_stop();
    udpDevice.join();

    TIxPort::DisconnectAll();
    EXPECT_FALSE(serial->Connected);
    EXPECT_EQ(serial->Thread, nullptr);
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr) << "nobody still holds the decoder lock";
    EXPECT_EQ(ReceivedBy(udpProbe), udpAfterDestroy);

    TDecoderLock lock(this);
    EXPECT_EQ(serialProbe->Received, SerialCommands) << "no serial command lost";
    EXPECT_TRUE(serialProbe->InOrder);
    EXPECT_TRUE(udpProbe->Increasing) << "datagrams may be dropped by the system, never reordered";
    EXPECT_TRUE(serialProbe->Consistent);
    EXPECT_TRUE(udpProbe->Consistent);
    EXPECT_GT(serialProbe->Refreshes, 200);
}

TEST_F(PortsThreadsTest, RepeatedConnectAndDisconnectUnderTrafficLeavesNoReaderBehind)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TProbeElement* probe = AddProbe(6);
    auto* serial = new TComPort();
    serial->PortName = pty.SlavePath;
    auto* udp = new TUDPRecv();
    udp->IP = "127.0.0.1";
    udp->UdpPort = std::to_string(FreeUdpPort());

    // Stopped and joined however the test ends, also by a failed ASSERT.
    std::jthread devices([&](std::stop_token flooding) {
        TLoopbackUdp device;
        const int port = std::stoi(udp->UdpPort);
        for (long n = 1; !flooding.stop_requested(); ++n) {
            device.SendTo(port, "#6SU" + std::to_string(n) + ";");
            if (n % 32 == 0) {
                pty.TryWrite("#0F1;#0F2;"); // the port may be closed just now
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
    });
    long before = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(TIxPort::ConnectAll());
        TIxPort::StartAll();
        EXPECT_TRUE(WaitUntil([&] { return ReceivedBy(probe) > before; }));
        Connection->AliveTick();
        TIxPort::DisconnectAll();
        EXPECT_EQ(serial->Thread, nullptr);
        EXPECT_EQ(udp->Thread, nullptr);
        before = ReceivedBy(probe);
    }
    devices.request_stop();
    devices.join();
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
    EXPECT_GE(before, 8);
}
