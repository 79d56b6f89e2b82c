// One iteration = one evaluation of a compiled formula with the current channel values, as a
// received number costs per dependant instrument. Formulas go through the real lexer and
// parser first. Run: build/bench/bench_formula
#include <benchmark/benchmark.h>

#include <string>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "formula/UParser.h"
#include "protocol/uLists.h"
#include "protocol/uTerminal.h"

namespace {
struct TCompiledFormula {
    TTokenList Tokens;
    TIntList Channels;
    TPostfixList Postfix;
};

bool CompileFormula(const std::string& text, TCompiledFormula& formula)
{
    TLexer::CurrentTokens = &formula.Tokens;
    TLexer::CurrentChannels = &formula.Channels;
    TLexer::Tokenise(text);
    if (!TLexer::Success)
        return false;
    TParser::Input = &formula.Tokens;
    TParser::Output = &formula.Postfix;
    TParser::Parse();
    return TParser::Success;
}

void EvaluateFormula(benchmark::State& state, const std::string& text)
{
    TTerminal terminal;
    TUPNStack stack;
    Terminal = &terminal;
    UPNStack = &stack;
    InitFormulaTables();
    terminal.Kanal[5].Value = 4;
    terminal.Kanal[6].Value = 10;
    terminal.Kanal[7].Value = 0.5;

    TCompiledFormula formula;
    if (!CompileFormula(text, formula)) {
        state.SkipWithError("formula does not compile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TInterpreter::Interpret(formula.Postfix));
    state.SetItemsProcessed(state.iterations());
    Terminal = nullptr;
    UPNStack = nullptr;
}
} // namespace

BENCHMARK_CAPTURE(EvaluateFormula, Sum, std::string("#5+1"));
BENCHMARK_CAPTURE(EvaluateFormula, Mean, std::string("(#5+#6)/2"));
BENCHMARK_CAPTURE(EvaluateFormula, MinPower, std::string("min(#6;#5;7)*2^3"));
BENCHMARK_CAPTURE(EvaluateFormula, NegPowerPi, std::string("-#5^2+#7*pi()"));

BENCHMARK_MAIN();
