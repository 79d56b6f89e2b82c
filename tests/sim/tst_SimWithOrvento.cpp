// The simulator and Orvento together, on loopback UDP and TCP and a real pseudo-terminal: the
// program started with "--connect" on a project with a file recorder records every value of a
// 100000-value flood, in order; a command sent from Orvento's main window arrives at the
// simulator, which prints it and answers on the console.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "SimTestSupport.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uUDPPort.h"
#include "shell/ProgramFixture.h"
#include "shell/uMain.h"
#include "shell/uTabBar.h"
#include "views/uConsoleSheet.h"

namespace {

using namespace std::chrono_literals;
using SimTest::TSimProcess;
using SimTest::Words;

constexpr int FloodCount = 100000;

// The last complete line of a file, read from its end only (the recording grows large).
std::string LastLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    const std::streamoff from = std::max<std::streamoff>(0, size - 64);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (tail.empty() || tail.back() != '\n')
        return {};
    tail.pop_back();
    return tail.substr(tail.rfind('\n') + 1);
}

bool IsReceivedLine(const std::string& line, const std::string& command)
{
    static const std::regex stamped(R"(\d\d:\d\d:\d\d\.\d\d\d (.*))");
    std::smatch match;
    return std::regex_match(line, match, stamped) && match[1] == command;
}

class SimWithOrventoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ProjectPath = Dir.filePath(QStringLiteral("sim.orvp")).toStdString();
        RecordPath = Dir.filePath(QStringLiteral("values.dat")).toStdString();
    }

    // The recorder doubles each value of channel 5 and numbers its lines: line i is "i 2i".
    // Waits until the last value is in the file, ends the program with SIGTERM and checks
    // every line.
    void ExpectTheWholeFloodRecorded()
    {
        const std::string last = std::to_string(FloodCount) + " " + std::to_string(2 * FloodCount);
        const bool complete = e2e::WaitUntil(
            [&] {
                std::this_thread::sleep_for(20ms); // the file is read from its end; no hurry
                const std::string line = LastLine(RecordPath);
                return line.size() > 7 && line.substr(line.size() - 7) == " 200000";
            },
            60s);
        EXPECT_TRUE(complete) << "last line: " << LastLine(RecordPath);
        Program.Signal(SIGTERM);
        ASSERT_TRUE(Program.WaitForExit());
        EXPECT_EQ(Program.ExitCode(), 0);
        const std::vector<std::string> lines = e2e::ValueLines(RecordPath);
        ASSERT_EQ(lines.size(), static_cast<size_t>(FloodCount));
        for (int i = 1; i <= FloodCount; ++i)
            ASSERT_EQ(lines[static_cast<size_t>(i - 1)],
                      std::to_string(i) + " " + std::to_string(2 * i))
                << "at line " << i;
        EXPECT_EQ(lines.back(), last);
    }

    // The program on a project with the interface section connects to the simulator, which
    // waits for it with its flood, and records all of it; the simulator, done, ends by itself
    // once the program has closed the terminal or the connection.
    void RecordTheFloodOf(TSimProcess& sim, const std::string& interfaceSection)
    {
        e2e::WriteProject(ProjectPath, interfaceSection, RecordPath);
        ASSERT_TRUE(Program.Start(ProjectPath));
        ASSERT_TRUE(Program.WaitForRecording(RecordPath));
        EXPECT_FALSE(sim.WaitForLine([](const std::string& l) {
                            return l.rfind("flood: sent 100000 values", 0) == 0;
                        }, 60s).empty());
        ExpectTheWholeFloodRecorded();
        ASSERT_TRUE(sim.WaitForExit(10000));
        EXPECT_EQ(sim.ExitCode(), 0);
    }

    QTemporaryDir Dir;
    std::string ProjectPath;
    std::string RecordPath;
    e2e::TProgram Program;
};

