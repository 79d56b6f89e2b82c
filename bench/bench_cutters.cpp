// One iteration = one 255-character UDP datagram cut by the datagram cutter (blanking, the
// terminal-view hand-over of all kept characters, finding its one command), optionally decoded.
// Run: build/bench/bench_cutters
#include <benchmark/benchmark.h>

#include <string>

#include "formula/UInterpreter.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

namespace {
// 255 characters: text, a command in the middle, more text, with some control codes.
std::string Datagram()
{
    std::string d = "status\tok\r\n";
    while (d.size() < 120)
        d += "abcdefgh\n";
    d += "#42F-12,75e1;";
    while (d.size() < 255)
        d += "x";
    return d.substr(0, 255);
}

void BM_CutDatagram(benchmark::State& state)
{
    const std::string datagram = Datagram();
    TDatagramCutter cutter;
    size_t shown = 0;
    for (auto _ : state) {
        const bool found = cutter.Cut(datagram, [&](std::string_view s) { shown += s.size(); });
        benchmark::DoNotOptimize(found);
    }
    if (cutter.Command() != "#42F-12,75e1;")
        state.SkipWithError("command not found");
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * datagram.size());
}
BENCHMARK(BM_CutDatagram);

void BM_CutAndDecodeDatagram(benchmark::State& state)
{
    Terminal = new TTerminal();
    UPNStack = new TUPNStack();
    const std::string datagram = Datagram();
    TDatagramCutter cutter;
    const char owner = 0;
    for (auto _ : state) {
        if (cutter.Cut(datagram)) {
            TDecoderLock lock(*Terminal, &owner);
            Terminal->Decode(cutter.Command());
        }
    }
    if (Terminal->Kanal[42].Value != -127.5)
        state.SkipWithError("wrong value");
    state.SetItemsProcessed(state.iterations());
    delete UPNStack;
    UPNStack = nullptr;
    delete Terminal;
    Terminal = nullptr;
}
BENCHMARK(BM_CutAndDecodeDatagram);

// The serial cutter over the same bytes, one character at a time.
void BM_CutStreamOf255Characters(benchmark::State& state)
{
    const std::string datagram = Datagram();
    TStreamCutter cutter;
    int commands = 0;
    for (auto _ : state)
        for (char c : datagram)
            commands += cutter.Feed(BlankControl(c));
    benchmark::DoNotOptimize(commands);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * datagram.size());
}
BENCHMARK(BM_CutStreamOf255Characters);
} // namespace

BENCHMARK_MAIN();
