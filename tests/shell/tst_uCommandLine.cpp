// The command line: what it asks for, opening a project and connecting in a started program,
// and the program itself answering --help, --version, a refused line and a project with
// --screenshots.
#include <QDir>
#include <QLabel>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "instruments/uIxNumericDisp.h"
#include "shell/uCommandLine.h"
#include "shell/uTabBar.h"
#include "support/RunProcess.h"

namespace {
using Action = TCommandLine::TAction;

struct ParseCase {
    const char* name;
    QStringList arguments; // without the program
    Action action;
    QString file;
    bool connect;
    QString folder;
};

// GoogleTest finds this through the namespace of ParseCase, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParseTest, ReadsWhatTheLineAsksFor)
{
    const ParseCase& c = GetParam();
    // The parser expects the program name as the first argument, as in argv; the cases leave it
    // out, so it is put in front here.
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("orvento")} + c.arguments);
    EXPECT_EQ(line.Action, c.action);
    EXPECT_EQ(line.ProjectFile, c.file);
    EXPECT_EQ(line.Connect, c.connect);
    EXPECT_EQ(line.ScreenshotFolder, c.folder);
    // An error text must be present exactly when the line is refused, so the accepted cases also
    // check that none is left behind.
    EXPECT_EQ(line.Error.isEmpty(), c.action != Action::Fail);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. The cases also fix the precedence: help drops a file given beside it, while an
// unknown option is refused even next to --help. An empty screenshot folder counts as a missing
// one.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineParseTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::Run, {}, false, {}},
        ParseCase{"File", {"anlage.orvp"}, Action::Run, "anlage.orvp", false, {}},
        ParseCase{"FileAndConnect", {"a.orvp", "--connect"}, Action::Run, "a.orvp", true, {}},
        ParseCase{"ConnectBeforeFile", {"--connect", "a.orvp"}, Action::Run, "a.orvp", true, {}},
        ParseCase{"Screenshots", {"--screenshots", "/tmp/s"}, Action::Run, {}, false, "/tmp/s"},
        ParseCase{"FileAndScreenshots", {"a.orvp", "--screenshots=/tmp/s"}, Action::Run, "a.orvp",
                  false, "/tmp/s"},
        ParseCase{"Help", {"--help"}, Action::ShowHelp, {}, false, {}},
        ParseCase{"ShortHelp", {"-h"}, Action::ShowHelp, {}, false, {}},
        ParseCase{"HelpWinsOverAFile", {"a.orvp", "--help"}, Action::ShowHelp, {}, false, {}},
        ParseCase{"Version", {"--version"}, Action::ShowVersion, {}, false, {}},
        ParseCase{"UnknownOption", {"--verbinden"}, Action::Fail, {}, false, {}},
        ParseCase{"UnknownOptionBesideHelp", {"--help", "--bogus"}, Action::Fail, {}, false, {}},
        ParseCase{"ScreenshotsWithoutFolder", {"--screenshots"}, Action::Fail, {}, false, {}},
        ParseCase{"EmptyScreenshotFolder", {"--screenshots", ""}, Action::Fail, {}, false, {}},
        ParseCase{"TwoFiles", {"a.orvp", "b.orvp"}, Action::Fail, {}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using CommandLineApplyTest = ProjectFixture;

// A saved project of one numeric display named "Kessel", in the temporary folder.
QString SaveOneDisplayProject(ProjectFixture& fixture)
{
    // A started program already holds the elements of its starting layout; a new project clears
    // them so that the file contains the one display alone.
    FileHandling->NewProject();
    TIxNumericDisp* display = TIxNumericDisp::CreateOnSheet();
    display->SetElemName("Kessel");
    display->SetDecimals(1);
    const QString path = fixture.PathOf(QStringLiteral("kessel.orvp"));
    // SaveFile takes its target from the global FileName, so this must be set before the call.
    FileName = path.toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(ok);
    return path;
}

TEST_F(CommandLineApplyTest, AProjectFileIsOpenedAsOpenWouldAndTheEditSheetShown)
{
    const QString path = SaveOneDisplayProject(*this);
    // A fresh program no longer has the display in memory, so finding it below proves that it came
    // from the file. The folder belongs to the fixture and survives the restart.
    Restart();
    // Starts from the other tab, so that ActiveTab being 1 below shows that opening the file
    // switched it.
    TabBar->SelectTab(0);
    // A relative name is taken in the current folder and kept as a full name.
    const QString before = QDir::currentPath();
    // The current folder is shared by the whole process, so it is put back right after the call
    // and before any check that could end the test early.
    ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    ApplyCommandLine(ParseCommandLine({QStringLiteral("orvento"), QStringLiteral("kessel.orvp")}));
    QDir::setCurrent(before);

    const auto displays = ElementsOf<TIxNumericDisp>();
    ASSERT_EQ(ElementList.size(), 1u);
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0]->ElemName, "Kessel");
    EXPECT_EQ(displays[0]->Decimals, 1);
    EXPECT_EQ(FileName, path.toStdString());
    EXPECT_EQ(ProjectFolder, (Folder.path() + QLatin1Char('/')).toStdString());
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(DialogsAsked.empty());
}

