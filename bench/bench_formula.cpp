// Formula evaluation, ours next to muparser's. One iteration = one channel that the formula
// reads receives a new number, then the formula is evaluated once with the current channel
// values, as a received number costs per dependant instrument. Both sides compile once and see
// the same stream of inputs; muparser reads the channels as variables bound by pointer. Ours is
// the compiled code that Calculate runs; Interpreter/<case> shows the postfix interpreter for scale.
// Before measuring, both sides evaluate every input of the stream and must agree to nine
// digits (not to the last bit: muparser folds c8*_pi/180 into one multiplication and
// (c5*0.1+20)*1.8+32 into one multiply-add with other constants, which rounds differently,
// while ours rounds every step as the interpreter does); otherwise the program stops with a
// message and measures nothing. The goal is every formula at most as slow as muparser's, on
// the medians of the interleaved runs; medians within 5 % of each other count as a tie.
// The muparser side is built when CMake finds libmuparser-dev (scripts/bench.sh installs it).
// Run: scripts/bench.sh, or build/bench/bench_formula [Google Benchmark flags, which override
// the defaults in main]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "BenchComparison.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"

#ifdef ORVENTO_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {
// The same computation in both languages. Ours writes "pi()", ";" between arguments,
// -2^2 = (-2)^2 and 2^3^2 = (2^3)^2; muparser writes "_pi", "," and binds both the other way,
// so the forms below carry the brackets that make them mean the same.
struct TFormulaCase {
    const char* Name;
    const char* Orvento;
    const char* MuParser;
};

const TFormulaCase Cases[] = {
    {"Sum", "#5+1", "c5+1"},
    {"Mean", "(#5+#6)/2", "(c5+c6)/2"},
    {"NestedPower", "min(max(#5;#6)^2;#7*pi();1000)", "min(max(c5,c6)^2,c7*_pi,1000)"},
    // Weighted sums: a channel scaled and shifted, a scale applied twice, channels weighted
    // by constants and by other channels.
    {"Scale", "#5*0.1+20", "c5*0.1+20"},
    {"ScaleTwice", "(#5*0.1+20)*1.8+32", "(c5*0.1+20)*1.8+32"},
    {"WeightedSum", "#1*0.2+#2*0.3+#3*0.5", "c1*0.2+c2*0.3+c3*0.5"},
    {"WeightedSumOffset", "#1*0.25+#2*0.25+#3*0.25+#4*0.25-1.5", "c1*0.25+c2*0.25+c3*0.25+c4*0.25-1.5"},
    {"ChannelProducts", "#1*#2+#3*#4+#5", "c1*c2+c3*c4+c5"},
    // Small integral powers and polynomials, in Horner and in expanded form.
    {"Square", "#5^2", "c5^2"},
    {"Cube", "#5^3", "c5^3"},
    {"Fourth", "#5^4", "c5^4"},
    {"SquareSum", "#1^2+#2^2", "c1^2+c2^2"},
    {"ScaledSquare", "0.5*#5^2+3", "0.5*c5^2+3"},
    {"Horner", "((0.5*#5+1.5)*#5-2)*#5+3", "((0.5*c5+1.5)*c5-2)*c5+3"},
    {"Expanded", "0.5*#5^3+1.5*#5^2-2*#5+3", "0.5*c5^3+1.5*c5^2-2*c5+3"},
    {"QuarticExpanded", "#5^4-3*#5^3+0.5*#5^2+#5-7", "c5^4-3*c5^3+0.5*c5^2+c5-7"},
    // Comparisons: against a constant, between channels, as a selector.
    {"Compare", "#5>50", "c5>50"},
    {"CompareChannels", "#5<=#6", "c5<=c6"},
    {"NotEqual", "#5/=#6", "c5!=c6"},
    {"Select", "(#5>50)*#6+(#5<=50)*#7", "(c5>50)*c6+(c5<=50)*c7"},
    {"LongMixed",
     "(#1*2.5+#2*(#3-1))/(#4+4)-min(#5;#6;#7)^2+#8*pi()/180+((2^3)^2)*0.001-(-#9)^2/#10"
     "+max(#1;#2)*(1-#3/100)",
     "(c1*2.5+c2*(c3-1))/(c4+4)-min(c5,c6,c7)^2+c8*_pi/180+((2^3)^2)*0.001-(-c9)^2/c10"
     "+max(c1,c2)*(1-c3/100)"},
};

