// The serial interface on a real pseudo-terminal: cutting the byte stream into commands on
// its reader thread, the terminal view's copy, sending, a stop request during a command, a
// lost port, and connecting a set of interfaces that cannot all be opened.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "PortTestSupport.h"
#include "common/uErrorText.h"
#include "common/uFailures.h"
#include "interfaces/uBlockSerial.h"
#include "interfaces/uComPort.h"
#include "interfaces/uUDPPort.h"

using namespace PortTest;

namespace {

// An interface that only counts how often it is asked to connect.
class TProbePort : public TIxPort {
public:
    int Connects = 0;
    void Connect() override
    {
        ++Connects;
        Connected = true;
    }
    void Disconnect() override { Connected = false; }
};

class ComPortTest : public TInterfaceTest {
protected:
    void SetUp() override
    {
        TInterfaceTest::SetUp();
        ASSERT_TRUE(Pty.Ok());
    }

    TComPort* OpenPort(bool showInTerminal = true)
    {
        auto* port = new TComPort();
        port->PortName = Pty.SlavePath;
        port->ShowInTerminal = showInTerminal;
        port->Connect();
        EXPECT_TRUE(port->Connected);
        port->Start();
        return port;
    }

    // Writes a command on channel 0 and waits until the console got it: everything written
    // before has been read and cut by then.
    void Sync()
    {
        Pty.Write("#0SEnd;");
        ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("SEnd"); }));
    }

    void ClearRecords()
    {
        std::lock_guard lock(Mutex);
        ConsoleLog.clear();
        TerminalText.clear();
    }

    TPty Pty;
};

struct TStreamCase {
    const char* Label;
    std::vector<std::string> Writes; // each written once the reader has shown the previous one
    std::vector<std::string> Console;
    std::string Shown; // empty: the writes as they are
    double Channel5 = 0;
    double Channel6 = 0;
};

} // namespace

TEST_F(ComPortTest, ReaderCutsTheStreamIntoCommandsAndShowsEveryCharacter)
{
    const std::string longDropped = "#" + std::string(254, 'x'); // 255 positions without ";"
    const std::string longKept = "#0S" + std::string(251, 'y') + ";"; // exactly 255
    const TStreamCase cases[] = {
        {"bytes before # are dropped but shown", {"xx#0F1;yy"}, {"F1"}, "", 0, 0},
        {"a command split over many writes is decoded once",
         {"#", "0", "F", "1", "2", ",", "3", ";"}, {"F12,3"}, "", 0, 0},
        {"two commands with noise between", {"xx#0F1;yy#0F2;"}, {"F1", "F2"}, "", 0, 0},
        {"a # inside a command is an ordinary character", {"#0F1#0F2;"}, {"F1#0F2"}, "", 0, 0},
        {"#5F1#6F2; is one command whose payload is no number", {"#5F1#6F2;"}, {}, "", 0, 0},
        {"the scan resumes after a command", {"#5F1#6F2;#5F3;"}, {}, "", 3, 0},
        {"control bytes arrive as blanks", {"#0SA\nB\tC\x01;\r"}, {"SA B C "}, "#0SA B C ; ", 0, 0},
        {"bytes of 128 and above pass unchanged", {"#0S\xE4\xFF;"}, {"S\xE4\xFF"}, "", 0, 0},
        {"255 positions without ; are dropped", {longDropped, "#0F9;"}, {"F9"}, "", 0, 0},
        {"a command of 255 characters is decoded", {longKept}, {longKept.substr(2, 252)}, "", 0, 0},
    };
    OpenPort();
    for (const TStreamCase& c : cases) {
        SCOPED_TRACE(c.Label);
        ClearRecords();
        {
            TDecoderLock lock(this);
            Terminal->ClearChannels();
        }
        std::string written;
        for (const std::string& piece : c.Writes) {
            Pty.Write(piece);
            written += piece;
            ASSERT_TRUE(WaitUntil([&] { return Shown().size() >= written.size(); }));
        }
        Sync();
        std::vector<std::string> console = Console();
        console.pop_back(); // the "SEnd" of Sync
        EXPECT_EQ(console, c.Console);
        const std::string shown = c.Shown.empty() ? written : c.Shown;
        EXPECT_EQ(Shown(), shown + "#0SEnd;");
        EXPECT_EQ(ChannelValue(5), c.Channel5);
        EXPECT_EQ(ChannelValue(6), c.Channel6);
    }
}

