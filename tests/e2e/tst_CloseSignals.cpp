// SIGINT and SIGTERM close the running program the normal way; a second signal during the
// shutdown ends it at once.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramRun.h"

using namespace e2e;

namespace {

// The state letter of /proc/PID/stat: 'T' once the process is stopped.
char ProcessState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

struct CloseSignalTest : ::testing::TestWithParam<int> {
    // A connected program with a recorder and no interface: connecting always succeeds, and
    // the recorder's dashed line tells when the program is up.
    void StartConnected()
    {
        ASSERT_TRUE(Dir.isValid());
        const std::string project = Dir.filePath(QStringLiteral("p.orvp")).toStdString();
        RecordPath = Dir.filePath(QStringLiteral("r.dat")).toStdString();
        WriteProject(project, "", RecordPath);
        ASSERT_TRUE(Program.Start(project));
        ASSERT_TRUE(Program.WaitForRecording(RecordPath));
    }

    QTemporaryDir Dir;
    std::string RecordPath;
    TProgram Program;
};

TEST_P(CloseSignalTest, ClosesTheWindowDisconnectsAndEndsWithStatusZero)
{
    StartConnected();
    Program.Signal(GetParam());
    ASSERT_TRUE(Program.WaitForExit());
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 0);
    // The disconnect closed the recording: its file holds the start line and nothing else.
    EXPECT_EQ(ReadLines(RecordPath).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, CloseSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Sigint" : "Sigterm"; });

TEST_F(CloseSignalTest, ASecondSignalBeforeTheCloseIsHandledEndsTheProgramAtOnce)
{
    StartConnected();
    // Stopped, the program cannot handle the first signal before the second one arrives; both
    // are delivered when it goes on.
    Program.Signal(SIGSTOP);
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(Program.Pid()) == 'T'; }, std::chrono::seconds(10)));
    Program.Signal(SIGINT);
    Program.Signal(SIGTERM);
    Program.Signal(SIGCONT);
    ASSERT_TRUE(Program.WaitForExit());
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_TRUE(Program.ExitCode() == 128 + SIGINT || Program.ExitCode() == 128 + SIGTERM)
        << "exit code " << Program.ExitCode();
}

} // namespace
