// main() of every test program: a QApplication on the offscreen platform (unless the caller
// chose another), so that widget tests run headless, then GoogleTest. Settings (the window's
// place) go to a folder of this run, for this process and the programs it starts, never to the
// user's own.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/uConvert.h"
#include "interfaces/uComPort.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVENTO_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ORVENTO_TSAN 1
#endif

#ifdef ORVENTO_TSAN
// Qt is not built with ThreadSanitizer: its mutexes sit on raw futexes that TSan cannot see,
// so memory Qt hands from one thread to another under its own locks (posted events, its pooled
// image threads) looks unsynchronised inside the Qt libraries. Nothing of ours is suppressed,
// so a race in our own code, also inside a queued call, is reported: our hand-overs keep their
// data under std::mutex and std::atomic, and the queued calls of the console and the
// instruments carry only the receiver.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:QThreadPoolPrivate::enqueueTask\n"
           "race:QRunnable::create\n";
}
#endif

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configHome;
    if (configHome.isValid())
        setenv("XDG_CONFIG_HOME", qPrintable(configHome.path()), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    DecimalSeparator = ',';
    // A new serial interface proposes the first port present: the tests see a machine without
    // serial ports, whatever this one has ("ttyUSB0" is proposed).
    TComPort::ListPorts = [] { return std::vector<std::string>(); };
    return RUN_ALL_TESTS();
}