TEST_F(CommandLineApplyTest, AFileThatCannotBeOpenedIsReportedAndLeavesAnEmptyProject)
{
    const QString missing = PathOf(QStringLiteral("fehlt.orvp"));
    ApplyCommandLine(ParseCommandLine({QStringLiteral("orvento"), missing}));
    EXPECT_EQ(Messages, std::vector<QString>{QStringLiteral("Fehler beim Öffnen der Datei.")});
    // The starting layout is gone too: a failed opening does not fall back to it.
    EXPECT_TRUE(ElementList.empty());
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_TRUE(InEditMode());
}

TEST_F(CommandLineApplyTest, ConnectShowsTheRunSheetAndPressesVerbinden)
{
    const QString path = SaveOneDisplayProject(*this);
    Restart();
    ApplyCommandLine(ParseCommandLine({QStringLiteral("orvento"), path, QStringLiteral("--connect")}));
    EXPECT_EQ(ElementsOf<TIxNumericDisp>().size(), 1u);
    // The same file without --connect ends on tab 1 in edit mode; the option selects the run sheet
    // instead.
    EXPECT_EQ(TabBar->ActiveTab, 0);
    EXPECT_FALSE(InEditMode());
    // The project has no interface, so connecting succeeds at once.
    EXPECT_TRUE(Connection->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Verbunden"));
}

TEST_F(CommandLineApplyTest, NoFileKeepsTheStartingLayout)
{
    const size_t before = ElementList.size();
    // Guards the comparison below: with no elements at the start, an unchanged count would prove
    // nothing.
    ASSERT_GT(before, 0u);
    ApplyCommandLine(ParseCommandLine({QStringLiteral("orvento")}));
    EXPECT_EQ(ElementList.size(), before);
    EXPECT_TRUE(FileName.empty());
    EXPECT_FALSE(Connection->Connected);
}

// --------------------------------------------------------------------------------------------
// The program itself

RunResult RunProgram(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // Runs the built program as a separate process, so its exit code and its two output streams
    // can be checked apart from each other.
    return RunProcess(QStringLiteral(ORVENTO_BINARY), arguments, environment);
}

// Without any display: help, version and a refused line need none.
QProcessEnvironment WithoutDisplay()
{
    // This is a copy, so the removals affect the child process and not the running test.
    // QT_QPA_PLATFORM has to go as well, since a value such as offscreen would let the program
    // start without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

TEST(ProgramCommandLineTest, HelpAndVersionPrintAndEndWithoutADisplay)
{
    const RunResult version = RunProgram({QStringLiteral("--version")}, WithoutDisplay());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QByteArray("Orvento V0.32\n"));

    const RunResult help = RunProgram({QStringLiteral("--help")}, WithoutDisplay());
    EXPECT_EQ(help.exitCode, 0);
    // UsageText is called in the test itself, so a changed help text needs no change here, unlike
    // the version line above, which is spelled out.
    EXPECT_EQ(help.out, UsageText().toUtf8());
    EXPECT_TRUE(help.err.isEmpty());
}

TEST(ProgramCommandLineTest, AnUnknownOptionPrintsTheUsageAndEndsWithTwo)
{
    const RunResult refused = RunProgram({QStringLiteral("--bogus")}, WithoutDisplay());
    EXPECT_EQ(refused.exitCode, ExitUsage);
    // A refused line writes to the error stream alone, so a script reading the normal output gets
    // nothing from it.
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("bogus"));
    EXPECT_TRUE(refused.err.contains(UsageText().toUtf8()));
}

