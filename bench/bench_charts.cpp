// The multi time chart's recording. Offscreen platform; the sampling timer runs on a clock the
// benchmark moves, so samples are taken as fast as the hand-over allows.
//   BM_MultiChartRefresh/N: one refresh of a chart whose four curves hold N points each, at
//     the default 20 s window: the two samples of a 400 ms tick appended, then the replot.
//   BM_MultiChartHourAt10ms: an hour at a period of 0.01 s (360,000 samples x 4 curves),
//     refreshed every 400 ms of recording; fails if a sample is missing.
//   BM_MultiChartDayAt10msKept: 24 hours at 0.01 s (8,640,000 samples x 4 curves) with
//     "Punkte behalten" at 1,000,000: the heap at each hour once the bound is reached (after
//     2.8 hours) must stay flat; prints a compare line of the highest heap from 3 h to 24 h
//     against the heap at 3 h.
// Counter bytes_per_point: heap growth per recorded point and curve (malloc statistics).
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <qcustomplot.h>

#include "BenchMachine.h"
#include "WidgetBenchMain.h"
#include "instruments/uIxMultiTimeChart.h"

namespace {

struct TBenchChart {
    TBenchChart()
    {
        Sheet.resize(640, 480);
        InstrumentSheet = &Sheet;
        Chart = TIxMultiTimeChart::CreateOnSheet();
        Chart->UseTimer(std::make_unique<TCompareTimer>([this] { return Now; }, false));
        Sheet.show();
    }
    ~TBenchChart()
    {
        Chart->Destroy();
        InstrumentSheet = nullptr;
    }
    // Takes count samples one period apart, handing them over every refreshEvery samples.
    void Record(int64_t count, int64_t refreshEvery)
    {
        const int64_t period = Chart->Timer->Interval();
        for (int64_t done = 1; done <= count; ++done) {
            Now += period;
            Chart->Timer->RunDue();
            if (done % refreshEvery == 0 || done == count)
                Chart->Refresh();
        }
    }

    QWidget Sheet;
    TIxMultiTimeChart* Chart = nullptr;
    int64_t Now = 0;
};

// Bytes the program holds from malloc, the large blocks it maps on its own included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_MultiChartRefresh(benchmark::State& state)
{
    const int64_t points = state.range(0);
    TBenchChart bench;
    bench.Chart->StreamStart();
    const size_t before = HeapInUse();
    bench.Record(points, 100000);
    const double bytesPerPoint =
        static_cast<double>(HeapInUse() - before) / static_cast<double>(points * 4);
    bench.Chart->SetXMin(bench.Chart->SampleTime); // the 20 s window at the recording's end
    bench.Chart->Chart->replot();
    for (auto _ : state) {
        bench.Record(2, 2);
        bench.Chart->Chart->replot();
    }
    if (bench.Chart->PointCount() != points + 2 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("points were lost");
    state.counters["bytes_per_point"] = bytesPerPoint;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultiChartRefresh)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MultiChartHourAt10ms(benchmark::State& state)
{
    constexpr int64_t Samples = 360000;
    for (auto _ : state) {
        TBenchChart bench;
        bench.Chart->SetSamplePeriod(0.01);
        bench.Chart->StreamStart();
        bench.Chart->SetValue(1.0);
        const size_t before = HeapInUse();
        bench.Record(Samples, 40);
        state.counters["bytes_per_point"] =
            static_cast<double>(HeapInUse() - before) / static_cast<double>(Samples * 4);
        if (bench.Chart->PointCount() != Samples)
            state.SkipWithError("samples were lost");
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BM_MultiChartHourAt10ms)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MultiChartDayAt10msKept(benchmark::State& state)
{
    constexpr int64_t SamplesPerHour = 360000;
    constexpr int32_t Keep = 1000000;
    for (auto _ : state) {
        TBenchChart bench;
        bench.Chart->SetSamplePeriod(0.01);
        bench.Chart->SetKeepPoints(Keep);
        bench.Chart->StreamStart();
        bench.Chart->SetValue(1.0);
        const size_t before = HeapInUse();
        double mbAt3 = 0, mbPeak = 0, mbAt24 = 0;
        for (int hour = 1; hour <= 24; ++hour) {
            bench.Record(SamplesPerHour, 40);
            const double mb = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
            if (hour == 3)
                mbAt3 = mb;
            if (hour >= 3)
                mbPeak = std::max(mbPeak, mb);
            mbAt24 = mb;
        }
        if (bench.Chart->PointCount() != Keep)
            state.SkipWithError("the chart does not hold the latest 1,000,000 points");
        const double ratio = mbPeak / mbAt3;
        state.counters["heap_MB_3h"] = mbAt3;
        state.counters["heap_MB_24h"] = mbAt24;
        std::printf("compare multi time chart, 24 h at 0.01 s keeping 1000000 points per curve: heap "
                    "at 3 h %.1f MB, highest from 3 h to 24 h %.1f MB (%.1f MB at 24 h), ratio %.2f "
                    "(goal <= 1.05: %s); load %s\n",
                    mbAt3, mbPeak, mbAt24, ratio, ratio <= 1.05 ? "met" : "missed",
                    LoadAverage().c_str());
    }
    state.SetItemsProcessed(state.iterations() * 24 * SamplesPerHour);
}
BENCHMARK(BM_MultiChartDayAt10msKept)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
