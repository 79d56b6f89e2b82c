// The floor for the start-up comparison: a bare Qt Widgets program that shows one empty window
// of the main window's default size and, like the program under ORVENTO_FIRST_FRAME, writes
// "first frame" to stderr once the window has been painted for the first time.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class TFirstFrameWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            QTimer::singleShot(0, this, [] {
                std::fputs("bare: first frame\n", stderr);
                std::fflush(stderr);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Seen = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(954, 463);
    TFirstFrameWatch watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}
