// Runs arbitrary bytes as a serial stream through the stream cutter into the decoder (with a
// stop request at the end), and as one UDP datagram through the datagram cutter into the
// decoder, with instruments registered on the channels. Checks that every cut command has the
// command form, that the decoder lock is free afterwards, that channel 0's record is never
// written, and that no exception leaves the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

namespace {
class TFuzzElement : public TIxElementBase {
public:
    TFuzzElement(int inputKind, const std::string& formula)
    {
        InputKind = inputKind;
        Source = formula;
    }
};

const char ReaderOwner = 0;
size_t ConsoleCalls = 0;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Terminal = new TTerminal;
    UPNStack = new TUPNStack;
    InitFormulaTables();
    Terminal->ConsoleInput = [](std::string_view text) {
        Check(!text.empty() && (text[0] == 'F' || text[0] == 'S'));
        ++ConsoleCalls;
    };
    Terminal->Kanal[0].Value = 42;
    Terminal->Kanal[0].Text = "console";
    static std::vector<std::unique_ptr<TFuzzElement>> elements;
    for (const char* formula : {"#5+1", "#1/#2", "#5^#6", "min(#7;#999;0)*pi()", "#12-#123"})
        elements.push_back(std::make_unique<TFuzzElement>(1, formula));
    for (const char* formula : {"#5", "#25"})
        elements.push_back(std::make_unique<TFuzzElement>(2, formula));
    BuildDependencies();
}

void CheckCommand(std::string_view command)
{
    Check(command.size() >= 2 && command.size() <= 255);
    Check(command.front() == '#' && command.back() == ';');
}

void DecodeLocked(std::string_view command)
{
    CheckCommand(command);
    TDecoderLock lock(*Terminal, &ReaderOwner);
    Check(Terminal->DecoderOwner.load() == &ReaderOwner);
    Terminal->Decode(command);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        TStreamCutter stream;
        for (char c : bytes)
            if (stream.Feed(BlankControl(c)))
                DecodeLocked(stream.Command());

        TDatagramCutter datagram;
        size_t shown = 0;
        if (datagram.Cut(bytes, [&](std::string_view s) { shown += s.size(); }))
            DecodeLocked(datagram.Command());
        Check(shown == (size < 255 ? size : 255));

        // The raw bytes as one command, as the manual receive passes its text.
        {
            TDecoderLock lock(*Terminal, &ReaderOwner);
            Terminal->Decode(bytes);
        }
    } catch (...) {
        std::abort();
    }
    Check(Terminal->DecoderOwner.load() == nullptr);
    Terminal->LockDecoder(&ReaderOwner); // would hang if a decode had kept the lock
    Terminal->UnlockDecoder();
    Check(Terminal->Kanal[0].Value == 42 && Terminal->Kanal[0].Text == "console");
    return 0;
}