TEST(ProgramCommandLineTest, WithoutADisplayAStartSaysSoInOneLine)
{
    const RunResult start = RunProgram({}, WithoutDisplay());
    // Differs from ExitUsage, so a caller can tell a missing display from a wrong command line.
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_EQ(start.err.count('\n'), 1);
    EXPECT_TRUE(start.err.contains("no display"));
}

TEST(ProgramCommandLineTest, OpensAProjectGivenOnTheLineAndTakesItsScreenshots)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString project = folder.filePath(QStringLiteral("anlage.orvp"));
    {
        // The inner block closes the file before the program starts; otherwise the written bytes
        // could still sit in the buffer and the program would read an empty project.
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The colour holds red in its lowest byte, so $000000FF is the pure red (255, 0, 0) looked
        // for in the pictures below.
        file.write("IXNUMERICDISP\r\nposition x=10 y=20\r\nframeColor $000000FF\r\n");
    }
    const QString shots = folder.filePath(QStringLiteral("bilder"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Unlike the tests above, this one needs a platform that can draw, and offscreen does so
    // without a screen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const RunResult run = RunProgram({project, QStringLiteral("--screenshots"), shots}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The loaded display's red frame (6 pixels wide) at its place on the sheet, which begins
    // 120 pixels down the window.
    // First the project's own shot, its run sheet after a few seconds, named after it.
    const QImage projectShot(QDir(shots).filePath(QStringLiteral("anlage.png")));
    EXPECT_EQ(projectShot.size(), QSize(954, 463));
    // Two pixels inside the frame's corner: x = 10 + 2 = 12 and y = 120 + 20 + 2 = 142, well
    // within the 6 pixels of frame.
    EXPECT_EQ(projectShot.pixelColor(10 + 2, 120 + 20 + 2), QColor(255, 0, 0));
    const QImage start(QDir(shots).filePath(QStringLiteral("1_start.png")));
    ASSERT_FALSE(start.isNull());
    EXPECT_EQ(start.pixelColor(10 + 2, 120 + 20 + 2), QColor(255, 0, 0));
    EXPECT_EQ(start.pixelColor(50 + 2, 120 + 2), start.pixelColor(400, 400)); // no starting layout
    // The string send (130 pixels wide, at 270, 5) and the push button (100 wide, at 50, 110)
    // that the send shot adds show the green bar of their send animation along their top edge.
    const QImage sending(QDir(shots).filePath(QStringLiteral("5_run_sending.png")));
    ASSERT_FALSE(sending.isNull());
    // The bar begins a third of the way along its control: 130 / 3 = 43, so it starts at x = 313
    // and the sample at 333 lies 20 pixels inside it. For the button, 100 / 3 = 33 gives a start
    // of 83 and a sample at 98. The extra 3 in y is the middle of the bar's height of 6.
    EXPECT_EQ(sending.pixelColor(270 + 43 + 20, 120 + 5 + 3), QColor(0, 128, 0));
    EXPECT_EQ(sending.pixelColor(50 + 33 + 15, 120 + 110 + 3), QColor(0, 128, 0));
}
} // namespace
