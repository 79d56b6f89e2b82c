#pragma once
// What a sending instrument talks to in a test: a UDP-send interface aimed at a socket of the
// test on 127.0.0.1 and a serial interface on a pseudo-terminal whose other side the test
// reads, both in the interface list, so every command the channel table sends reaches both.
// The instruments live on a shown sheet of the instrument host.
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/InstrumentTestHost.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uUDPPort.h"

class SendingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pty.Ok());
        InitFormulaTables();
        THostResolver::Lookup = &PortTest::OfflineLookup;
        Udp = new TUDPSend();
        Udp->IP = "127.0.0.1";
        Udp->UdpPort = std::to_string(Device.Port);
        Serial = new TComPort();
        Serial->PortName = Pty.SlavePath;
        Host.Sheet.show();
    }

    void TearDown() override
    {
        Connection->Disconnect();
        TInstrumentHost::DestroyElements();
        TIxPort::FreeAll();
        THostResolver::Lookup = &THostResolver::SystemLookup;
    }

    // Compiles the formulas as the run sheet does, then opens both interfaces.
    void Connect()
    {
        BuildDependencies();
        Connection->Connect();
        // The interfaces connect on their own threads.
        ASSERT_TRUE(QTest::qWaitFor([] { return Connection->Connected; }, 20000));
    }

    // Up to count datagrams, waiting for each as long as timeoutMs.
    std::vector<std::string> Datagrams(size_t count, int timeoutMs)
    {
        std::vector<std::string> got;
        for (std::string datagram; got.size() < count && Device.Receive(datagram, timeoutMs);)
            got.push_back(datagram);
        return got;
    }

    // Both interfaces carried exactly these commands, in this order: each one is waited for,
    // then a short look finds nothing after them (an extra command would be on its way by then
    // on an idle machine).
    void ExpectSent(const std::vector<std::string>& commands)
    {
        EXPECT_EQ(Datagrams(commands.size(), 20000), commands);
        EXPECT_EQ(Datagrams(1, 150), std::vector<std::string>{}) << "nothing more was sent";
        std::string joined;
        for (const std::string& command : commands)
            joined += command;
        EXPECT_EQ(Pty.Read(joined.size(), 20000), joined);
        EXPECT_EQ(Pty.Read(1, 150), "") << "nothing more was sent";
    }

    TInstrumentHost Host;
    PortTest::TLoopbackUdp Device;
    PortTest::TPty Pty;
    TUDPSend* Udp = nullptr;
    TComPort* Serial = nullptr;
};
