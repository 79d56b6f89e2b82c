#include "shell/uSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The handler only writes one byte into this pipe; the GUI thread reads it through a socket
// notifier and does the real work in its own event loop.
int SignalPipe[2] = {-1, -1};
volatile sig_atomic_t SignalsSeen = 0;
// Set while a message loop is there to close the window; after it ended a signal ends the
// program at once.
volatile sig_atomic_t LoopRunning = 0;

// Any thread, in signal context: async-signal-safe calls only.
extern "C" void OnCloseSignal(int signal)
{
    const int savedErrno = errno;
    const bool second = SignalsSeen > 0;
    SignalsSeen = 1;
    if (second || !LoopRunning)
        _exit(128 + signal);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool OpenPipe()
{
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    SignalPipe[0] = SignalPipe[1] = -1;
    return false;
}

void Catch(int signal)
{
    struct sigaction action {};
    action.sa_handler = &OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // One handler at a time, so the count of signals seen needs no atomic increment.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// GUI thread: the first signal arrived; close the window as its close button would.
void CloseOnSignal(QPointer<QWidget> window)
{
    char bytes[16];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (window)
        window->close();
    // Also leaves a modal dialog's loop, and the main loop if another window keeps it running.
    QCoreApplication::quit();
}
} // namespace

void InstallCloseSignals(QWidget* mainWindow)
{
    if (SignalPipe[0] >= 0 || !OpenPipe())
        return;
    auto* app = QCoreApplication::instance();
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, app);
    QPointer<QWidget> window(mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [window] { CloseOnSignal(window); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { LoopRunning = 0; });
    LoopRunning = 1;
    Catch(SIGINT);
    Catch(SIGTERM);
}
