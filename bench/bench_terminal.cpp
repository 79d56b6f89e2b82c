// The terminal's hand-over from a reader thread: what one received block costs the reader.
//
//   cmake --build build --target bench_terminal && ./build/bench/bench_terminal
//
// One iteration hands one 4096-byte block (a serial reader's largest read) to TTerm, either
// in one call (AddBytes, as the readers do) or one call per byte (AddChar). bytes_per_second
// counts the bytes taken. No event loop runs, so the view is never built: this is the
// reader's side alone.
#include <benchmark/benchmark.h>

#include <string>

#include "WidgetBenchMain.h"
#include "views/uTermSheet.h"

namespace {

std::string Block()
{
    std::string block;
    for (int i = 0; block.size() < 4096; ++i)
        block += "#5F" + std::to_string(i % 1000) + ",25;\r\n";
    block.resize(4096);
    return block;
}

void BM_TermAddBlock(benchmark::State& state)
{
    TTerminalSheet sheet;
    TTerm term(&sheet);
    const std::string block = Block();
    for (auto _ : state)
        term.AddBytes(block);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_TermAddBlock);

void BM_TermAddEachByte(benchmark::State& state)
{
    TTerminalSheet sheet;
    TTerm term(&sheet);
    const std::string block = Block();
    for (auto _ : state)
        for (const char c : block)
            term.AddChar(c);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_TermAddEachByte);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