TEST_F(ComPortTest, NumbersAndTextsReachTheChannelTable)
{
    OpenPort(false);
    Pty.Write("#5F12,3;#6F-1.5e1;#25STest;");
    Sync();
    EXPECT_DOUBLE_EQ(ChannelValue(5), 12.3);
    EXPECT_DOUBLE_EQ(ChannelValue(6), -15.0);
    EXPECT_EQ(ChannelText(25), "Test");
    EXPECT_EQ(Shown(), "") << "nothing is copied unless the interface shows in the terminal";
}

TEST_F(ComPortTest, AStopRequestDropsTheCommandBeingCollected)
{
    // "#0F2076620;" half received when the user disconnects: the part that came is no value.
    TComPort* port = OpenPort();
    Pty.Write("#0F1;#0F2076");
    ASSERT_TRUE(WaitUntil([this] { return Shown() == "#0F1;#0F2076"; }));
    EXPECT_EQ(Console(), std::vector<std::string>{"F1"});
    port->Disconnect();
    EXPECT_EQ(Console(), std::vector<std::string>{"F1"}) << "the partial command is dropped";
    EXPECT_EQ(port->Thread, nullptr);
}

TEST_F(ComPortTest, BytesAlreadyReadFromThePortAreDecodedAfterAStopRequest)
{
    // The reader took one block from the port but handed out only its first byte when the
    // stop came: the complete commands in the rest are still decoded in order, the unfinished
    // one at its end is dropped.
    TComPort port;
    port.PortName = Pty.SlavePath;
    port.ShowInTerminal = true;
    port.Connect();
    ASSERT_TRUE(port.Connected);
    Pty.Write("x#0F7;#0F8;#0F9");
    TBlockSerial* serial = port.Thread->Serial;
    ASSERT_TRUE(WaitUntil([&] {
        serial->RecvByte(10);
        return serial->LastError == 0;
    }));
    ASSERT_TRUE(serial->Holding());
    port.Thread->Terminate();
    port.Thread->CloseSerial();
    port.Thread->Execute(); // on this thread: nothing but the held bytes is left to read
    EXPECT_EQ(Console(), (std::vector<std::string>{"F7", "F8"}));
    EXPECT_EQ(Shown(), "#0F7;#0F8;#0F9") << "every held byte is still shown";
    EXPECT_FALSE(serial->Holding());
    port.Connected = false;
}

TEST_F(ComPortTest, APulledAdapterDropsTheCommandBeingCollected)
{
    // "#0F77" and then the adapter is gone: the connection control disconnects, and 77 is
    // never decoded as if it had been received whole.
    TComPort* port = OpenPort();
    Pty.Write("#0F77");
    ASSERT_TRUE(WaitUntil([this] { return Shown() == "#0F77"; }));
    Pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([port] { return port->ConnectionLost(); }));
    TIxPort::DisconnectAll();
    EXPECT_TRUE(Console().empty());
}

TEST_F(ComPortTest, SendWritesTheExactBytesOnlyWhileConnected)
{
    auto* port = new TComPort();
    port->PortName = Pty.SlavePath;
    port->Send("#1F1;"); // closed: goes nowhere
    port->Connect();
    ASSERT_TRUE(port->Connected);
    port->Start();
    port->Send("#13F1;");
    port->Send(std::string("#2SA\r\nB\x00;", 10));
    EXPECT_EQ(Pty.Read(16), std::string("#13F1;#2SA\r\nB\x00;", 16));
    port->Disconnect();
    port->Send("#3F1;");
    EXPECT_EQ(Pty.Read(1, 50), "") << "a closed interface sends nothing";
}

TEST_F(ComPortTest, SettingsHaveTheirDefaultsAndAnEmptyParityKeepsTheParity)
{
    TComPort port;
    EXPECT_EQ(port.GetPortName(), "COM5");
    EXPECT_EQ(port.GetBaud(), 115200);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), "N");
    EXPECT_EQ(port.GetStopBits(), 0);
    EXPECT_FALSE(port.Connected);
    EXPECT_EQ(PortList.size(), 1u);
    port.SetParity("Even");
    EXPECT_EQ(port.GetParity(), "E");
    port.SetParity("");
    EXPECT_EQ(port.GetParity(), "E");
}

TEST_F(ComPortTest, AMissingPortLeavesTheInterfaceClosedUntilDisconnectReleasesIt)
{
    auto* port = new TComPort(); // "COM5" does not exist here
    port->Connect();
    EXPECT_FALSE(port->Connected);
    EXPECT_NE(port->Thread, nullptr) << "a failed connect keeps its objects until Disconnect";
    EXPECT_FALSE(port->ConnectionLost());
    port->Disconnect();
    EXPECT_EQ(port->Thread, nullptr);
}

