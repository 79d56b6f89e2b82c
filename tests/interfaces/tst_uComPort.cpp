// The serial interface on a real pseudo-terminal: cutting the byte stream into commands on
// its reader thread, the terminal view's copy, sending, a stop request during a command, a
// lost port, and connecting a set of interfaces that cannot all be opened.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>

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
        EXPECT_TRUE(ConnectNow(port)) << port->GetFailureReason();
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

TEST_F(ComPortTest, ReaderCutsTheStreamIntoCommandsAndShowsEveryByteAsReceived)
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
        {"control bytes reach the decoder as blanks and the terminal unchanged",
         {std::string("#0SA\nB\tC\x01\0;\r", 11)}, {"SA B C  "}, "", 0, 0},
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
    ASSERT_TRUE(ConnectNow(port));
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
    EXPECT_FALSE(ConnectNow(port));
    EXPECT_NE(port->Thread, nullptr) << "a failed connect keeps its objects until Disconnect";
    EXPECT_FALSE(port->ConnectionLost());
    port->Disconnect();
    EXPECT_EQ(port->Thread, nullptr);
}

TEST_F(ComPortTest, ConnectingAnOpenInterfaceKeepsItOpen)
{
    TComPort* port = OpenPort();
    const TInterfaceThread* thread = port->Thread.get();
    port->Connect();
    EXPECT_FALSE(port->ConnectPending());
    EXPECT_TRUE(port->Connected);
    EXPECT_EQ(port->Thread.get(), thread);
    Pty.Write("#0F1;");
    ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("F1"); }));
}

TEST_F(ComPortTest, APulledAdapterIsNoticedAtOnceAndReportedOncePerConnection)
{
    TComPort* port = OpenPort();
    EXPECT_FALSE(port->ConnectionLost());
    Pty.CloseMaster();
    EXPECT_TRUE(WaitUntil([port] { return port->ConnectionLost(); }, std::chrono::milliseconds(2000)));
    // The user is told once; the thread of a lost port reads no more.
    ASSERT_TRUE(WaitUntil([this] { return !Presented().empty(); }));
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
    EXPECT_TRUE(ConnectNow(serial));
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
            ASSERT_TRUE(ConnectNow(port));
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
        EXPECT_TRUE(ConnectNow(port));
        port->Disconnect();
    }
}

TEST_F(ComPortTest, AFailedConnectKeepsItsReasonUntilTheNextSuccessfulOne)
{
    auto* port = new TComPort(); // "COM5" does not exist here
    EXPECT_FALSE(ConnectNow(port));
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
        ConnectNow(port);
    }
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->GetFailureReason(), "Port " + Pty.SlavePath +
                                            ": Baudrate 74880 vom Treiber nicht angenommen (eingestellt: 115200)");
    port->Disconnect();

    EXPECT_TRUE(ConnectNow(port));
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
    ConnectNow(port);
    EXPECT_EQ(TFailureList::ReasonOf(port), port->GetFailureReason());
    port->PortName = Pty.SlavePath;
    port->Disconnect();
    ASSERT_TRUE(ConnectNow(port));
    EXPECT_EQ(TFailureList::ReasonOf(port), "");

    port->Disconnect();
    port->PortName = "COM5";
    ConnectNow(port);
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

namespace {

// "#1F000042;": a numbered command of fixed width, so a part of one is told from a whole one.
std::string Numbered(int number)
{
    char command[16];
    std::snprintf(command, sizeof command, "#1F%06d;", number);
    return command;
}

// Checks that the bytes are a run of whole numbered commands in increasing order and returns
// how many there are.
size_t CountOrderedCommands(const std::string& got)
{
    int expected = 0;
    size_t commands = 0;
    for (size_t at = 0; at < got.size();) {
        const size_t end = got.find(';', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a part of a command at " << at;
            return commands;
        }
        const std::string command = got.substr(at, end + 1 - at);
        const int number = command.size() == 10 && command.starts_with("#1F") ? std::atoi(command.c_str() + 3) : -1;
        if (number < expected || command != Numbered(number)) {
            ADD_FAILURE() << "not a whole command in order: " << command << " at " << at;
            return commands;
        }
        expected = number + 1;
        ++commands;
        at = end + 1;
    }
    return commands;
}

} // namespace

