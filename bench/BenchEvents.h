#pragma once
// Running the GUI thread's event loop inside a benchmark: for a time, or until a condition
// holds.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs the GUI thread's event loop for the time given.
inline void RunEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop in slices of sliceMs until done() holds; false after the time given.
template <class F>
bool RunEventsUntil(F done, int milliseconds, int sliceMs = 5)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        RunEventsFor(sliceMs);
    }
    return true;
}
