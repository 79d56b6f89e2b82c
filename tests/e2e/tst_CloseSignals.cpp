// SIGINT, SIGTERM and SIGHUP close the running program the normal way, also while it still loads
// its project or shows a box at start-up; a second signal during the shutdown ends it at once,
// and so does the first one where the program waits in a system call that does not return.
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The read position of the process in the file at path while it has the file open; -1 when not.
long OpenFilePosition(pid_t pid, const std::string& path)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir)
        return -1;
    long position = -1;
    while (dirent* entry = readdir(dir)) {
        char target[4096];
        const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0 || std::string(target, static_cast<size_t>(n)) != path)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry->d_name);
        std::string key;
        if (info >> key >> position && key == "pos:")
            break;
        position = -1;
    }
    closedir(dir);
    return position;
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

// Values that arrived just before the signal, not yet written, reach the file before the end.
TEST_P(CloseSignalTest, ValuesReceivedJustBeforeTheSignalAreWrittenBeforeTheEnd)
{
    ASSERT_TRUE(Dir.isValid());
    const int port = FreeUdpPort();
    const std::string project = Dir.filePath(QStringLiteral("p.orvp")).toStdString();
    RecordPath = Dir.filePath(QStringLiteral("r.dat")).toStdString();
    WriteProject(project, UdpProject(port), RecordPath);
    ASSERT_TRUE(Program.Start(project));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(SendUdp(port, "#5F" + std::to_string(i) + ";"));
    ASSERT_TRUE(WaitUntil([&] { return UdpReceiveQueue(port) == 0; }, std::chrono::seconds(20)));
    Program.Signal(GetParam());
    ASSERT_TRUE(Program.WaitForExit());
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 0);
    EXPECT_EQ(ValueLines(RecordPath), (std::vector<std::string>{"1 2", "2 4", "3 6"}));
}

// Lines that find no room when a signal ends the program (the file at the size limit the
// program runs under) are tried again for two seconds, then counted on standard error, and the
// program ends with status 1.
TEST_F(CloseSignalTest, RecordedLinesWithoutRoomAtASignalAreCountedOnStandardError)
{
    ASSERT_TRUE(Dir.isValid());
    const int port = FreeUdpPort();
    const std::string project = Dir.filePath(QStringLiteral("p.orvp")).toStdString();
    RecordPath = Dir.filePath(QStringLiteral("r.dat")).toStdString();
    WriteProject(project, UdpProject(port), RecordPath);
    Program.CaptureErrors = true;
    ASSERT_TRUE(Program.Start(project, {{QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config"))}}));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath));
    struct stat recorded {};
    ASSERT_EQ(::stat(RecordPath.c_str(), &recorded), 0);
    rlimit limit {};
    ASSERT_EQ(::prlimit(Program.Pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = static_cast<rlim_t>(recorded.st_size);
    ASSERT_EQ(::prlimit(Program.Pid(), RLIMIT_FSIZE, &limit, nullptr), 0);

    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(SendUdp(port, "#5F" + std::to_string(i) + ";"));
    ASSERT_TRUE(WaitUntil([&] { return UdpReceiveQueue(port) == 0; }, std::chrono::seconds(20)));
    const auto signalled = TClock::now();
    Program.Signal(SIGTERM);
    ASSERT_TRUE(Program.WaitForError("Rekorder \"Rekorder\": " + RecordPath + ": ", std::chrono::seconds(30)));
    ASSERT_TRUE(Program.WaitForError(", 3 Zeilen verloren\n", std::chrono::seconds(30)));
    ASSERT_TRUE(Program.WaitForExitWithin(std::chrono::seconds(30)));
    EXPECT_GE(TClock::now() - signalled, std::chrono::seconds(2)) << "tried for two seconds";
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 1);
    EXPECT_EQ(ReadLines(RecordPath).size(), 1u);
}

// A recorder whose file is a FIFO is refused without opening it, so the program goes on to the
// next recorder and ends on the first signal.
TEST_F(CloseSignalTest, ARecorderNamingAFifoHoldsNeitherTheConnectNorTheEnd)
{
    ASSERT_TRUE(Dir.isValid());
    const std::string fifo = Dir.filePath(QStringLiteral("fifo.dat")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string project = Dir.filePath(QStringLiteral("p.orvp")).toStdString();
    RecordPath = Dir.filePath(QStringLiteral("r.dat")).toStdString();
    WriteProject(project, RecorderSection("#5", fifo), RecordPath);
    ASSERT_TRUE(Program.Start(project));
    ASSERT_TRUE(Program.WaitForRecording(RecordPath)) << "the recorder after the FIFO started";
    Program.Signal(SIGTERM);
    ASSERT_TRUE(Program.WaitForExitWithin(std::chrono::seconds(30)));
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 0);
}

// A signal ends the program also while it waits in a system call that does not return: here it
// reads a project file that is a FIFO whose writer sends nothing.
TEST_F(CloseSignalTest, ASignalEndsTheProgramAlsoWhileItWaitsOnAFifo)
{
    ASSERT_TRUE(Dir.isValid());
    const std::string project = Dir.filePath(QStringLiteral("fifo.orvp")).toStdString();
    ASSERT_EQ(::mkfifo(project.c_str(), 0600), 0);
    Program.CaptureErrors = true;
    ASSERT_TRUE(Program.Start(project));
    // Opening the writing side succeeds once the program opens the FIFO for reading; a program
    // that refuses to read a FIFO says so instead.
    int writer = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            writer = ::open(project.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0 || Program.WaitForError("Fehler", std::chrono::milliseconds(0)) ||
                   !Program.Running();
        },
        std::chrono::seconds(30)));
    Program.Signal(SIGTERM);
    const bool ended = Program.WaitForExitWithin(std::chrono::seconds(30));
    if (writer >= 0)
        ::close(writer);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_TRUE(Program.ExitCode() == 0 || Program.ExitCode() == 128 + SIGTERM)
        << "exit code " << Program.ExitCode();
}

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

// With "--connect", a signal that arrives while the project still loads (long before the
// message loop runs) stops the loading: the program neither connects nor records, and ends
// with status 0.
TEST_F(CloseSignalTest, ASignalWhileTheProjectLoadsEndsTheProgramWithStatusZeroAndKeepsTheWindowPlace)
{
    ASSERT_TRUE(Dir.isValid());
    const std::string project = QDir(Dir.path()).canonicalPath().toStdString() + "/big.orvp";
    RecordPath = Dir.filePath(QStringLiteral("r.dat")).toStdString();
    // A numeric display with a great many entry lines, then the recorder: a project just below
    // the size the program reads.
    std::string display = "IXNUMERICDISP\n";
    for (int i = 0; i < 280000; ++i)
        display += "framewidth 2\ndenom \"Anzeige\"\n";
    WriteProject(project, display, RecordPath);
    const long size = static_cast<long>(QFileInfo(QString::fromStdString(project)).size());

    const QString config = Dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(Program.Start(project, {{QStringLiteral("XDG_CONFIG_HOME"), config}}));
    // Caught while reading: stopped there, the program gets the signal in the middle of loading.
    long position = -1;
    ASSERT_TRUE(WaitUntil([&] { return (position = OpenFilePosition(Program.Pid(), project)) >= 0 || !Program.Running(); },
                          std::chrono::seconds(30)));
    Program.Signal(SIGSTOP);
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(Program.Pid()) == 'T'; }, std::chrono::seconds(10)));
    position = OpenFilePosition(Program.Pid(), project);
    ASSERT_GE(position, 0) << "the project had loaded before the signal could be sent";
    ASSERT_LT(position, size);
    Program.Signal(SIGTERM);
    Program.Signal(SIGCONT);

    ASSERT_TRUE(Program.WaitForExitWithin(std::chrono::seconds(30)));
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(RecordPath)));
    // The main loop never ran, yet the window's place was saved.
    const QSettings settings(config + QStringLiteral("/orvento/orvento.conf"), QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(QStringLiteral("MainWindow/maximized")));
}

