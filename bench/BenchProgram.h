#pragma once
// The program's main window with its start-up objects, for benchmarks that measure the running
// program; shut down again when it goes.
#include "shell/uInit.h"
#include "shell/uMain.h"

struct TBenchProgram {
    TBenchProgram()
    {
        MainForm = new TMainForm;
        StartUp();
        MainForm->show();
    }
    ~TBenchProgram() { ShutDown(); }
    TBenchProgram(const TBenchProgram&) = delete;
    TBenchProgram& operator=(const TBenchProgram&) = delete;
};
