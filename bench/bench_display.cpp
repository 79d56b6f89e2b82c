// The display instruments on the running program's run sheet (offscreen platform).
//
//   cmake --build build --target bench_display && ./build/bench/bench_display
//
// BM_RefreshPass100AnalogGauges: one iteration is one refresh pass (Connection->AliveTick) over
// 100 analog gauges, each of which received a new value since the last pass, followed by the
// repaint of the main window, as the event loop does after the pass. Goal: under 5 ms.
//
// BM_LedFlood: one iteration is one flood: a reader thread decodes 1,000,000 commands for an
// LED's channel, alternately "#5F1;" and "#5F0;", as fast as it can, while the GUI thread runs
// its event loop; the iteration ends when the lamp shows the last value. Argument 1 also runs
// the 400 ms alive tick, as while connected. Counters:
//   max_event_wait_ms  the longest time an event posted to the GUI thread waited before it ran
//                      (a probe thread posts one every millisecond); goal: at most 50 ms
//   rss_before_kB, rss_after_kB, rss_peak_kB  resident memory before the flood, after it, and
//                      the most seen during it; goal: flat
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "BenchEvents.h"
#include "BenchProgram.h"
#include "WidgetBenchMain.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxled.h"
#include "protocol/uTerminal.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
using TClock = std::chrono::steady_clock;

constexpr int GaugeCount = 100;
constexpr int FloodValues = 1000000;

// The program's window with its start-up objects; instruments are added by the benchmark.
struct TProgram : TBenchProgram {
    // Compiles the formulas and registers the instruments, as entering the run sheet does.
    static void ShowRunSheet()
    {
        TabBar->SelectTab(TSheetSelect::TabRun);
        QCoreApplication::processEvents();
    }
};

void Decode(const std::string& command)
{
    static int reader = 0;
    TDecoderLock lock(&reader);
    Terminal->Decode(command);
}

void BM_RefreshPass100AnalogGauges(benchmark::State& state)
{
    TProgram program;
    // Ten rows of ten gauges, all in sight, so the window's repaint paints every one.
    MainForm->resize(1400, 900);
    for (int i = 0; i < GaugeCount; ++i) {
        TIxAnalogDisp* gauge = TIxAnalogDisp::CreateOnSheet();
        gauge->SetWidth(120);
        gauge->move(10 + (i % 10) * 125, 10 + (i / 10) * 45);
        gauge->Source = "#" + std::to_string(i + 1);
    }
    TProgram::ShowRunSheet();
    RunEventsFor(100);

    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        value = (value + 7) % 100;
        for (int channel = 1; channel <= GaugeCount; ++channel)
            Decode("#" + std::to_string(channel) + "F" + std::to_string(value) + ";");
        state.ResumeTiming();
        Connection->AliveTick();
        MainForm->repaint();
    }
    auto* last = dynamic_cast<TIxAnalogDisp*>(ElementList.back());
    if (!last || last->Gauge->NeedleValue != value)
        state.SkipWithError("the gauges did not show the received values");
    else if (last->Gauge->visibleRegion().isEmpty())
        state.SkipWithError("the last gauge is out of sight, so the repaint skipped it");
    state.SetItemsProcessed(state.iterations() * GaugeCount);
    state.counters["gauges"] = GaugeCount;
}
BENCHMARK(BM_RefreshPass100AnalogGauges)->Unit(benchmark::kMillisecond);

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Posts a stamped call to the GUI thread every millisecond and keeps the longest wait.
class TEventProbe {
public:
    explicit TEventProbe(QObject* gui)
        : Thread([this, gui](std::stop_token stop) { Run(stop, gui); })
    {
    }
    double MaxWaitMs() const { return MaxWaitUs.load() / 1000.0; }
    long PeakKilobytes() const { return PeakKb.load(); }

private:
    void Run(std::stop_token stop, QObject* gui)
    {
        while (!stop.stop_requested()) {
            const auto posted = TClock::now();
            QMetaObject::invokeMethod(
                gui,
                [this, posted] {
                    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                        TClock::now() - posted);
                    if (waited.count() > MaxWaitUs.load())
                        MaxWaitUs = waited.count();
                },
                Qt::QueuedConnection);
            PeakKb = std::max(PeakKb.load(), ResidentKilobytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<long long> MaxWaitUs{0};
    std::atomic<long> PeakKb{0};
    std::jthread Thread; // last: stopped and joined before the counters go
};

void BM_LedFlood(benchmark::State& state)
{
    TProgram program;
    TIxled* led = TIxled::CreateOnSheet();
    led->move(20, 60);
    led->Source = "#5";
    TProgram::ShowRunSheet();
    if (state.range(0) != 0)
        Connection->AliveTimer->start();

    double maxWaitMs = 0;
    long before = 0, after = 0, peak = 0;
    for (auto _ : state) {
        RunEventsFor(100); // the lamp settles, the probe's calls of the last flood are gone
        before = ResidentKilobytes();
        const bool lastLit = (FloodValues - 1) % 2 == 0;
        QEventLoop loop;
        TEventProbe probe(&loop);
        std::jthread reader([&loop] {
            for (int i = 0; i < FloodValues; ++i)
                Decode(i % 2 == 0 ? "#5F1;" : "#5F0;");
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        reader.join();
        if (!RunEventsUntil([&] { return led->LampLit == lastLit; }, 1000))
            state.SkipWithError("the lamp does not show the last value");
        maxWaitMs = std::max(maxWaitMs, probe.MaxWaitMs());
        peak = std::max(peak, probe.PeakKilobytes());
        after = ResidentKilobytes();
    }
    Connection->AliveTimer->stop();
    state.SetItemsProcessed(state.iterations() * FloodValues);
    state.counters["max_event_wait_ms"] = maxWaitMs;
    state.counters["rss_before_kB"] = static_cast<double>(before);
    state.counters["rss_after_kB"] = static_cast<double>(after);
    state.counters["rss_peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_LedFlood)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