TEST_F(ComPortTest, ConnectingAnOpenInterfaceKeepsItOpen)
{
    TComPort* port = OpenPort();
    TComThread* thread = port->Thread;
    port->Connect();
    EXPECT_TRUE(port->Connected);
    EXPECT_EQ(port->Thread, thread);
    Pty.Write("#0F1;");
    ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("F1"); }));
}

TEST_F(ComPortTest, APulledAdapterIsNoticedAtOnceAndReportedOncePerConnection)
{
    TComPort* port = OpenPort();
    EXPECT_FALSE(port->ConnectionLost());
    Pty.CloseMaster();
    EXPECT_TRUE(WaitUntil([port] { return port->ConnectionLost(); }, std::chrono::milliseconds(2000)));
    // The reader keeps meeting the lost port until disconnected, but tells the user once.
    ASSERT_TRUE(WaitUntil([port] { return port->Thread->ErrorCount >= 5; }));
    EXPECT_EQ(Presented(), std::vector<std::string>{"LastError:5"});

    EXPECT_TRUE(TIxPort::AnyConnectionLost());
    // The user reads why the connection ended, until the next connect.
    EXPECT_EQ(port->GetFailureReason(),
              "Port " + Pty.SlavePath + ": Verbindung verloren (Gerät getrennt?)");
    EXPECT_EQ(TFailureList::ReasonOf(port), port->GetFailureReason());

    const auto start = TClock::now();
    TIxPort::DisconnectAll();
    EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->Thread, nullptr);
    EXPECT_FALSE(port->ConnectionLost());
    EXPECT_FALSE(port->GetFailureReason().empty());
}

TEST_F(ComPortTest, AReaderWaitingForItsMessageEndsOnDisconnect)
{
    std::function<void()> closeLater;
    std::atomic<bool> asked{false};
    TComPort::ShowMessage = [&](const std::string&, std::function<void()> closed) {
        closeLater = std::move(closed); // the user has not dismissed the box yet
        asked = true;
    };
    TComPort* port = OpenPort();
    Pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return asked.load(); }));

    const auto start = TClock::now();
    port->Disconnect();
    EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(port->Thread, nullptr);
    closeLater(); // the box closes after its reader has gone: harmless
}

TEST_F(ComPortTest, ConnectAllClosesTheOpenedPortWhenALaterInterfaceFails)
{
    auto* serial = new TComPort();
    serial->PortName = Pty.SlavePath;
    TLoopbackUdp taken; // holds the port: the receive interface's bind fails
    auto* udp = new TUDPRecv();
    udp->IP = "127.0.0.1";
    udp->UdpPort = std::to_string(taken.Port);
    auto* probe = new TProbePort();

    EXPECT_FALSE(TIxPort::ConnectAll());
    EXPECT_FALSE(AllConnected);
    EXPECT_FALSE(serial->Connected);
    EXPECT_EQ(serial->Thread, nullptr);
    EXPECT_FALSE(udp->Connected);
    EXPECT_EQ(udp->Thread, nullptr);
    EXPECT_EQ(probe->Connects, 0);
    EXPECT_EQ(serial->GetFailureReason(), "");
    EXPECT_EQ(udp->GetFailureReason(),
              "UDP-Empfang 127.0.0.1 Port " + udp->UdpPort + ": Adresse wird bereits verwendet");
    EXPECT_EQ(probe->GetFailureReason(), "");

    // A later attempt that fails earlier in the list leaves no old reason on the interfaces
    // it never reached.
    serial->PortName = "COM5";
    EXPECT_FALSE(TIxPort::ConnectAll());
    EXPECT_EQ(serial->GetFailureReason(), "Port COM5: Datei oder Gerät nicht gefunden");
    EXPECT_EQ(udp->GetFailureReason(), "");

    // The port really was released: it opens again.
    serial->PortName = Pty.SlavePath;
    serial->Connect();
    EXPECT_TRUE(serial->Connected);
}

TEST_F(ComPortTest, EveryParityConnectsOnEveryConnectAndReceives)
{
    // A pseudo-terminal has no parity: its driver drops the parity flag. That must not make
    // the third connect differ from the first.
    auto* port = new TComPort();
    port->PortName = Pty.SlavePath;
    for (char parity : std::string("NEOMS")) {
        port->Parity = parity;
        for (int cycle = 1; cycle <= 4; ++cycle) {
            SCOPED_TRACE(std::string("parity ") + parity + ", connect " + std::to_string(cycle));
            port->Connect();
            ASSERT_TRUE(port->Connected);
            port->Start();
            const std::string command = "#0F" + std::to_string(cycle) + ";";
            Pty.Write(command);
            EXPECT_TRUE(WaitUntil([&] { return ConsoleEndsWith(command.substr(2, command.size() - 3)); }));
            port->Disconnect();
            EXPECT_FALSE(port->Connected);
        }
    }
}

