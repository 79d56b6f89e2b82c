// Program start: title "Orvento", the main window, the start-up routine, the message loop.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {
// A desktop program needs a display; say so in one line instead of letting Qt abort.
bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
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
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvento"));
    window.resize(954, 493);
    window.show();
    return app.exec();
}
