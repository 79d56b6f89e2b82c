// The simulator program on its own, with real sockets and a real pseudo-terminal on this
// machine: refused lines and failures to start, signals over UDP, commands received and
// echoed, a terminal that nobody opens, and a clean end on SIGINT and SIGTERM.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <termios.h>

#include "SimTestSupport.h"
#include "interfaces/PortTestSupport.h"

namespace {

using PortTest::TLoopbackUdp;
using SimTest::TSimProcess;
using SimTest::Words;
using namespace std::chrono_literals;

std::string LoopbackTo(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// A received command as the simulator prints it: the time of day and the command.
bool IsReceivedLine(const std::string& line, const std::string& command)
{
    // The stamp takes 13 characters: twelve for a time such as 14:03:07.125 and one blank. As the
    // pattern needs all 13 and gets exactly 13, the search can match nowhere but at the start.
    static const std::regex stamp(R"(\d\d:\d\d:\d\d\.\d\d\d )");
    // The length is compared first: for "#13F1;" the line must have 19 characters. A shorter line
    // stops here, before substr(13) could throw out_of_range.
    return line.size() == 13 + command.size() && std::regex_search(line.substr(0, 13), stamp) &&
           line.substr(13) == command;
}

// Reads from fd until text arrives or the time is up.
bool ReadUntil(int fd, const std::string& text, std::string& got, int timeoutMs = 5000)
{
    return e2e::WaitUntil(
        [&] {
            char buffer[4096];
            pollfd entry{fd, POLLIN, 0};
            // The short poll hands control back to WaitUntil, which watches the time, and read is
            // called just when poll reports the descriptor. End of file or an error adds nothing,
            // and the next round tries again.
            if (poll(&entry, 1, 5) == 1) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, static_cast<size_t>(n));
            }
            return got.find(text) != std::string::npos;
        },
        std::chrono::milliseconds(timeoutMs));
}

// A refused line ends with status 2, a failure to start with status 1; either way standard
// error holds one line that names the problem.
TEST(SimProgramTest, ARefusedLineOrAFailureToStartEndsWithOneLineNamingTheProblem)
{
    // These sockets must outlive the loop below: the two "Address already in use" cases depend on
    // their ports still being bound when the simulator tries them.
    TLoopbackUdp taken; // holds its port
    PortTest::TLoopbackTcpServer takenTcp;
    TLoopbackUdp target;
    QTemporaryDir dir;
    const std::string to = LoopbackTo(target.Port);
    struct Case {
        QStringList Arguments;
        int Status;
        std::string Said;
    };
    const Case cases[] = {
        {Words({"--bogus"}), 2, "unknown option --bogus"},
        {Words({"sine@1", "amp=x"}), 2, "amp= wants a number, not \"x\""},
        {Words({"--to", "nowhere:15005"}), 2, "\"nowhere\" is not a numeric"},
        {Words({"--flood", "-5"}), 2, "--flood wants a count"},
        {Words({"--to", to, "--listen", LoopbackTo(taken.Port)}), 1, "Address already in use"},
        {Words({"--tcp", takenTcp.PortText()}), 1, "Address already in use"},
        {Words({"--tcp", "65536"}), 2, "--tcp: \"65536\" is not a port"},
        {Words({"--pty-link", dir.filePath("missing/tty").toStdString()}), 1,
         "cannot make the link"},
        {Words({"--to", to, "--listen", "off", "--replay", dir.filePath("none.dat").toStdString()}),
         1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        TSimProcess sim;
        ASSERT_TRUE(sim.Start(c.Arguments));
        ASSERT_TRUE(sim.WaitForExit());
        EXPECT_EQ(sim.ExitCode(), c.Status);
        const std::string error = sim.ErrorText();
        // Counting line ends also catches a message without its closing newline (0) and one
        // followed by further text (2 or more).
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        // rfind with position 0 looks at the start alone, so this is a prefix test.
        EXPECT_EQ(error.rfind("orvento-sim: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Said), std::string::npos) << error;
    }
}

TEST(SimProgramTest, SignalsArriveOverUdpAsCommandsAndSigintEndsTheSimulatorCleanly)
{
    // The device is bound before the simulator starts, because the check below wants the counter
    // from its very first value, "#7F0;".
    TLoopbackUdp device;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", LoopbackTo(device.Port), "--listen", "off",
                                 "counter@7", "rate=50", "text@9", "states=Ein", "rate=50"})));
    std::vector<std::string> counters;
    std::vector<std::string> texts;
    std::string datagram;
    // Both signals arrive on one socket, so the datagrams are sorted by prefix and the counter's
    // order is checked apart from the texts between them. Five seconds without a datagram end the
    // loop too, and the size check then fails.
    while (counters.size() < 10 && device.Receive(datagram, 5000))
        (datagram.rfind("#7F", 0) == 0 ? counters : texts).push_back(datagram);
    ASSERT_EQ(counters.size(), 10u);
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i], "#7F" + std::to_string(i) + ";");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "#9SEin;");

    sim.Signal(SIGINT);
    ASSERT_TRUE(sim.WaitForExit(10000));
    // A process killed by an unhandled SIGINT would not have exited normally, so this tells a
    // handled signal from a fatal one.
    EXPECT_TRUE(sim.ExitedNormally());
    EXPECT_EQ(sim.ExitCode(), 0);
}

