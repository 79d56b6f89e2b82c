/*
 * Turns the argument list into a TCommandLine and later carries it out on the running program.
 * ParseCommandLine only fills the structure and leaves at the first case that settles the action;
 * printing and exit codes are left to main. ApplyCommandLine uses the global FileHandling, TabBar
 * and MainForm, so these must exist before it is called.
 */
#include "shell/uCommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QPushButton>

#include "projects/uFileHandling.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uSignals.h"
#include "shell/uTabBar.h"
#include "shell/uVersion.h"

namespace {
const QCommandLineOption HelpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption VersionOption(QStringLiteral("version"));
const QCommandLineOption ConnectOption(QStringLiteral("connect"));
// The value name DIR is what makes this option take a value; without it the parser would treat it
// as a plain switch.
const QCommandLineOption ScreenshotOption(QStringLiteral("screenshots"), QString(),
                                          QStringLiteral("DIR"));
} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOptions({HelpOption, VersionOption, ConnectOption, ScreenshotOption});

    TCommandLine line;
    // parse() reports an unknown option or a missing value by returning false, whereas process()
    // would print and end the program itself.
    if (!parser.parse(arguments)) {
        line.Action = TCommandLine::TAction::Fail;
        line.Error = parser.errorText();
        return line;
    }
    // Help is tested before version, and both before the number of files, so "--help a.orvp
    // b.orvp" shows the help instead of failing.
    if (parser.isSet(HelpOption)) {
        line.Action = TCommandLine::TAction::ShowHelp;
        return line;
    }
    if (parser.isSet(VersionOption)) {
        line.Action = TCommandLine::TAction::ShowVersion;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.Action = TCommandLine::TAction::Fail;
        line.Error = QStringLiteral("Only one project file can be opened: ") + files.join(' ');
        return line;
    }
    // "--screenshots=" passes the parser with an empty value. Main takes an empty folder to mean a
    // normal run, so it has to be refused here.
    if (parser.isSet(ScreenshotOption) && parser.value(ScreenshotOption).isEmpty()) {
        line.Action = TCommandLine::TAction::Fail;
        line.Error = QStringLiteral("--screenshots needs a folder.");
        return line;
    }
    // value(0) gives an empty string when no file was named, which stands for no project.
    line.ProjectFile = files.value(0);
    line.Connect = parser.isSet(ConnectOption);
    line.ScreenshotFolder = parser.value(ScreenshotOption);
    return line;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: orvento [FILE.orvp] [--connect] [--screenshots DIR]\n"
        "       orvento --help | --version\n"
        "\n"
        "  FILE.orvp          open this project instead of the starting layout\n"
        "  --connect          then show \"Ausführen\" and connect its interfaces\n"
        "  --screenshots DIR  save pictures of a few window states into DIR and end;\n"
        "                     with FILE.orvp first FILE.png, its run sheet after 4 s\n"
        "  -h, --help         show this help and end\n"
        "  --version          show the version and end\n");
}

QString VersionText()
{
    return QStringLiteral("Orvento V" ORVENTO_VERSION "\n");
}

// With SpreadLoading set, OpenFile can return while the project is still being built.
// CloseRequested is asked again after FinishLoading because a signal may arrive during that wait.
void ApplyCommandLine(const TCommandLine& line)
{
    // A full name, as the Open dialog gives: the project folder is taken from it.
    if (!line.ProjectFile.isEmpty() && !CloseRequested())
        FileHandling->OpenFile(QFileInfo(line.ProjectFile).absoluteFilePath());
    // Connecting needs the whole project, and a close signal while it is built ends the start.
    if (line.Connect)
        TFileHandling::FinishLoading();
    // The program is asked to end: it neither connects nor records.
    if (line.Connect && !CloseRequested()) {
        TabBar->SelectTab(TSheetSelect::TabRun);
        MainForm->ButtonConnect->click();
    }
}