TEST_F(ComPortTest, ADeviceThatStopsReadingNeverHoldsTheSenderAndLosesOnlyWholeCommandsWhichAreCounted)
{
    TComPort* port = OpenPort(false);
    // Far more than the line and the send queue hold, while the device reads nothing.
    constexpr int Count = 200000;
    const auto start = TClock::now();
    for (int i = 0; i < Count; ++i)
        port->Send(Numbered(i));
    // A sender that waited for the device would need days here; the bound only names the fault.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30)) << "sending waited for the device";
    const size_t dropped = port->GetDroppedCommands();
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(port->DropNote(), "verworfen: " + std::to_string(dropped) + " Befehle");

    // The device reads again. An end mark goes into the queue once it has room, and the device
    // reads until the mark: everything the interface still had to write has come by then.
    const std::string endMark = "#2SEnde;";
    bool marked = false;
    std::string got;
    ASSERT_TRUE(WaitUntil([&] {
        marked = marked || port->Thread->Queue(endMark);
        got += Pty.Read(1 << 20, 10);
        return got.ends_with(endMark);
    })) << got.size() << " bytes came, the end mark was " << (marked ? "" : "not ") << "queued";
    got.resize(got.size() - endMark.size());
    EXPECT_EQ(CountOrderedCommands(got) + dropped, size_t(Count)) << "every command came whole or was counted";
}

TEST_F(ComPortTest, AReadingDeviceGetsEveryByteInTheOrderSent)
{
    TComPort* port = OpenPort(false);
    std::vector<std::string> commands;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string command = i % 3 == 0 ? Numbered(i) : "#7S" + std::to_string(i) + std::string("\r\n\t\0\xff", 5) + ";";
        expected += command;
        commands.push_back(std::move(command));
    }
    std::string got;
    std::jthread device([&] { got = Pty.Read(expected.size(), 30000); });
    for (size_t i = 0; i < commands.size(); ++i) {
        // Sent in bursts that fit the send queue, as a user's sends would.
        if (i % 1000 == 0)
            ASSERT_TRUE(WaitUntil([port] { return port->Thread->Outgoing().Empty(); }));
        port->Send(commands[i]);
    }
    device.join();
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes came";
    EXPECT_EQ(port->GetDroppedCommands(), 0u);
    EXPECT_EQ(port->DropNote(), "");
}

TEST_F(ComPortTest, TheSettlePauseRunsOnTheInterfacesThreadAndADisconnectEndsItAtOnce)
{
    const int saved = TComPort::SettleMs;
    TComPort::SettleMs = 60000;
    auto* port = new TComPort();
    port->PortName = Pty.SlavePath;
    const auto start = TClock::now();
    port->Connect();
    EXPECT_TRUE(port->ConnectPending()) << "the port is still settling";
    EXPECT_FALSE(port->Connected);
    port->Disconnect();
    TComPort::SettleMs = saved;
    // The bound only names the fault: a connect or disconnect that waited for the pause would
    // take a minute.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(port->ConnectPending());
    EXPECT_EQ(port->Thread, nullptr);
    EXPECT_TRUE(ConnectNow(port)) << "the port was released";
}

TEST_F(ComPortTest, AReceiveErrorThatPersistsShowsOneMessageAndMakesThePortLostWithItsReason)
{
    auto* port = new TComPort();
    port->PortName = Pty.SlavePath;
    ASSERT_TRUE(ConnectNow(port));
    // The port's descriptor now reads as one that was opened for writing only: every receive
    // fails with EBADF, as a driver that keeps failing would.
    const int fd = static_cast<TComLink&>(port->Thread->Transport()).Serial.Handle();
    const int writeOnly = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    ASSERT_EQ(dup2(writeOnly, fd), fd);
    close(writeOnly);
    port->Start();

    ASSERT_TRUE(WaitUntil([port] { return port->ConnectionLost(); }));
    EXPECT_EQ(port->Thread->LostError(), EBADF);
    EXPECT_LE(port->Thread->FailedSteps(), TInterfaceThread::ErrorPersistMs / TInterfaceThread::ErrorPauseMs + 2)
        << "a failing receive pauses before it is tried again";
    ASSERT_TRUE(TIxPort::AnyConnectionLost());
    EXPECT_EQ(port->GetFailureReason(), "Port " + Pty.SlavePath + ": " + SystemErrorText(EBADF));
    EXPECT_EQ(Presented(), std::vector<std::string>{"LastError:" + std::to_string(EBADF)});
    TIxPort::DisconnectAll();
    EXPECT_EQ(port->Thread, nullptr);
}

TEST_F(ComPortTest, ALostPortOpensNoMessageWhileReconnectIsSet)
{
    TComPort* port = OpenPort(false);
    port->Reconnect = true;
    Pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([port] { return port->ConnectionLost(); }));
    port->Disconnect(); // joins the thread: any message it meant to show has been asked for
    EXPECT_EQ(Presented(), std::vector<std::string>{});
}