TEST(SimProgramTest, ACommandReceivedOverUdpIsPrintedWithTheTimeAndEchoedOnTheConsole)
{
    TLoopbackUdp device;
    const int listenPort = PortTest::FreeUdpPort();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", LoopbackTo(device.Port), "--listen",
                                 LoopbackTo(listenPort), "--echo", "counter@7", "rate=1"})));
    std::string datagram;
    ASSERT_TRUE(device.Receive(datagram, 10000)); // the simulator is up
    // UDP keeps nothing for a port that is not yet bound, so the command has to wait for the sign
    // of life above.
    device.SendTo(listenPort, "#13F1;");
    const std::string line =
        sim.WaitForLine([](const std::string& l) { return IsReceivedLine(l, "#13F1;"); });
    EXPECT_FALSE(line.empty()) << "not printed";
    bool echoed = false;
    // Counter values come in on the same socket and are passed over. The echo carries a backslash
    // and the letter n, not a line break, and leaves out the command's own ";", since that
    // character closes the "#0S" command.
    while (!echoed && device.Receive(datagram, 5000))
        echoed = datagram == "#0SEmpfangen: #13F1\\n;";
    EXPECT_TRUE(echoed);
    sim.Signal(SIGTERM);
    ASSERT_TRUE(sim.WaitForExit(10000));
    EXPECT_EQ(sim.ExitCode(), 0);
}

TEST(SimProgramTest, AReplayPlaysTheRecordingOntoTheNamedChannelReportsABadLineAndEnds)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("record.dat").toStdString();
    {
        // The inner block closes the stream, so the recording is completely written before the
        // simulator opens it.
        std::ofstream out(file, std::ios::binary);
        out << "sep=;\n--- 24.05.24 14:03 ---\n1;0,00;12,3;\n2;0,10;-4;\nkaputt\n3;0,20;0,5;\n";
    }
    TLoopbackUdp device;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", LoopbackTo(device.Port), "--listen", "off", "--replay",
                                 file, "--channel", "42", "--speed", "2"})));
    std::vector<std::string> got;
    std::string datagram;
    while (got.size() < 3 && device.Receive(datagram, 5000))
        got.push_back(datagram);
    EXPECT_EQ(got, (std::vector<std::string>{"#42F12,3;", "#42F-4;", "#42F0,5;"}));
    ASSERT_TRUE(sim.WaitForExit(10000));
    EXPECT_EQ(sim.ExitCode(), 0);
    ASSERT_EQ(sim.Lines().size(), 1u);
    EXPECT_EQ(sim.Lines()[0].rfind("replay: sent 3 values from " + file + " onto channel 42 in ", 0), 0u)
        << sim.Lines()[0];
    EXPECT_NE(sim.Lines()[0].find("1 lines skipped"), std::string::npos) << sim.Lines()[0];
    EXPECT_NE(sim.ErrorText().find(file + ":5: \"kaputt\" is not a number; skipped"),
              std::string::npos)
        << sim.ErrorText();
}

// A replay that sends no value has not done its job: it ends with status 3 and says why.
TEST(SimProgramTest, AReplayThatSendsNoValueEndsWithStatusThreeAndSaysWhy)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("junk.dat").toStdString();
    {
        std::ofstream out(file, std::ios::binary);
        // Two lines are skipped: "kaputt", and the one whose second field, 1e400, exceeds the
        // largest double (about 1.8e308) although its third field is a plain 5.
        out << "sep=;\nkaputt\n1;1e400;5;\n";
    }
    TLoopbackUdp device;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", LoopbackTo(device.Port), "--listen", "off", "--replay", file})));
    ASSERT_TRUE(sim.WaitForExit(20000));
    EXPECT_EQ(sim.ExitCode(), 3);
    EXPECT_NE(sim.ErrorText().find("orvento-sim: the replay sent no value: " + file +
                                   " holds no value line (2 lines skipped)\n"),
              std::string::npos)
        << sim.ErrorText();
}

