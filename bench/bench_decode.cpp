// One iteration = one command received on a serial line: its characters fed one at a time
// through the stream cutter, then decoded under the decoder lock, which stores the number and
// evaluates every dependant's formula (compiled by the real lexer and parser).
// Run: build/bench/bench_decode
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

namespace {
class TBenchElement : public TIxElementBase {
public:
    explicit TBenchElement(const std::string& formula)
    {
        InputKind = 1;
        Source = formula;
    }
};

// The channel table, stack and instruments of one benchmark run.
class TBenchSetup {
public:
    explicit TBenchSetup(const std::vector<std::string>& formulas)
    {
        Terminal = new TTerminal();
        UPNStack = new TUPNStack();
        InitFormulaTables();
        for (const std::string& formula : formulas)
            Elements.push_back(std::make_unique<TBenchElement>(formula));
        BuildDependencies();
    }
    ~TBenchSetup()
    {
        Elements.clear();
        delete UPNStack;
        UPNStack = nullptr;
        delete Terminal;
        Terminal = nullptr;
    }
    bool AllValid() const
    {
        for (const auto& element : Elements)
            if (!element->SourceValid)
                return false;
        return true;
    }
    std::vector<std::unique_ptr<TBenchElement>> Elements;
};

const char ReaderOwner = 0;

inline void Receive(TStreamCutter& cutter, std::string_view bytes)
{
    for (char c : bytes) {
        if (cutter.Feed(BlankControl(c))) {
            TDecoderLock lock(*Terminal, &ReaderOwner);
            Terminal->Decode(cutter.Command());
        }
    }
}

void BM_DecodeOneChannelOneDependant(benchmark::State& state)
{
    TBenchSetup setup({"#5+1"});
    if (!setup.AllValid()) {
        state.SkipWithError("formula did not compile");
        return;
    }
    TStreamCutter cutter;
    const std::string_view command = "#5F12,3;";
    for (auto _ : state)
        Receive(cutter, command);
    benchmark::DoNotOptimize(setup.Elements[0]->Value);
    if (setup.Elements[0]->Value != 13.3)
        state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeOneChannelOneDependant);

// 100 channels, each read by three instruments; the commands cycle over the channels.
void BM_DecodeHundredChannelsThreeDependantsEach(benchmark::State& state)
{
    std::vector<std::string> formulas;
    std::vector<std::string> commands;
    for (int channel = 1; channel <= 100; ++channel) {
        const std::string c = "#" + std::to_string(channel);
        formulas.push_back(c + "+1");
        formulas.push_back(c + "*2-" + "#" + std::to_string(channel % 100 + 1));
        formulas.push_back("min(" + c + ";100)/4");
        commands.push_back(c + "F" + std::to_string(channel) + ",5;");
    }
    TBenchSetup setup(formulas);
    if (!setup.AllValid()) {
        state.SkipWithError("formula did not compile");
        return;
    }
    TStreamCutter cutter;
    size_t next = 0;
    for (auto _ : state) {
        Receive(cutter, commands[next]);
        next = next == commands.size() - 1 ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeHundredChannelsThreeDependantsEach);

// The decoder alone, for comparison: one complete command, no cutting.
void BM_DecodeCommandOnly(benchmark::State& state)
{
    TBenchSetup setup({"#5+1"});
    for (auto _ : state) {
        TDecoderLock lock(*Terminal, &ReaderOwner);
        Terminal->Decode("#5F12,3;");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeCommandOnly);
} // namespace

BENCHMARK_MAIN();
