#pragma once
// A freshly started program per test: main window, start-up routine and About box, shown on
// the offscreen platform; everything is torn down again afterwards.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "protocol/uTerminal.h"
#include "shell/uAbout.h"
#include "shell/uInit.h"
#include "shell/uMain.h"

struct ProgramFixture : ::testing::Test {
    void SetUp() override
    {
        MainForm = new TMainForm;
        StartUp();
        FormAbout = new TFormAbout;
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        ASSERT_TRUE(QTest::qWaitFor([] { return SecondInitDone; }, 20000));
    }

    // Clicks a "Verbinden" button and waits until the connect it started has ended (the
    // interfaces connect on their own threads): true when connected.
    static bool ClickConnect(QWidget* button = nullptr)
    {
        QWidget* const connect = button ? button : static_cast<QWidget*>(MainForm->ButtonConnect);
        QTest::mouseClick(connect, Qt::LeftButton);
        const bool ended = QTest::qWaitFor(
            [] { return MainForm->StatusLabel->text() != QStringLiteral("Verbinden..."); }, 20000);
        return ended && Connection->Connected;
    }

    void TearDown() override
    {
        ShutDown();
        delete FormAbout;
        FormAbout = nullptr;
    }
};
