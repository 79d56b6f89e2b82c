// main() of every test program: a QApplication on the offscreen platform (unless the caller
// chose another), so that widget tests run headless, then GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/uConvert.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    DecimalSeparator = ',';
    return RUN_ALL_TESTS();
}
