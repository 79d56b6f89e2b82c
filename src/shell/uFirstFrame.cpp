#include "shell/uFirstFrame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
// Watches the window's paint events; after the first one (once the event loop is back, so the
// frame has gone out) it writes the line and removes itself.
class TFirstFrameWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            QTimer::singleShot(0, this, [this] {
                std::fputs("orvento: first frame\n", stderr);
                std::fflush(stderr);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Seen = false;
};
} // namespace

void ReportFirstFrameIfAsked(QWidget& window)
{
    const char* asked = std::getenv("ORVENTO_FIRST_FRAME");
    if (!asked || !*asked)
        return;
    window.installEventFilter(new TFirstFrameWatch(&window));
}
