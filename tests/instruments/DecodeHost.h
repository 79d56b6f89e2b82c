#pragma once
// The formula engine around instruments on a TInstrumentHost: the dependency build registers
// them on their channels as entering the run sheet does, and commands are decoded as a reader
// thread decodes them. Declare it after the TInstrumentHost.
#include <string>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"

struct TDecodeHost {
    TDecodeHost()
    {
        InitFormulaTables();
        UPNStack = new TUPNStack;
    }
    ~TDecodeHost()
    {
        delete UPNStack;
        UPNStack = nullptr;
    }
    TDecodeHost(const TDecodeHost&) = delete;
    TDecodeHost& operator=(const TDecodeHost&) = delete;

    // Compiles every formula and registers each instrument on the channels it reads.
    static void Build() { BuildDependencies(); }
    // Decodes one command under the decoder lock, on the calling thread.
    static void Decode(const std::string& command)
    {
        TDecoderLock lock(&command);
        Terminal->Decode(command);
    }
};
