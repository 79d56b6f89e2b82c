// main() of every test program: a QApplication on the offscreen platform (unless the caller
// chose another), so that widget tests run headless, then GoogleTest. Settings (the window's
// place) go to a folder of this run, for this process and the programs it starts, never to the
// user's own.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/uConvert.h"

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
// so memory Qt hands from one thread to another under its own locks (posted events, the slot
// objects of queued calls, its pooled image threads) looks unsynchronised. Our own hand-overs
// use std::mutex and std::atomic and stay checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "race:invokeMethod\n"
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
    return RUN_ALL_TESTS();
}
