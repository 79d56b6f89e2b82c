// The program binary end to end: a project started with "--connect" records every value that
// arrives over loopback UDP or a pseudo-terminal, and SIGTERM ends it with status 0 and the
// file complete.
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "ProgramRun.h"

using namespace e2e;

namespace {

constexpr int CommandCount = 10000;

std::string Command(int i)
{
    return "#5F" + std::to_string(i) + ";";
}

// Line i (from 1) of the recording is "i 2i": numbered, and the formula doubled the value.
void ExpectEveryValueInOrder(const std::vector<std::string>& lines)
{
    ASSERT_EQ(lines.size(), static_cast<size_t>(CommandCount));
    for (int i = 1; i <= CommandCount; ++i) {
        const std::string expected = std::to_string(i) + " " + std::to_string(2 * i);
        ASSERT_EQ(lines[static_cast<size_t>(i - 1)], expected) << "at line " << i;
    }
}

struct RecordingTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ProjectPath = Dir.filePath(QStringLiteral("project.orvp")).toStdString();
        RecordPath = Dir.filePath(QStringLiteral("values.dat")).toStdString();
    }

    // SIGTERM ends the program the normal way: status 0, the recording complete.
    void TerminateAndExpectEveryValue()
    {
        Program.Signal(SIGTERM);
        ASSERT_TRUE(Program.WaitForExit());
        EXPECT_TRUE(Program.ExitedNormally());
        EXPECT_EQ(Program.ExitCode(), 0);
        ExpectEveryValueInOrder(ValueLines(RecordPath));
    }

    QTemporaryDir Dir;
    std::string ProjectPath;
    std::string RecordPath;
    TProgram Program;
};

TEST_F(RecordingTest, EveryDatagramReceivedOverUdpIsRecordedAndSigtermClosesTheFile)
{
    const int port = FreeUdpPort();
    WriteProject(ProjectPath, UdpProject(port), RecordPath);
    ASSERT_TRUE(Program.Start(ProjectPath));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath));

    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(port);
    // Small bursts, each sent once the program has taken the previous one out of its socket,
    // so no datagram can find the receive queue full however slow the machine is.
    constexpr int Burst = 50;
    for (int i = 1; i <= CommandCount; ++i) {
        const std::string command = Command(i);
        ASSERT_EQ(sendto(sender, command.data(), command.size(), 0,
                         reinterpret_cast<const sockaddr*>(&target), sizeof target),
                  static_cast<ssize_t>(command.size()));
        if (i % Burst == 0 || i == CommandCount) {
            ASSERT_TRUE(WaitUntil([&] { return UdpReceiveQueue(port) == 0; },
                                  std::chrono::seconds(20)))
                << "the program stopped reading at command " << i;
        }
    }
    close(sender);
    TerminateAndExpectEveryValue();
}

TEST_F(RecordingTest, EveryCommandReceivedOverASerialPortIsRecordedAndSigtermClosesTheFile)
{
    int master = -1;
    int slave = -1;
    char slaveName[256] = {};
    ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);

    // A second recorder on channel 6 tells when the stream has gone through: its one value
    // is written after every command before it has been decoded.
    const std::string markerPath = Dir.filePath(QStringLiteral("marker.dat")).toStdString();
    WriteProject(ProjectPath,
                 std::string("IXCOMPORT\nport \"") + slaveName +
                     "\"\nbaudrate 921600\ndatabit 8\nparity \"N\"\nstopbit 0\n" +
                     RecorderSection("#6", markerPath),
                 RecordPath);
    ASSERT_TRUE(Program.Start(ProjectPath));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath));

    // The pseudo-terminal holds writes back while its input is full, so nothing is dropped
    // on the way.
    std::string stream;
    for (int i = 1; i <= CommandCount; ++i)
        stream += Command(i);
    stream += "#6F1;";
    for (size_t done = 0; done < stream.size();) {
        const ssize_t written = write(master, stream.data() + done, stream.size() - done);
        ASSERT_TRUE(written > 0 || errno == EINTR || errno == EAGAIN) << "errno " << errno;
        if (written > 0)
            done += static_cast<size_t>(written);
    }
    ASSERT_TRUE(WaitUntil([&] { return ValueLines(markerPath) == std::vector<std::string>{"1 1"}; },
                          std::chrono::seconds(30)));

    TerminateAndExpectEveryValue();
    close(master);
    close(slave);
}

} // namespace