// One received number: a channel the formula reads and its new value.
struct TInput {
    int Channel;
    double Value;
};
constexpr size_t InputCount = 1024; // a power of two

// Values in [0.5, 100.5) for the formula's channels in turn, from a fixed pseudo-random sequence.
std::vector<TInput> MakeInputs(const std::vector<int32_t>& channels)
{
    std::vector<TInput> inputs;
    uint32_t state = 12345;
    for (size_t i = 0; i < InputCount; ++i) {
        state = state * 1664525u + 1013904223u;
        inputs.push_back({channels[i % channels.size()], 0.5 + (state >> 8) % 100000 / 1000.0});
    }
    return inputs;
}

// Our side: the formula compiled by the dependency build, evaluated as Calculate does.
class TOurSide {
public:
    explicit TOurSide(const std::string& formula)
    {
        Element.InputKind = 1;
        Element.Source = formula;
        BuildDependencies();
    }
    bool Valid() const { return Element.SourceValid; }
    std::vector<int32_t> Channels() const
    {
        std::vector<int32_t> unique;
        for (int32_t channel : Element.Channels.Items)
            if (std::find(unique.begin(), unique.end(), channel) == unique.end())
                unique.push_back(channel);
        return unique;
    }
    double Evaluate(const TInput& input)
    {
        Terminal->Kanal[input.Channel].Value = input.Value;
        return Element.Code.Evaluate();
    }
    const TPostfixList& Postfix() const { return Element.Postfix; }

private:
    TIxElementBase Element;
};

// For scale: the postfix interpreter that the compiled code is built to match.
class TInterpreterSide {
public:
    explicit TInterpreterSide(const TOurSide& ours) : Postfix(ours.Postfix()) {}
    double Evaluate(const TInput& input)
    {
        Terminal->Kanal[input.Channel].Value = input.Value;
        return TInterpreter::Interpret(Postfix);
    }

private:
    const TPostfixList& Postfix;
};

#ifdef ORVENTO_HAVE_MUPARSER
// muparser's side: channel n is the variable "c<n>", bound to Values[n].
class TMuParserSide {
public:
    explicit TMuParserSide(const std::string& formula)
    {
        for (int channel = 0; channel < 1000; ++channel)
            Parser.DefineVar("c" + std::to_string(channel), &Values[channel]);
        Parser.SetExpr(formula);
        Parser.Eval(); // compiles to muparser's bytecode
    }
    double Evaluate(const TInput& input)
    {
        Values[input.Channel] = input.Value;
        return Parser.Eval();
    }

private:
    mu::Parser Parser;
    double Values[1000] = {};
};

bool Agree(double ours, double theirs)
{
    if (std::isnan(ours) || std::isnan(theirs))
        return std::isnan(ours) && std::isnan(theirs);
    const double scale = std::fmax(1.0, std::fmax(std::fabs(ours), std::fabs(theirs)));
    return ours == theirs || std::fabs(ours - theirs) <= 1e-9 * scale;
}
#endif

template <class TSide>
void Measure(benchmark::State& state, TSide* side, const std::vector<TInput>* inputs)
{
    size_t step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(side->Evaluate((*inputs)[step++ & (InputCount - 1)]));
    state.SetItemsProcessed(state.iterations());
}

