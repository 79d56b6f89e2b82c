// The program takes its decimal separator from the user's locale once at start: the same
// recording reads "0,5" on a German system and "0.5" on an English one.
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProgramRun.h"

using namespace e2e;

namespace {

// Expected is the whole recorded line, not just the number: "1 0,5" is line number 1, a space,
// then the value.
struct LocaleCase {
    const char* Locale;
    const char* Expected;
};

class DecimalSeparatorTest : public ::testing::TestWithParam<LocaleCase> {};

// A UDP port on 127.0.0.1 that was free a moment ago, and a socket to send to it from.
int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves sin_port at 0, so bind lets the kernel pick an unused port, and
    // getsockname then reads that port back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Opens a fresh socket for each call; the datagram leaves from whatever port the kernel assigns.
void SendToLoopback(int port, const std::string& datagram)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof address);
    close(fd);
}

TEST_P(DecimalSeparatorTest, RecordedValuesUseTheSeparatorOfTheLocaleTheProgramStartedIn)
{
    QTemporaryDir dir;
    const std::string project = dir.filePath("locale.orvp").toStdString();
    const std::string record = dir.filePath("halves.dat").toStdString();
    const int port = FreeLoopbackPort();
    {
        // The inner block closes the stream, so the project is completely on disk before the
        // program starts.
        std::ofstream out(project, std::ios::binary);
        // The formula halves channel 5: the 1 sent below becomes 0.5, a value that cannot be
        // written without a separator.
        out << "IXUDPRECV\nip \"127.0.0.1\"\nport \"" << port << "\"\n"
            << RecorderSection("#5/2", record);
    }
    TProgram program;
    // LC_ALL outranks LANG and the single LC_ variables, so the locale of the machine running the
    // test does not decide the result.
    ASSERT_TRUE(program.Start(project, {{QStringLiteral("LC_ALL"), GetParam().Locale},
                                        {QStringLiteral("LANG"), GetParam().Locale}}));
    // UDP does not resend, so a datagram sent before the program listens would be lost.
    ASSERT_TRUE(program.WaitForRecording(record));
    SendToLoopback(port, "#5F1;");
    ASSERT_TRUE(WaitUntil([&] { return !ValueLines(record).empty(); }, std::chrono::seconds(20)));
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(ValueLines(record), std::vector<std::string>{GetParam().Expected});
}

INSTANTIATE_TEST_SUITE_P(GermanAndEnglish, DecimalSeparatorTest,
                         ::testing::Values(LocaleCase{"de_DE.UTF-8", "1 0,5"},
                                           LocaleCase{"en_US.UTF-8", "1 0.5"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "de_DE.UTF-8" is cut to "de".
                             return std::string(info.param.Locale).substr(0, 2);
                         });

} // namespace