// The box "Fehler beim Öffnen der Datei." shown at start-up closes on a signal, and the program
// ends with status 0 instead of waiting for a window that is gone.
TEST_P(CloseSignalTest, ASignalWhileTheStartUpErrorBoxIsOpenClosesItAndEndsWithStatusZero)
{
    ASSERT_TRUE(Dir.isValid());
    Program.CaptureErrors = true;
    ASSERT_TRUE(Program.Start(Dir.filePath(QStringLiteral("fehlt.orvp")).toStdString()));
    ASSERT_TRUE(Program.WaitForError("Fehler beim Öffnen der Datei.", std::chrono::seconds(30)));
    Program.Signal(GetParam());
    ASSERT_TRUE(Program.WaitForExitWithin(std::chrono::seconds(30)));
    EXPECT_TRUE(Program.ExitedNormally());
    EXPECT_EQ(Program.ExitCode(), 0);
}

// A "project" that is a device, a pipe without a writer or a file far too large is refused at
// once with a box saying so, instead of holding up the start without a window; a signal then
// ends the program with status 0.
TEST_P(CloseSignalTest, AProjectThatIsADevicePipeOrHugeFileIsRefusedAndASignalThenEndsTheProgram)
{
    ASSERT_TRUE(Dir.isValid());
    const std::string fifo = Dir.filePath(QStringLiteral("pipe.orvp")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Dir.filePath(QStringLiteral("huge.orvp")).toStdString();
    {
        std::ofstream out(huge, std::ios::binary);
        out << "IXNUMERICDISP";
    }
    ASSERT_EQ(::truncate(huge.c_str(), 600L * 1024 * 1024), 0); // no line break, no disk space
    const struct {
        std::string Path;
        std::string Said;
    } cases[] = {{"/dev/zero", "keine gewöhnliche Datei"},
                 {fifo, "keine gewöhnliche Datei"},
                 {huge, "größer als"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        TProgram program;
        program.CaptureErrors = true;
        ASSERT_TRUE(program.Start(c.Path));
        EXPECT_TRUE(program.WaitForError("Fehler beim Öffnen der Datei. Sie ist ", std::chrono::seconds(30)));
        EXPECT_TRUE(program.WaitForError(c.Said, std::chrono::seconds(1)));
        program.Signal(GetParam());
        ASSERT_TRUE(program.WaitForExitWithin(std::chrono::seconds(30)));
        EXPECT_TRUE(program.ExitedNormally());
        EXPECT_EQ(program.ExitCode(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(CloseSignals, CloseSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGINT ? "Sigint" : info.param == SIGTERM ? "Sigterm" : "Sighup";
                         });