// Everything the registered benchmarks use lives until the program ends.
struct TBenchWorld {
    TBenchWorld()
    {
        Terminal = new TTerminal();
        UPNStack = new TUPNStack();
        InitFormulaTables();
    }
    std::vector<std::unique_ptr<TOurSide>> Ours;
    std::vector<std::unique_ptr<TInterpreterSide>> Interpreters;
#ifdef ORVENTO_HAVE_MUPARSER
    std::vector<std::unique_ptr<TMuParserSide>> Theirs;
#endif
    std::deque<std::vector<TInput>> Inputs; // stays in place as it grows
};

// Compiles every case on both sides, checks that they agree on every input and registers the
// benchmarks. False, with a message, when a side fails to compile or the two disagree.
bool RegisterCases(TBenchWorld& world)
{
    for (const TFormulaCase& c : Cases) {
        auto ours = std::make_unique<TOurSide>(c.Orvento);
        if (!ours->Valid()) {
            std::fprintf(stderr, "formula comparison aborted: %s does not compile\n", c.Orvento);
            return false;
        }
        world.Inputs.push_back(MakeInputs(ours->Channels()));
        const std::vector<TInput>* inputs = &world.Inputs.back();
        benchmark::RegisterBenchmark((std::string("Formula/") + c.Name + "/Orvento").c_str(),
                                     Measure<TOurSide>, ours.get(), inputs);
        world.Interpreters.push_back(std::make_unique<TInterpreterSide>(*ours));
        benchmark::RegisterBenchmark((std::string("Interpreter/") + c.Name).c_str(), Measure<TInterpreterSide>,
                                     world.Interpreters.back().get(), inputs);
#ifdef ORVENTO_HAVE_MUPARSER
        std::unique_ptr<TMuParserSide> theirs;
        try {
            theirs = std::make_unique<TMuParserSide>(c.MuParser);
        } catch (const mu::Parser::exception_type& e) {
            std::fprintf(stderr, "formula comparison aborted: muparser rejects %s: %s\n", c.MuParser,
                         e.GetMsg().c_str());
            return false;
        }
        // Every channel gets its first number before the results count: a channel that has
        // not yet received one reads 0, and a division by it gives NaN here, infinity there.
        for (size_t i = 0; i < ours->Channels().size(); ++i) {
            ours->Evaluate((*inputs)[i]);
            theirs->Evaluate((*inputs)[i]);
        }
        for (const TInput& input : *inputs) {
            const double a = ours->Evaluate(input);
            const double b = theirs->Evaluate(input);
            if (!Agree(a, b)) {
                std::fprintf(stderr,
                             "formula comparison aborted: %s gives %.17g, muparser's %s gives %.17g\n",
                             c.Orvento, a, c.MuParser, b);
                return false;
            }
        }
        std::printf("formula %s: %s | muparser: %s (agree on %zu inputs)\n", c.Name, c.Orvento, c.MuParser,
                    inputs->size());
        benchmark::RegisterBenchmark((std::string("Formula/") + c.Name + "/muparser").c_str(),
                                     Measure<TMuParserSide>, theirs.get(), inputs);
        world.Theirs.push_back(std::move(theirs));
#endif
        world.Ours.push_back(std::move(ours));
    }
#ifndef ORVENTO_HAVE_MUPARSER
    std::printf("formula comparison skipped: muparser not found (install libmuparser-dev)\n");
#endif
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Many short runs of each side, randomly interleaved, so that a busy spell of the shared
    // machine falls on both sides alike; the comparison takes the medians.
    TBenchArguments arguments(argc, argv,
                              {"--benchmark_repetitions=15", "--benchmark_min_time=0.05",
                               "--benchmark_enable_random_interleaving=true",
                               "--benchmark_report_aggregates_only=true"});
    benchmark::Initialize(&arguments.Argc, arguments.Argv());
    if (benchmark::ReportUnrecognizedArguments(arguments.Argc, arguments.Argv()))
        return 1;
    static TBenchWorld world;
    if (!RegisterCases(world))
        return 1;
    // Every formula at most as slow as muparser's; medians within 5 % of each other are a tie.
    TComparisonReporter reporter("ns per evaluation", 0.05);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons();
    benchmark::Shutdown();
    return 0;
}
