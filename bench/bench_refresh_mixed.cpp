// The refresh tick with many instruments of every built kind on the run sheet, all of which
// received a value (and a text) since the last tick: the refresh pass (Connection->AliveTick)
// timed on its own, the repaint of the main window that Qt merges after it measured apart
// (counter "paint_ms"), for 10, 100 and 1000 instruments. Offscreen platform. The instruments
// are laid out in a grid that overlaps, so every one of them lies in the window and paints.
// Ends with a "compare" line: the pass at 1000 instruments against its goal of 10 ms, and how
// pass and paint grow from 10 to 1000.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "WidgetBenchMain.h"
#include "instruments/uIxKinds.h"
#include "protocol/uTerminal.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
struct TTickTimes {
    double PassMs = 0;
    double PaintMs = 0;
};
std::map<int, TTickTimes> Measured; // by number of instruments; the last run of each counts

std::vector<const TIxKind*> BuiltKinds()
{
    std::vector<const TIxKind*> kinds;
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            kinds.push_back(&kind);
    return kinds;
}

// count instruments, the kinds taking turns, instrument i on channel i % 999 + 1.
void PlaceInstruments(int count)
{
    const std::vector<const TIxKind*> kinds = BuiltKinds();
    for (int i = 0; i < count; ++i) {
        TIxElement* element = kinds[static_cast<size_t>(i) % kinds.size()]->CreateOnSheet();
        element->move(5 + (i % 40) * 20, 40 + (i / 40) * 14);
        element->SetSource("#" + std::to_string(i % 999 + 1));
    }
}

void DeliverValues(int count, double value)
{
    TDecoderLock lock(MainForm);
    for (int i = 0; i < count; ++i) {
        const std::string channel = "#" + std::to_string(i % 999 + 1);
        Terminal->Decode(channel + "F" + std::to_string(value) + ";");
        Terminal->Decode(channel + "SText " + std::to_string(value) + ";");
    }
}

void BM_RefreshTickMixedInstruments(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MainForm = new TMainForm;
    StartUp();
    MainForm->show();
    PlaceInstruments(count);
    TabBar->SelectTab(TSheetSelect::TabRun);
    QCoreApplication::processEvents();

    double value = 0.0;
    double paintSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        value += 1.25;
        DeliverValues(count, value);
        state.ResumeTiming();
        Connection->AliveTick();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents(); // queued replots and updates
        MainForm->repaint();
        paintSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["instruments"] = count;
    state.counters["kinds"] = static_cast<double>(BuiltKinds().size());
    state.counters["paint_ms"] = 1000 * paintSeconds / iterations;
    ShutDown();
    Measured[count].PaintMs = 1000 * paintSeconds / iterations;
}
BENCHMARK(BM_RefreshTickMixedInstruments)
    ->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The pass time from the benchmark's own report, so that the compare line shows the figure
// the table shows.
class TPassCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const int count = static_cast<int>(run.counters.at("instruments").value);
                Measured[count].PassMs = run.GetAdjustedRealTime(); // in ms, the unit set above
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The figures of the three sizes against the goal, once every benchmark has run.
void Summary()
{
    if (Measured.count(10) && Measured.count(1000)) {
        const TTickTimes& small = Measured[10];
        const TTickTimes& middle = Measured[100];
        const TTickTimes& large = Measured[1000];
        std::printf("compare refresh tick, 1000 mixed instruments: pass %.2f ms (goal < 10 ms: %s), "
                    "paint %.1f ms; pass 10/100/1000: %.3f/%.3f/%.2f ms, paint %.1f/%.1f/%.1f ms; "
                    "%u cores\n",
                    large.PassMs, large.PassMs < 10 ? "met" : "missed", large.PaintMs, small.PassMs,
                    middle.PassMs, large.PassMs, small.PaintMs, middle.PaintMs, large.PaintMs,
                    std::thread::hardware_concurrency());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TPassCollector reporter;
    return RunWidgetBenchmarks(argc, argv, &reporter, &Summary);
}