TEST_F(SimWithOrventoTest, AFloodOverUdpIsRecordedWithoutALostOrReorderedValue)
{
    const int port = PortTest::FreeUdpPort();
    e2e::WriteProject(ProjectPath,
                      "IXUDPRECV\nip \"127.0.0.1\"\nport \"" + std::to_string(port) + "\"\n",
                      RecordPath);
    ASSERT_TRUE(Program.Start(ProjectPath));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath));

    // Paced well below what the program takes, so a busy test machine loses nothing either.
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--flood", std::to_string(FloodCount), "--channel", "5", "--to",
                                 "127.0.0.1:" + std::to_string(port), "--listen", "off",
                                 "--pace", "20000"})));
    ASSERT_TRUE(sim.WaitForExit(60000));
    EXPECT_EQ(sim.ExitCode(), 0) << sim.ErrorText();
    ASSERT_FALSE(sim.Lines().empty());
    EXPECT_EQ(sim.Lines().back().rfind("flood: sent 100000 values #5F1; to #5F100000; in ", 0), 0u)
        << sim.Lines().back();
    ExpectTheWholeFloodRecorded();
}

TEST_F(SimWithOrventoTest, AFloodOverThePseudoTerminalIsRecordedWithoutALostOrReorderedValue)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--pty", "--flood", std::to_string(FloodCount), "--channel", "5"})));
    const std::string path = sim.WaitForLine([](const std::string& l) { return !l.empty(); });
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    RecordTheFloodOf(sim, "IXCOMPORT\nport \"" + path +
                              "\"\nbaudrate 115200\ndatabit 8\nparity \"N\"\nstopbit 0\n");
}

TEST_F(SimWithOrventoTest, AFloodOverTcpIsRecordedWithoutALostOrReorderedValue)
{
    const int port = SimTest::FreeTcpPort();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--tcp", std::to_string(port), "--flood",
                                 std::to_string(FloodCount), "--channel", "5"})));
    ASSERT_EQ(sim.WaitForLine([](const std::string& l) { return !l.empty(); }),
              "TCP 127.0.0.1:" + std::to_string(port));
    RecordTheFloodOf(sim, "IXTCPCLIENT\nip \"127.0.0.1\"\nport \"" + std::to_string(port) + "\"\n");
}

// The recorded value of a line "i 2v", or -1.
long RecordedValue(const std::string& line)
{
    const size_t blank = line.rfind(' ');
    return blank == std::string::npos ? -1 : std::atol(line.c_str() + blank + 1);
}

// With "Automatisch neu verbinden" the program carries on by itself with a simulator that was
// stopped and started again on the same port.
TEST_F(SimWithOrventoTest, AReconnectingTcpClientCarriesOnWithARestartedSimulator)
{
    const int port = SimTest::FreeTcpPort();
    const std::string tcp = std::to_string(port);
    e2e::WriteProject(ProjectPath,
                      "IXTCPCLIENT\nip \"127.0.0.1\"\nport \"" + tcp + "\"\nreconnect true\n",
                      RecordPath);
    const auto recordedAtLeast = [&](long value) {
        return e2e::WaitUntil(
            [&] {
                std::this_thread::sleep_for(20ms);
                return RecordedValue(LastLine(RecordPath)) >= value;
            },
            30s);
    };
    {
        TSimProcess first;
        ASSERT_TRUE(first.Start(Words({"--tcp", tcp, "counter@5", "rate=50"})));
        ASSERT_FALSE(first.WaitForLine([](const std::string& l) { return !l.empty(); }).empty());
        ASSERT_TRUE(Program.Start(ProjectPath));
        ASSERT_TRUE(Program.WaitForRecording(RecordPath));
        ASSERT_TRUE(recordedAtLeast(2 * 10)) << LastLine(RecordPath);
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.WaitForExit(10000));
    }
    TSimProcess second;
    ASSERT_TRUE(second.Start(Words({"--tcp", tcp, "counter@5", "start=1000000", "rate=50"})));
    ASSERT_EQ(second.WaitForLine([](const std::string& l) { return !l.empty(); }), "TCP 127.0.0.1:" + tcp)
        << second.ErrorText();
    EXPECT_TRUE(recordedAtLeast(2 * 1000010)) << LastLine(RecordPath);
    EXPECT_TRUE(Program.Running());
    Program.Signal(SIGTERM);
    ASSERT_TRUE(Program.WaitForExit());
    second.Signal(SIGTERM);
    ASSERT_TRUE(second.WaitForExit(10000));
}

