#pragma once
// The program's command line: "orvento [FILE.orvp] [--connect] [--screenshots DIR]",
// "--help" and "--version". Parsing needs no application object, so help and version work
// on a machine without a display; applying runs after the start-up routine.
#include <QString>
#include <QStringList>

struct TCommandLine {
    enum class TAction { Run, ShowHelp, ShowVersion, Fail };
    TAction Action = TAction::Run;
    QString ProjectFile;      // opened instead of the starting layout; empty: none
    bool Connect = false;     // after opening: the run sheet, then "Verbinden"
    QString ScreenshotFolder; // empty: no screenshots
    QString Error;            // why the line was refused (Action Fail)
};

// arguments[0] is the program itself. Unknown options, a missing value and more than one
// file give Fail.
TCommandLine ParseCommandLine(const QStringList& arguments);

// The text for --help, and the text for --version ("Orvento V" and the version, today
// "Orvento V0.32"), each ending in a newline.
QString UsageText();
QString VersionText();

// Exit codes of the refusing and the informing command lines.
constexpr int ExitUsage = 2;

// Opens the project file as the Open command does and connects when asked; a file that cannot
// be opened is reported and the program goes on with an empty project on the edit sheet. Once
// a close signal arrived it neither opens nor connects. GUI thread, after StartUp.
void ApplyCommandLine(const TCommandLine& line);
