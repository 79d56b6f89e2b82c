// A device faster than the disk. While the recorders' backlog is full the TCP client does not
// read, so the kernel and the device hold the stream back and every value reaches the file in
// order; a UDP device, which cannot be held back, loses what finds no room, and the loss is
// counted. The recorder writes on its own thread, so the window is never the one writing.
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "RecorderFixture.h"
#include "instruments/DecodeHost.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uUDPPort.h"
#include "protocol/uValueBacklog.h"

namespace {

// A disk far behind a loopback stream: once the flood begins it takes nothing until the readers
// have been held back (the backlog reached its bound), then at most 1 KiB per write.
std::atomic<bool> Flooding{false};
std::atomic<bool> HeldBack{false};
ssize_t SlowDisk(int fd, const void* data, size_t size)
{
    if (Flooding && !HeldBack)
        HeldBack = PortTest::WaitUntil([] { return TValueBacklog::HoldReading(); });
    return ::write(fd, data, std::min<size_t>(size, 1024));
}

class BackPressureTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        THostResolver::Lookup = &PortTest::OfflineLookup;
        // Above the bound by one read of the TCP client (64 KiB of the shortest commands).
        TValueBacklog::SoftLimit = 2000;
        TValueBacklog::HardLimit = 2000 + 65536 / 5;
        Flooding = false;
        HeldBack = false;
        TRecordFile::WriteFile = &SlowDisk;
        Recorder->SetSource("#1");
        Recorder->SetNumbering(false);
        TDecodeHost::Build();
    }
    void TearDown() override
    {
        TIxPort::FreeAll();
        TRecordFile::WriteFile = nullptr;
        TValueBacklog::SoftLimit = 1 << 20;
        TValueBacklog::HardLimit = 2 << 20;
        THostResolver::Lookup = &THostResolver::SystemLookup;
        RecorderFixture::TearDown();
    }

    // True once the recorder was handed the value (under the lock the readers deliver under).
    bool Delivered(double value)
    {
        TDecoderLock lock(this);
        return Recorder->Value == value;
    }

    static std::string Flood(int count)
    {
        std::string commands;
        for (int i = 1; i <= count; ++i)
            commands += "#1F" + std::to_string(i) + ";";
        return commands;
    }

    TDecodeHost Decoding;
};

TEST_F(BackPressureTest, ATcpFloodFarAboveTheDisksPaceIsRecordedCompletelyAndInOrder)
{
    constexpr int Count = 200000;
    PortTest::TLoopbackTcpServer device;
    auto* client = new TTcpClient();
    client->IP = "127.0.0.1";
    client->TcpPort = device.PortText();
    client->ShowInTerminal = false;
    ASSERT_TRUE(PortTest::ConnectNow(client)) << client->GetFailureReason();
    ASSERT_TRUE(device.Accept());
    Recorder->StreamStart();
    client->Start();

    Flooding = true;
    std::thread sending([&device] { device.Write(Flood(Count)); }); // blocks while held back
    const bool all = PortTest::WaitUntil([this] { return Delivered(Count); }, std::chrono::seconds(120));
    sending.join();
    ASSERT_TRUE(all) << "the flood did not arrive";
    EXPECT_TRUE(HeldBack) << "the client stopped reading while the recorder was behind";
    Recorder->StreamStop();

    EXPECT_EQ(Recorder->GetFailureReason(), "") << "nothing lost, nothing waiting";
    const auto lines = ReadLines(ProjectFolder + "record.dat");
    ASSERT_EQ(lines.size(), static_cast<size_t>(Count) + 1);
    for (int i = 1; i <= Count; ++i)
        ASSERT_EQ(lines[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(TValueBacklog::Waiting(), 0);
}

TEST_F(BackPressureTest, AUdpDeviceThatCannotBeHeldBackLosesWhatFindsNoRoomCounted)
{
    // Once the backlog is full (the test fills it, as a writer far behind would), what the
    // datagrams bring is counted as lost; what came before is written.
    constexpr int Count = 200;
    constexpr int BeforeFull = 20;
    auto* port = new TUDPRecv();
    port->IP = "127.0.0.1";
    port->UdpPort = std::to_string(PortTest::FreeUdpPort());
    port->ShowInTerminal = false;
    ASSERT_TRUE(PortTest::ConnectNow(port)) << port->GetFailureReason();
    Recorder->StreamStart();
    port->Start();
    PortTest::TLoopbackUdp device;
    for (int i = 1; i <= Count; ++i) {
        if (i == BeforeFull + 1)
            TValueBacklog::Add(TValueBacklog::HardLimit); // the writer is behind: no room left
        device.SendTo(std::stoi(port->UdpPort), "#1F" + std::to_string(i) + ";");
        // One datagram at a time, so the socket's buffer never drops any.
        ASSERT_TRUE(PortTest::WaitUntil([&] { return Delivered(i); })) << i;
    }
    TValueBacklog::Remove(TValueBacklog::HardLimit);
    Recorder->StreamStop();
    const auto lines = ReadLines(ProjectFolder + "record.dat");
    EXPECT_EQ(lines.size(), BeforeFull + 1u) << "the values queued before the backlog filled";
    EXPECT_EQ(Recorder->GetFailureReason(), ProjectFolder + "record.dat: " +
                                                std::to_string(Count - BeforeFull) + " Werte verloren");
}

} // namespace
