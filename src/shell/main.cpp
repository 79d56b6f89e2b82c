// Program start: the command line, title "Orvento", the main window, the start-up routine, a
// project named on the command line, the message loop (the About box is made when first asked
// for). The window comes back at the
// size and place it had when the program last ended. "--screenshots DIR" instead drives the
// window, at its default size, through a few states, saves a picture of each into DIR and the
// guide's pictures into DIR/guide, and ends.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/uConvert.h"
#include "shell/uAbout.h"
#include "shell/uCommandLine.h"
#include "shell/uEndQuestion.h"
#include "shell/uFirstFrame.h"
#include "shell/uInit.h"
#include "shell/uQtTexts.h"
#include "shell/uMain.h"
#include "shell/uSaveQuestion.h"
#include "shell/uGuideShots.h"
#include "shell/uScreenshots.h"
#include "shell/uSignals.h"
#include "shell/uWindowPlace.h"
#include "widgets/uFontFallback.h"

namespace {
// A project's screenshot waits this long for values from its device.
constexpr int ProjectShotMs = 4000;

// A desktop program needs a display; say so in one line instead of letting Qt abort.
bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help and version end the program (0), a refused line ends it with the usage (2); -1: run.
int Inform(const TCommandLine& line)
{
    switch (line.Action) {
    case TCommandLine::TAction::ShowHelp:
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    case TCommandLine::TAction::ShowVersion:
        std::fputs(qPrintable(VersionText()), stdout);
        return 0;
    case TCommandLine::TAction::Fail:
        std::fprintf(stderr, "orvento: %s\n%s", qPrintable(line.Error), qPrintable(UsageText()));
        return ExitUsage;
    case TCommandLine::TAction::Run:
        break;
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    const TCommandLine line = ParseCommandLine(ArgumentsOf(argc, argv));
    if (const int exitCode = Inform(line); exitCode >= 0)
        return exitCode;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "orvento: no display found (DISPLAY is not set); run it with "
                             "'xvfb-run scripts/run.sh' or 'QT_QPA_PLATFORM=offscreen scripts/run.sh'\n");
        return 1;
    }
    // From here on a close signal is never lost: it stops a project being loaded, closes a
    // box shown at start-up and keeps the main loop from starting.
    CatchCloseSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvento"));
    QApplication::setDesktopFileName(QStringLiteral("orvento")); // its menu entry and icon
    InstallCloseSignals();
    InstallGermanQtTexts(&app);
    InstallFontFallbacks(); // before the first window asks for "Segoe UI"
    InitDecimalSeparator(); // the user's separator, once, before anything shows a number
    MainForm = new TMainForm;
    StartUp();
    // The About box is made when it is first asked for.
    const QString folder = line.ScreenshotFolder;
    std::optional<TKeptWindowPlace> place;
    if (folder.isEmpty()) {
        place.emplace(*MainForm);
        // A changed project is offered for saving before it is thrown away, and recorded lines
        // that wait for room are not given up unasked; the screenshot run and a close signal
        // never ask.
        FileHandling->AskSave = [] { return AskSaveChanges(MainForm); };
        // A big project builds while the window already paints and answers; the screenshot
        // run takes its pictures of whole projects.
        FileHandling->SpreadLoading = true;
        MainForm->AskEndWithWaitingLines = [](int64_t lines) { return AskLoseWaitingLines(MainForm, lines); };
    }
    ReportFirstFrameIfAsked(*MainForm);
    MainForm->show();
    ApplyCommandLine(line);

    int result = 0;
    if (!folder.isEmpty())
        QTimer::singleShot(0, [&] {
            const bool projectShot =
                line.ProjectFile.isEmpty() ||
                TakeProjectScreenshot(folder, QFileInfo(line.ProjectFile).completeBaseName(), ProjectShotMs);
            const bool shots = TakeScreenshots(folder);
            const bool guideShots = TakeGuideScreenshots(folder);
            const bool ok = shots && guideShots && projectShot;
            result = ok ? 0 : 1;
            QCoreApplication::quit();
        });
    const int loopResult = CloseRequested() ? 0 : app.exec();
    // A signal handled before the loop could start has closed the window already; closing
    // again only disconnects once more, which does nothing.
    if (CloseRequested())
        MainForm->close();
    if (place)
        place->Save();
    EndCloseSignals();
    ShutDown();
    delete FormAbout;
    FormAbout = nullptr;
    // Recorded lines given up at the end (counted on standard error) make the run a failure.
    if (TMainForm::RecordingsLost)
        return 1;
    if (CloseRequested())
        return 0;
    return folder.isEmpty() ? loopResult : result;
}
