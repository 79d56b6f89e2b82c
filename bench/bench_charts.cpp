// The multi time chart's recording. Offscreen platform; the sampling timer runs on a clock the
// benchmark moves, so samples are taken as fast as the hand-over allows.
//   BM_MultiChartRefresh/N: one refresh of a chart whose four curves hold N points each, at
//     the default 20 s window: the two samples of a 400 ms tick appended, then the replot.
//   BM_MultiChartHourAt10ms: an hour at a period of 0.01 s (360,000 samples x 4 curves),
//     refreshed every 400 ms of recording; fails if a sample is missing.
// Counter bytes_per_point: heap growth per recorded point and curve (malloc statistics).
#include <QWidget>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <qcustomplot.h>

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

size_t HeapInUse()
{
    return mallinfo2().uordblks;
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

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
