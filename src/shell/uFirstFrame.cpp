#include "shell/uFirstFrame.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// A window that the platform never paints (a minimised start) still gets the rest built.
constexpr int LatestMs = 2000;

// Watches the window's paint events; after the first one, once the event loop is back (so the
// frame has gone out), it runs its action and removes itself.
class TFirstFrameWatch : public QObject {
public:
    TFirstFrameWatch(QWidget& window, std::function<void()> action)
        : QObject(&window)
        , Action(std::move(action))
    {
        window.installEventFilter(this);
    }

    void Fire()
    {
        if (Fired)
            return;
        Fired = true;
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> action = Action;
            deleteLater();
            if (action)
                action();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Fire();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Action;
    bool Fired = false;
};

QPointer<TFirstFrameWatch> Pending;

void WriteLine(const char* line)
{
    std::fputs(line, stderr);
    std::fflush(stderr);
}
} // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> done)
{
    delete Pending;
    auto* watch = new TFirstFrameWatch(window, std::move(done));
    Pending = watch;
    QTimer::singleShot(0, watch, [watch, &window] {
        if (!window.isVisible())
            watch->Fire();
    });
    QTimer::singleShot(LatestMs, watch, [watch] { watch->Fire(); });
}

void ReportFirstFrameIfAsked(QWidget& window)
{
    const char* asked = std::getenv("ORVENTO_FIRST_FRAME");
    if (!asked || !*asked)
        return;
    new TFirstFrameWatch(window, [] { WriteLine("orvento: first frame\n"); });
    // The measuring program writes a line whenever it wants to know whether the window answers.
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, input, [input] {
        char chunk[256];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input->setEnabled(false); // the other side closed
            return;
        }
        WriteLine("orvento: answered\n");
    });
}
