#include "shell/uSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "projects/uFileLoader.h"

namespace {
// The handler only notes the request and writes one byte into this pipe; the GUI thread reads
// it through a socket notifier and does the real work in whatever event loop runs.
int SignalPipe[2] = {-1, -1};
// Written by the handler on whichever thread the signal lands, read by the GUI thread: lock-free
// atomics, which a signal handler may use.
std::atomic<int> SignalsSeen{0};
// Set from CatchCloseSignals until the main loop has ended; afterwards a signal ends the
// program at once.
std::atomic<int> Graceful{0};
// The first close signal, for the status of an end the grace period forces.
std::atomic<int> FirstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The normal end after a close signal (recorders trying to write waiting lines for up to two
// seconds included) takes far less. A GUI thread held in a system call that does not return
// (a FIFO or a hung network file system) cannot act on the signal; this ends the program then.
constexpr unsigned CloseGraceSeconds = 10;

// Any thread, in signal context: async-signal-safe calls only.
extern "C" void OnGraceOver(int)
{
    static const char text[] = "orvento: the program did not end within the grace period after "
                               "the close signal and was ended at once\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    _exit(128 + FirstSignal.load());
}

// Any thread, in signal context: async-signal-safe calls only.
extern "C" void OnCloseSignal(int signal)
{
    const int savedErrno = errno;
    const bool second = SignalsSeen.exchange(1) > 0;
    if (second || !Graceful)
        _exit(128 + signal);
    FirstSignal = signal;
    alarm(CloseGraceSeconds);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void Catch(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // One handler at a time.
    for (const int other : {SIGINT, SIGTERM, SIGHUP, SIGALRM})
        sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// A program started with SIGHUP ignored (nohup) is meant to outlive its terminal: it keeps
// ignoring it.
bool Ignored(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Closes the modal boxes from the top down; a box that does not close is left to the loop's end.
void CloseModalBoxes()
{
    for (int i = 0; i < 16; ++i) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        else
            box->close();
        if (QApplication::activeModalWidget() == box)
            return;
    }
}

// GUI thread, inside any event loop: the first signal arrived. The boxes close, the windows
// close as their close buttons would, and every running loop ends; main() then skips or leaves
// the main loop.
void CloseOnSignal()
{
    char bytes[16];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    CloseModalBoxes();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}
} // namespace

void CatchCloseSignals()
{
    if (SignalPipe[0] >= 0)
        return;
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        SignalPipe[0] = SignalPipe[1] = -1;
        return;
    }
    Graceful = 1;
    Catch(SIGALRM, &OnGraceOver);
    Catch(SIGINT, &OnCloseSignal);
    Catch(SIGTERM, &OnCloseSignal);
    if (!Ignored(SIGHUP))
        Catch(SIGHUP, &OnCloseSignal); // the terminal the program was started from closed
    // A file at the size limit of the process fails a write with EFBIG, which the recorder
    // shows and keeps its lines for, instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    TFileLoad::StopRequested = &CloseRequested;
}

void InstallCloseSignals()
{
    if (SignalPipe[0] < 0)
        return;
    auto* app = QCoreApplication::instance();
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { CloseOnSignal(); });
}

bool CloseRequested()
{
    return SignalsSeen > 0;
}

void EndCloseSignals()
{
    Graceful = 0;
}