TEST_F(ComPortTest, AnyPositiveRateConnects)
{
    auto* port = new TComPort();
    port->PortName = Pty.SlavePath;
    for (int baud : {7200, 14400, 250000, 74880, 12345, 115200}) {
        SCOPED_TRACE(baud);
        port->Baud = baud;
        port->Connect();
        EXPECT_TRUE(port->Connected);
        port->Disconnect();
    }
}

TEST_F(ComPortTest, AFailedConnectKeepsItsReasonUntilTheNextSuccessfulOne)
{
    auto* port = new TComPort(); // "COM5" does not exist here
    port->Connect();
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->GetFailureReason(), "Port COM5: Datei oder Gerät nicht gefunden");
    port->Disconnect();
    EXPECT_FALSE(port->GetFailureReason().empty()) << "kept after the release";

    port->PortName = Pty.SlavePath;
    port->Baud = 74880;
    {
        TDriverStandIn keepsItsRate([](int, const TLineSettings&, int& actual) {
            actual = 115200;
            return 0;
        });
        port->Connect();
    }
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->GetFailureReason(), "Port " + Pty.SlavePath +
                                            ": Baudrate 74880 vom Treiber nicht angenommen (eingestellt: 115200)");
    port->Disconnect();

    port->Connect();
    EXPECT_TRUE(port->Connected);
    EXPECT_EQ(port->GetFailureReason(), "");
}

TEST_F(ComPortTest, APortTheUserMayNotOpenNamesTheDialoutGroupAndOtherReasonsDoNot)
{
    EXPECT_EQ(TComPort::OpenFailureText("/dev/ttyUSB0", EACCES, SystemErrorText(EACCES)),
              std::string("Port /dev/ttyUSB0: Zugriff verweigert") +
                  " (serielle Ports dürfen Mitglieder der Gruppe \"dialout\" öffnen)");
    EXPECT_EQ(TComPort::OpenFailureText("/dev/ttyUSB0", EBUSY, SystemErrorText(EBUSY)),
              "Port /dev/ttyUSB0: Gerät belegt");
}

TEST_F(ComPortTest, AFailureReasonStandsInTheProgramsFailureListWhileItHolds)
{
    auto* port = new TComPort(); // "COM5" does not exist here
    port->Connect();
    EXPECT_EQ(TFailureList::ReasonOf(port), port->GetFailureReason());
    port->PortName = Pty.SlavePath;
    port->Disconnect();
    port->Connect();
    ASSERT_TRUE(port->Connected);
    EXPECT_EQ(TFailureList::ReasonOf(port), "");

    port->Disconnect();
    port->PortName = "COM5";
    port->Connect();
    ASSERT_FALSE(TFailureList::ReasonOf(port).empty());
    port->Destroy();
    EXPECT_TRUE(TFailureList::Current().empty()) << "a removed interface leaves no reason behind";
}

TEST(ComPortProposalTest, ANewInterfaceProposesTheFirstUsbAdapterThenTheFirstBoardPresent)
{
    const struct {
        std::vector<std::string> present;
        const char* proposed;
    } cases[] = {{{}, "ttyUSB0"},
                 {{"ttyS0", "ttyS1"}, "ttyUSB0"},
                 {{"ttyACM1", "ttyACM0"}, "ttyACM0"},
                 {{"ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSB3"}, "ttyUSB2"},
                 {{"ttyUSB", "ttyUSBx1", "ttyACM7"}, "ttyACM7"}};
    const auto saved = TComPort::ListPorts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        TComPort::ListPorts = [&c] { return c.present; };
        EXPECT_EQ(TComPort::ProposedPortName(), c.proposed);
    }
    TComPort::ListPorts = saved;
}

TEST(ComPortProposalTest, ThePresentPortsAreTheUsbSerialDevicesOfTheFolder)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    for (const char* name : {"ttyUSB3", "ttyACM0", "ttyS0", "null", "ttyUSB1"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(TComPort::PresentPorts(dev.path().toStdString()),
              (std::vector<std::string>{"ttyACM0", "ttyUSB1", "ttyUSB3"}));
    EXPECT_TRUE(TComPort::PresentPorts(dev.filePath("missing").toStdString()).empty());
}
