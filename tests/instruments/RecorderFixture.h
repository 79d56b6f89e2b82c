#pragma once
// A file recorder on an instrument sheet of its own, with a fresh channel table and a temporary
// project folder for its file ("record.dat" there by default), on the system's clock; everything
// is torn down after the test.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include "common/uConvert.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileHandling.h"
#include "protocol/uTerminal.h"

class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        ProjectFolder = Dir.path().toStdString() + "/";
        Recorder = TIxFileRec::CreateOnSheet();
    }

    void TearDown() override
    {
        TInstrumentHost::DestroyElements();
        ProjectFolder.clear();
        DecimalSeparator = ',';
        TIxFileRec::Clock = nullptr;
        TRecordFile::CloseFile = nullptr;
    }

    TInstrumentHost Host;
    QTemporaryDir Dir;
    TIxFileRec* Recorder = nullptr;
};
