#pragma once
// What a benchmark of instruments and interfaces needs of the program without its window: the
// channel table, the connection control, the formula engine, and an instrument sheet of the
// given size. They live until the program ends.
#include <QWidget>

#include "common/uConvert.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxControls.h"
#include "interfaces/uConnection.h"
#include "protocol/uTerminal.h"

struct TBenchWorld {
    TBenchWorld(int width, int height)
    {
        DecimalSeparator = ',';
        Terminal = new TTerminal();
        Connection = new TConnection();
        UPNStack = new TUPNStack();
        InitFormulaTables();
        Sheet.resize(width, height);
        InstrumentSheet = &Sheet;
    }
    TBenchWorld(const TBenchWorld&) = delete;
    TBenchWorld& operator=(const TBenchWorld&) = delete;

    QWidget Sheet;
};
