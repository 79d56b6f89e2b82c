#pragma once
// A file recorder on an instrument sheet of its own, with a fresh channel table and a temporary
// project folder for its file ("record.dat" there by default), on the system's clock; everything
// is torn down after the test. And a disk that fills up, for every recorder's tests.
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <unistd.h>

#include "common/uConvert.h"
#include "e2e/ProgramRun.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileHandling.h"
#include "protocol/uTerminal.h"

// The lines of a file, without their line ends.
using e2e::ReadLines;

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

// A disk that fills up, played through the recorders' write (TRecordFile::WriteFile).
inline std::atomic<long> DiskRoom{-1}; // bytes the disk still takes; -1: no limit
inline std::atomic<int> FullWrites{0};  // this many writes find the disk full before DiskRoom counts

inline ssize_t FillingDisk(int fd, const void* data, size_t size)
{
    if (FullWrites > 0) {
        --FullWrites;
        errno = ENOSPC;
        return -1;
    }
    const long room = DiskRoom.load();
    if (room < 0)
        return ::write(fd, data, size);
    if (room == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = ::write(fd, data, std::min(size, static_cast<size_t>(room)));
    if (written > 0)
        DiskRoom -= written;
    return written;
}
