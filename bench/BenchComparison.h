#pragma once
// Side-by-side comparisons for scripts/bench.sh: our figure next to the alternative's, both
// measured in the same run on the same machine, with their ratio. Every comparison prints one
// line that starts with "compare ", which scripts/bench.sh collects at the end:
//   compare formula Sum: Orvento 2.10 ns, muparser 2.50 ns, ratio 0.84 (goal <= 1.00: met);
//     median of 5 runs, 2 cores
// The ratio is always ours divided by theirs; the goal says which side of it wins.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

struct TComparison {
    std::string Name;          // "formula Sum"
    double Ours = 0;           // our figure
    std::string Other;         // "muparser"
    double Theirs = 0;         // the alternative's figure
    std::string Unit;          // "ns"
    double Goal = 1.0;         // the ratio that still counts as a win
    bool LowerIsBetter = true; // time: lower wins; a rate: higher wins
    int Runs = 1;              // the figures are medians of this many runs
    double Tie = 0;            // a ratio this close to the goal (0.05 = 5 %) counts as met, a tie
};

inline bool GoalMet(const TComparison& c)
{
    const double ratio = c.Ours / c.Theirs;
    return c.LowerIsBetter ? ratio <= c.Goal * (1 + c.Tie) : ratio >= c.Goal * (1 - c.Tie);
}

// "met", "met (a tie within 5 %)" or "missed".
inline std::string GoalVerdict(const TComparison& c)
{
    const double ratio = c.Ours / c.Theirs;
    if (!GoalMet(c))
        return "missed";
    if (c.LowerIsBetter ? ratio <= c.Goal : ratio >= c.Goal)
        return "met";
    char text[64];
    std::snprintf(text, sizeof text, "met (a tie within %.0f %%)", c.Tie * 100);
    return text;
}

inline void PrintComparison(const TComparison& c)
{
    std::printf("compare %s: Orvento %.3g %s, %s %.3g %s, ratio %.2f (goal %s %.2f: %s); "
                "median of %d runs, %u cores\n",
                c.Name.c_str(), c.Ours, c.Unit.c_str(), c.Other.c_str(), c.Theirs, c.Unit.c_str(),
                c.Ours / c.Theirs, c.LowerIsBetter ? "<=" : ">=", c.Goal, GoalVerdict(c).c_str(), c.Runs,
                std::thread::hardware_concurrency());
    std::fflush(stdout);
}

// A comparison program's own defaults for Google Benchmark's flags, put in front of the
// command line's arguments, which therefore still override them (the last occurrence counts).
class TBenchArguments {
public:
    TBenchArguments(int argc, char** argv, const std::vector<std::string>& defaults)
    {
        Texts.push_back(argv[0]);
        Texts.insert(Texts.end(), defaults.begin(), defaults.end());
        Texts.insert(Texts.end(), argv + 1, argv + argc);
        for (std::string& text : Texts)
            Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
        Argc = static_cast<int>(Texts.size());
    }
    int Argc = 0;
    char** Argv() { return Pointers.data(); }

private:
    std::vector<std::string> Texts;
    std::vector<char*> Pointers;
};

// Google Benchmark programs name the two sides of a comparison "<Group>/<Case>/Orvento" and
// "<Group>/<Case>/<Other>". This reporter prints as the console reporter does and keeps each
// benchmark's CPU time per iteration in nanoseconds (CPU time, so that another process taking
// the core on a shared machine does not count): the median when the run has repetitions, else
// the one run. PrintComparisons then pairs the sides and prints one line per case.
class TComparisonReporter : public benchmark::ConsoleReporter {
public:
    // unit: what one iteration's time is, as the comparison line shows it ("ns per evaluation");
    // tie: how close to the goal a ratio still counts as met (TComparison::Tie).
    explicit TComparisonReporter(std::string unit, double tie = 0)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), Unit(std::move(unit)), Tie(tie)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            TFigure& figure = Figures[name];
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                figure.Median = ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
                figure.HasMedian = true;
                figure.Runs = static_cast<int>(run.repetitions);
            } else if (run.run_type == Run::RT_Iteration && !figure.HasMedian) {
                figure.Single = ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
                figure.Runs = 1;
            }
        }
    }

    // One line per "<Group>/<Case>" that has both an Orvento and one other side.
    void PrintComparisons() const
    {
        for (const auto& [name, ours] : Figures) {
            const std::string suffix = "/Orvento";
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string prefix = name.substr(0, name.size() - suffix.size() + 1);
            for (const auto& [otherName, theirs] : Figures) {
                if (otherName == name || otherName.rfind(prefix, 0) != 0)
                    continue;
                TComparison c;
                c.Name = Spaced(prefix.substr(0, prefix.size() - 1));
                c.Ours = ours.Value();
                c.Other = otherName.substr(prefix.size());
                c.Theirs = theirs.Value();
                c.Unit = Unit;
                c.Runs = std::min(ours.Runs, theirs.Runs);
                c.Tie = Tie;
                PrintComparison(c);
            }
        }
    }

    // The CPU time per iteration of the named benchmark in nanoseconds and how many runs it
    // is the median of; 0 and 0 when it did not run.
    double NanosecondsOf(const std::string& name) const
    {
        const auto found = Figures.find(name);
        return found == Figures.end() ? 0.0 : found->second.Value();
    }
    int RunsOf(const std::string& name) const
    {
        const auto found = Figures.find(name);
        return found == Figures.end() ? 0 : found->second.Runs;
    }

private:
    struct TFigure {
        double Median = 0;
        double Single = 0;
        bool HasMedian = false;
        int Runs = 0;
        double Value() const { return HasMedian ? Median : Single; }
    };
    std::string Unit;
    double Tie = 0;
    std::map<std::string, TFigure> Figures;

    static double ToNanoseconds(double value, benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return value * 1e9;
        case benchmark::kMillisecond: return value * 1e6;
        case benchmark::kMicrosecond: return value * 1e3;
        default: return value;
        }
    }
    // "Formula/Sum" -> "formula Sum"
    static std::string Spaced(std::string name)
    {
        for (char& ch : name)
            if (ch == '/')
                ch = ' ';
        if (!name.empty())
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        return name;
    }
};
