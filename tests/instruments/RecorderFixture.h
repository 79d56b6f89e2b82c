#pragma once
// A file recorder on an instrument sheet of its own, with a fresh channel table and a temporary
// project folder for its file ("record.dat" there by default); everything is torn down after
// the test.
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "common/uConvert.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileHandling.h"
#include "protocol/uTerminal.h"

class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Terminal = new TTerminal;
        Sheet = std::make_unique<QWidget>();
        InstrumentSheet = Sheet.get();
        ProjectFolder = Dir.path().toStdString() + "/";
        Recorder = TIxFileRec::CreateOnSheet();
    }

    void TearDown() override
    {
        while (!ElementList.empty())
            ElementList.back()->Destroy();
        Sheet.reset();
        InstrumentSheet = nullptr;
        delete Terminal;
        Terminal = nullptr;
        ProjectFolder.clear();
        DecimalSeparator = ',';
    }

    QTemporaryDir Dir;
    std::unique_ptr<QWidget> Sheet;
    TIxFileRec* Recorder = nullptr;
};
