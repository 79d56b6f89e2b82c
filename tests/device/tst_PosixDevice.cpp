// The example device programs (examples/device/posix_device.c, and device.py for small Linux
// boards) against Orvento's own interfaces in this process: on a pseudo-terminal with a link
// name through the serial interface, and on loopback UDP and TCP. Its values reach the channels, a push-button command
// switches its LED (printed and reported back on channel 3), and a text of channel 9 comes back
// on the console with the console's line break.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uUDPPort.h"
#include "protocol/uTerminal.h"

namespace {

using namespace std::chrono_literals;

// The device program; standard output collected line by line; ended when the test ends.
class TDeviceProcess {
public:
    ~TDeviceProcess()
    {
        if (Process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
            if (!Process.waitForFinished(5000))
                Process.kill();
            Process.waitForFinished(5000);
        }
    }
    bool Start(const QStringList& arguments, const QString& program = QStringLiteral(ORVENTO_POSIX_DEVICE))
    {
        Process.start(program, arguments);
        return Process.waitForStarted(10000);
    }
    // Waits until a line of standard output starts with prefix; the line, or empty.
    std::string WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout = 30s)
    {
        std::string found;
        PortTest::WaitUntil(
            [&] {
                Process.waitForReadyRead(10);
                Pending += Process.readAllStandardOutput().toStdString();
                for (size_t end; (end = Pending.find('\n')) != std::string::npos;) {
                    Lines.push_back(Pending.substr(0, end));
                    Pending.erase(0, end + 1);
                }
                for (const std::string& line : Lines)
                    if (line.rfind(prefix, 0) == 0) {
                        found = line;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }
    std::vector<std::string> Lines;
    QProcess Process;

private:
    std::string Pending;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeTcpPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    close(fd);
    return ok ? ntohs(local.sin_port) : 0;
}

class PosixDeviceTest : public PortTest::TInterfaceTest {
protected:
    // Values on channels 1 (between 0 and 5) and 2 (a counter) arrive; a push button's
    // "#13F1;" and "#13F0;" switch the LED, which the device prints and reports on channel 3;
    // a string send's text on channel 9 reaches the console as a line.
    void ExpectTheDeviceWorks(TIxPort* port, TDeviceProcess& device)
    {
        {
            TDecoderLock lock(this);
            for (int channel : {1, 2, 3})
                Terminal->Kanal[channel].Value = NAN;
        }
        ASSERT_TRUE(PortTest::WaitUntil([this] { return !std::isnan(ChannelValue(2)); }, 30s));
        const double first = ChannelValue(2);
        ASSERT_TRUE(PortTest::WaitUntil([&] { return ChannelValue(2) > first; }, 30s));
        EXPECT_GE(ChannelValue(1), 0.0);
        EXPECT_LE(ChannelValue(1), 5.0);

        port->Send("#13F1;");
        EXPECT_EQ(device.WaitForLine("LED an"), "LED an");
        EXPECT_TRUE(PortTest::WaitUntil([this] { return ChannelValue(3) == 1.0; }, 30s));
        port->Send("#13F0;");
        EXPECT_EQ(device.WaitForLine("LED aus"), "LED aus");
        EXPECT_TRUE(PortTest::WaitUntil([this] { return ChannelValue(3) == 0.0; }, 30s));

        port->Send("#9SHallo Welt;");
        EXPECT_EQ(device.WaitForLine("Text:"), "Text: Hallo Welt");
        EXPECT_TRUE(PortTest::WaitUntil([this] { return ConsoleEndsWith("SHallo Welt\\n"); }, 30s));
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(PosixDeviceTest, OnAPseudoTerminalWithALinkNameTheSerialInterfaceTalksToIt)
{
    ASSERT_TRUE(Dir.isValid());
    const std::string link = Dir.filePath(QStringLiteral("ttyOrventoDevice")).toStdString();
    TDeviceProcess device;
    ASSERT_TRUE(device.Start({"--pty-link", QString::fromStdString(link), "--period", "20"}));
    const std::string where = device.WaitForLine("PTY ");
    ASSERT_FALSE(where.empty());
    EXPECT_EQ(where.substr(where.rfind(' ') + 1), link);

    auto* port = new TComPort();
    port->PortName = link;
    ASSERT_TRUE(PortTest::ConnectNow(port)) << port->GetFailureReason();
    port->Start();
    ExpectTheDeviceWorks(port, device);
}

TEST_F(PosixDeviceTest, OverLoopbackUdpEachCommandIsOneDatagram)
{
    const int receivePort = PortTest::FreeUdpPort();
    const int devicePort = PortTest::FreeUdpPort();
    auto* receive = new TUDPRecv();
    receive->IP = "127.0.0.1";
    receive->UdpPort = std::to_string(receivePort);
    auto* send = new TUDPSend();
    send->IP = "127.0.0.1";
    send->UdpPort = std::to_string(devicePort);
    ASSERT_TRUE(TIxPort::ConnectAll());
    TIxPort::StartAll();

    TDeviceProcess device;
    ASSERT_TRUE(device.Start({"--udp", QString::number(devicePort), "--to",
                              QStringLiteral("127.0.0.1:%1").arg(receivePort), "--period", "20"}));
    ASSERT_FALSE(device.WaitForLine("UDP ").empty());
    ExpectTheDeviceWorks(send, device);
}

TEST_F(PosixDeviceTest, OverLoopbackTcpOrventosTcpClientTalksToIt)
{
    const int port = FreeTcpPort();
    TDeviceProcess device;
    ASSERT_TRUE(device.Start({"--tcp", QString::number(port), "--period", "20"}));
    ASSERT_EQ(device.WaitForLine("TCP "), "TCP 127.0.0.1:" + std::to_string(port));

    auto* client = new TTcpClient();
    client->IP = "127.0.0.1";
    client->TcpPort = std::to_string(port);
    ASSERT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
    TIxPort::StartAll();
    ExpectTheDeviceWorks(client, device);
}

TEST_F(PosixDeviceTest, ThePythonDeviceWorksOverLoopbackUdpAndOnAPseudoTerminal)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed: device.py not run";
    const QString script = QStringLiteral(ORVENTO_SOURCE_DIR "/examples/device/device.py");
    {
        const int receivePort = PortTest::FreeUdpPort();
        const int devicePort = PortTest::FreeUdpPort();
        auto* receive = new TUDPRecv();
        receive->IP = "127.0.0.1";
        receive->UdpPort = std::to_string(receivePort);
        auto* send = new TUDPSend();
        send->IP = "127.0.0.1";
        send->UdpPort = std::to_string(devicePort);
        ASSERT_TRUE(TIxPort::ConnectAll());
        TIxPort::StartAll();
        TDeviceProcess device;
        ASSERT_TRUE(device.Start({script, "--udp", QString::number(devicePort), "--to",
                                  QStringLiteral("127.0.0.1:%1").arg(receivePort), "--period", "0.02"},
                                 python));
        ASSERT_FALSE(device.WaitForLine("UDP ").empty());
        ExpectTheDeviceWorks(send, device);
        TIxPort::DisconnectAll();
        TIxPort::FreeAll();
    }
    // Serial through the tty file: device.py opens the terminal side of the test's own
    // pseudo-terminal as it would open /dev/ttyAMA0; the test plays Orvento on the other side.
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    TDeviceProcess device;
    ASSERT_TRUE(device.Start({script, "--serial", QString::fromStdString(pty.SlavePath), "--period", "0.02"},
                             python));
    ASSERT_FALSE(device.WaitForLine("SERIAL ").empty());
    const std::string bytes = pty.Read(4096, 3000);
    EXPECT_NE(bytes.find("#2F"), std::string::npos) << bytes;
    pty.Write("#13F1;");
    EXPECT_EQ(device.WaitForLine("LED an"), "LED an");
}