// /dev/zero is one endless line: the replay passes over it without keeping it, and a stop
// ends the replay, which sent nothing.
TEST(SimProgramTest, AReplayOfAnEndlessLineKeepsItsMemoryAndEndsOnSigint)
{
    TLoopbackUdp device;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--to", LoopbackTo(device.Port), "--listen", "off", "--replay", "/dev/zero"})));
    const std::string proc = "/proc/" + std::to_string(sim.Process.processId());
    // Bytes read so far, from the system's count for the process.
    const auto bytesRead = [&] {
        // The file is opened anew on each call to get a current count. It consists of pairs such
        // as "rchar: 4096"; rchar counts what read calls returned, so bytes from a device are
        // included. If the file cannot be read the result is 0.
        std::ifstream io(proc + "/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value;
        return 0LL;
    };
    ASSERT_TRUE(e2e::WaitUntil([&] { return bytesRead() > (256LL << 20); }, 60s))
        << "read " << bytesRead();
    std::ifstream status(proc + "/status");
    // The -1 remains if no VmRSS line is found, and the check for more than 0 then fails instead
    // of letting the upper limit pass unnoticed.
    long long residentKb = -1;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            residentKb = std::stoll(line.substr(6));
    EXPECT_GT(residentKb, 0);
    // The limit is 65536 kB, a quarter of the 256 MiB already read, so a simulator that stored the
    // line would exceed it. This is measured before SIGINT, while the process still has its /proc
    // entry.
    EXPECT_LT(residentKb, 64 * 1024) << "kB resident after reading " << bytesRead() << " bytes";
    sim.Signal(SIGINT);
    ASSERT_TRUE(sim.WaitForExit(20000));
    EXPECT_EQ(sim.ExitCode(), 3);
    EXPECT_NE(sim.ErrorText().find("the replay sent no value: stopped before the first value"),
              std::string::npos)
        << sim.ErrorText();
}

TEST(SimProgramTest, APseudoTerminalThatNobodyOpensNeverHoldsTheSimulatorUp)
{
    QTemporaryDir dir;
    const std::string link = dir.filePath("tty").toStdString();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start(Words({"--pty-link", link, "--echo", "counter@7", "rate=5000"})));
    const std::string path = sim.WaitForLine([](const std::string& l) { return !l.empty(); });
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    EXPECT_EQ(QFileInfo(QString::fromStdString(link)).symLinkTarget().toStdString(), path);

    // Long enough for the terminal's buffer to fill several times over, had the values been
    // kept for a reader that never came.
    const auto opened = std::chrono::steady_clock::now() + 1500ms;
    e2e::WaitUntil([&] { return std::chrono::steady_clock::now() >= opened; }, 3000ms);
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. Opening through
    // the link also shows that the link is usable.
    const int device = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(device, 0);
    termios tio{};
    tcgetattr(device, &tio);
    // Raw mode has to be set before the first read: in line mode a read waits for a newline, which
    // these commands never contain, and terminal echo would send the simulator's own values back
    // to it as input.
    cfmakeraw(&tio);
    tcsetattr(device, TCSANOW, &tio);
    std::string got;
    ASSERT_TRUE(ReadUntil(device, ";", got));
    // The match holds iterators into got, so it may be used only until got changes; the next
    // ReadUntil comes after its last use.
    const std::smatch first = [&] {
        std::smatch match;
        std::regex_search(got, match, std::regex(R"(#7F(\d+);)"));
        return match;
    }();
    ASSERT_FALSE(first.empty()) << got;
    // At 5000 values a second, 1.5 seconds bring the counter to about 7500. Kept values would
    // start near 0, and 2500 leaves room for a slow machine.
    EXPECT_GT(std::stol(first[1].str()), 2500) << "old values were kept for the late reader";

    // The terminal works both ways: a command written by the reader is printed and echoed.
    ASSERT_EQ(write(device, "#13F1;", 6), 6);
    EXPECT_FALSE(sim.WaitForLine([](const std::string& l) { return IsReceivedLine(l, "#13F1;"); })
                     .empty());
    EXPECT_TRUE(ReadUntil(device, "#0SEmpfangen: #13F1\\n;", got));

    sim.Signal(SIGTERM);
    ASSERT_TRUE(sim.WaitForExit(10000));
    EXPECT_EQ(sim.ExitCode(), 0);
    // isSymLink looks at the link itself, so a link left dangling after the terminal has gone
    // would still be noticed.
    EXPECT_FALSE(QFileInfo(QString::fromStdString(link)).isSymLink()) << "the link stayed";
    // The reader's end stays open until here, so the simulator has to end while its terminal is
    // still in use.
    close(device);
}

} // namespace
