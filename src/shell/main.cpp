// Program start: title "Orvento", the main window, the start-up routine, the About box, the
// message loop. "--screenshots DIR" instead drives the window through a few states, saves a
// picture of each into DIR and ends.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "shell/uAbout.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uScreenshots.h"
#include "shell/uSignals.h"

namespace {
// A desktop program needs a display; say so in one line instead of letting Qt abort.
bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

QString ScreenshotFolder(const QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--screenshots"));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}
} // namespace

int main(int argc, char** argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "orvento: no display found (DISPLAY is not set); run it with "
                             "'xvfb-run scripts/run.sh' or 'QT_QPA_PLATFORM=offscreen scripts/run.sh'\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvento"));
    MainForm = new TMainForm;
    StartUp();
    FormAbout = new TFormAbout;
    MainForm->show();
    InstallCloseSignals(MainForm);

    const QString folder = ScreenshotFolder(QCoreApplication::arguments());
    int result = 0;
    if (!folder.isEmpty())
        QTimer::singleShot(0, [&] { result = TakeScreenshots(folder) ? 0 : 1; QCoreApplication::quit(); });
    const int loopResult = app.exec();
    ShutDown();
    delete FormAbout;
    FormAbout = nullptr;
    return folder.isEmpty() ? loopResult : result;
}