// A started program in this process whose interfaces the test sets up, then connects.
class SimAndMainWindowTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        TComPort::ShowMessage = [](const std::string&, std::function<void()> closed) { closed(); };
    }
    void TearDown() override
    {
        Connection->Disconnect();
        ProgramFixture::TearDown();
        TComPort::ShowMessage = nullptr;
    }

    // Connects with the console on, sends the command from the main window's manual send
    // field (on the first tab's tool page, beside "Verbinden"), and expects the simulator to
    // print it and its echo to reach the console.
    static void ConnectAndExpectAnAnsweredCommand(TSimProcess& sim, const std::string& command)
    {
        MainForm->CheckBoxConsole->setChecked(true);
        QTest::mouseClick(TabBar->Tabs[0], Qt::LeftButton, {}, QPoint(30, 12));
        QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
        // A TCP connect ends on the interface's thread, after the click has returned.
        ASSERT_TRUE(QTest::qWaitFor([] { return Connection->Connected; }, 10000));

        MainForm->EditSimulateSend->setText(QString::fromStdString(command));
        QTest::mouseClick(MainForm->BitBtnSendSimu, Qt::LeftButton);
        EXPECT_TRUE(Printed(sim, command));
        const QString answer =
            QStringLiteral("Empfangen: ") + QString::fromStdString(command).chopped(1);
        EXPECT_TRUE(ConsoleShows(answer)) << ConsoleSheet->Memo1->toPlainText().toStdString();
    }

    static bool ConsoleShows(const QString& text)
    {
        return QTest::qWaitFor([&] { return ConsoleSheet->Memo1->toPlainText().contains(text); },
                               10000);
    }

    // Keeps the program's event loop running while waiting for the simulator's line.
    static bool Printed(TSimProcess& sim, const std::string& command)
    {
        return QTest::qWaitFor(
            [&] {
                for (const std::string& line : sim.Lines())
                    if (IsReceivedLine(line, command))
                        return true;
                return false;
            },
            10000);
    }
};

TEST_F(SimAndMainWindowTest, ACommandSentOverUdpArrivesAtTheSimulatorWhichAnswersOnTheConsole)
{
    const int simPort = PortTest::FreeUdpPort();
    const int programPort = PortTest::FreeUdpPort();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", "127.0.0.1:" + std::to_string(programPort), "--listen",
                                 "127.0.0.1:" + std::to_string(simPort), "--echo", "counter@7",
                                 "rate=2"})));
    // It has bound its port once it says where it sends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.ErrorText().find("UDP to") != std::string::npos; },
                                10000));
    // Only the two UDP interfaces: the starting serial interface goes.
    PortList[0]->Destroy();
    QTest::mouseClick(MainForm->PortAddButtonOf("IXUDPRECV"), Qt::LeftButton);
    QTest::mouseClick(MainForm->PortAddButtonOf("IXUDPSEND"), Qt::LeftButton);
    ASSERT_EQ(PortList.size(), 2u);
    auto* recv = static_cast<TUDPRecv*>(PortList[0]);
    auto* send = static_cast<TUDPSend*>(PortList[1]);
    recv->IP = "127.0.0.1";
    recv->UdpPort = std::to_string(programPort);
    send->IP = "127.0.0.1";
    send->UdpPort = std::to_string(simPort);
    ConnectAndExpectAnAnsweredCommand(sim, "#25STest;");
}

TEST_F(SimAndMainWindowTest, ACommandSentOverTcpArrivesAtTheSimulatorWhichAnswersOnTheConsole)
{
    const int port = SimTest::FreeTcpPort();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--tcp", std::to_string(port), "--echo", "counter@7", "rate=2"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.Lines().empty(); }, 10000));
    // Only the TCP client interface: the starting serial interface goes.
    PortList[0]->Destroy();
    QTest::mouseClick(MainForm->PortAddButtonOf("IXTCPCLIENT"), Qt::LeftButton);
    ASSERT_EQ(PortList.size(), 1u);
    auto* client = static_cast<TTcpClient*>(PortList[0]);
    client->IP = "127.0.0.1";
    client->TcpPort = std::to_string(port);
    ConnectAndExpectAnAnsweredCommand(sim, "#25STest;");
}

TEST_F(SimAndMainWindowTest, ACommandSentOverThePseudoTerminalArrivesAtTheSimulator)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--pty", "--echo", "counter@7", "rate=2"})));
    std::string path;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sim.Process.waitForReadyRead(10);
            if (!sim.Lines().empty())
                path = sim.Lines().front();
            return !path.empty();
        },
        10000));
    static_cast<TComPort*>(PortList[0])->PortName = path;
    ConnectAndExpectAnAnsweredCommand(sim, "#13F1;");
}

} // namespace
