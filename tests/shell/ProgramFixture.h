#pragma once
// A freshly started program per test: main window, start-up routine and About box, shown on
// the offscreen platform; everything is torn down again afterwards.
#include <QApplication>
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

    void TearDown() override
    {
        ShutDown();
        delete FormAbout;
        FormAbout = nullptr;
    }
};
