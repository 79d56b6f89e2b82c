// The spectrum and the XY chart. Offscreen platform, one thread (FFTW runs without threads).
//   BM_SpectrumTransform: one refresh's computation at an FFT length of 65 536 with the Hann
//     window and 100 spectra averaged: the mean taken out, the window, the transform, the
//     magnitudes and the running average. Goal: under 5 ms.
//   BM_SpectrumShow: the same refresh as the instrument runs it (new samples stored, the
//     spectrum computed and handed to the curve), without drawing.
//   BM_SpectrumReplot: drawing the 32 769 points of that spectrum (a replot), measured apart.
//   BM_XYRefresh: one refresh of an XY chart that keeps 1 000 000 points (a full ring of a
//     Lissajous figure): 40 new points kept and drawn onto the kept picture, then the replot.
//     Goal: under 15 ms. Counter bytes_per_point: heap growth of the chart for its points
//     (malloc statistics); goal: at most 40.
//   BM_XYWholeDraw: the same chart's picture drawn whole (after a zoom, a resize, a setting),
//     which happens again when a quarter of the kept points has left the ring.
// Ends with "compare" lines: each figure against its goal.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "WidgetBenchMain.h"
#include "instruments/uIxSpectrum.h"
#include "instruments/uIxXYChart.h"

namespace {
constexpr int FftLength = 65536;
constexpr int Averaged = 100;
constexpr size_t XYKept = 1000000;
constexpr size_t XYNewPerRefresh = 40;

std::map<std::string, double> Measured; // benchmark name -> ms per iteration
double XYBytesPerPoint = 0;

// Bytes in use, from the heap and from the large blocks malloc maps on its own.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::vector<double> Noise(size_t count)
{
    std::vector<double> samples(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        samples[i] = std::sin(0.37 * static_cast<double>(i)) + (state >> 8) * 1e-7;
    }
    return samples;
}

struct TSheet {
    TSheet()
    {
        Sheet.resize(800, 600);
        InstrumentSheet = &Sheet;
        Sheet.show();
    }
    ~TSheet() { InstrumentSheet = nullptr; }
    QWidget Sheet;
};

void BM_SpectrumTransform(benchmark::State& state)
{
    TSpectrum spectrum;
    spectrum.SetLength(FftLength);
    spectrum.SetWindow(TSpectrumWindow::Hann);
    spectrum.SetAveraging(Averaged);
    const std::vector<double> samples = Noise(2 * FftLength);
    for (int i = 0; i < Averaged; ++i) // the average is full, as after 40 s of refreshes
        spectrum.Add(samples.data() + i, FftLength, nullptr, 0);
    int shift = 0;
    for (auto _ : state) {
        spectrum.Add(samples.data() + shift, FftLength - 7, samples.data(), 7);
        shift = (shift + 13) % FftLength;
        benchmark::DoNotOptimize(spectrum.Amplitudes().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumTransform)->Unit(benchmark::kMillisecond);

struct TBenchSpectrum : TSheet {
    TBenchSpectrum()
    {
        Spectrum = TIxSpectrum::CreateOnSheet();
        Spectrum->resize(400, 250);
        Spectrum->SetLength(FftLength);
        Spectrum->SetAveraging(Averaged);
        const std::vector<double> samples = Noise(FftLength + Averaged);
        Spectrum->AddSamples(samples.data(), FftLength);
        for (int i = 0; i < Averaged; ++i)
            Spectrum->AddSamples(samples.data() + FftLength + i, 1);
    }
    ~TBenchSpectrum() { Spectrum->Destroy(); }
    TIxSpectrum* Spectrum = nullptr;
};

void BM_SpectrumShow(benchmark::State& state)
{
    TBenchSpectrum bench;
    const std::vector<double> fresh = Noise(40); // 400 ms at a period of 10 ms
    for (auto _ : state)
        bench.Spectrum->AddSamples(fresh.data(), fresh.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumShow)->Unit(benchmark::kMillisecond);

void BM_SpectrumReplot(benchmark::State& state)
{
    TBenchSpectrum bench;
    for (auto _ : state)
        bench.Spectrum->Chart->replot();
    state.counters["points"] = bench.Spectrum->Series->data()->size();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumReplot)->Unit(benchmark::kMillisecond);

TXYPoint Lissajous(uint64_t i)
{
    const double t = static_cast<double>(i) * 0.0007;
    return {10 * std::sin(t), 5 * std::sin(3 * t + 0.4)};
}

struct TBenchXY : TSheet {
    TBenchXY()
    {
        const size_t before = HeapInUse();
        Chart = TIxXYChart::CreateOnSheet();
        Chart->SetXMin(-12);
        Chart->SetXMax(12);
        Chart->SetYMin(-6);
        Chart->SetYMax(6);
        Chart->SetKeep(static_cast<int>(XYKept));
        while (Chart->Kept.Size() < XYKept) // as refreshes hand them over
            AddNew();
        Chart->Chart->replot();
        BytesPerPoint = static_cast<double>(HeapInUse() - before) / XYKept;
    }
    ~TBenchXY() { Chart->Destroy(); }
    void AddNew()
    {
        TXYPoint points[XYNewPerRefresh];
        for (TXYPoint& point : points)
            point = Lissajous(Next++);
        Chart->AddPoints(points, XYNewPerRefresh);
    }
    TIxXYChart* Chart = nullptr;
    uint64_t Next = 0;
    double BytesPerPoint = 0;
};

void BM_XYRefresh(benchmark::State& state)
{
    TBenchXY bench;
    const int64_t wholeBefore = bench.Chart->Curve->FullDraws();
    for (auto _ : state) {
        bench.AddNew();
        bench.Chart->Chart->replot();
    }
    if (bench.Chart->Kept.Size() != XYKept)
        state.SkipWithError("points were lost");
    XYBytesPerPoint = bench.BytesPerPoint;
    state.counters["bytes_per_point"] = bench.BytesPerPoint;
    state.counters["whole_draws"] =
        static_cast<double>(bench.Chart->Curve->FullDraws() - wholeBefore);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XYRefresh)->Unit(benchmark::kMillisecond);

void BM_XYWholeDraw(benchmark::State& state)
{
    TBenchXY bench;
    for (auto _ : state) {
        bench.Chart->Curve->Invalidate();
        bench.Chart->Chart->replot();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XYWholeDraw)->Unit(benchmark::kMillisecond);

class TCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                Measured[run.benchmark_name()] = run.GetAdjustedRealTime(); // ms
        ConsoleReporter::ReportRuns(runs);
    }
};

void Compare(const char* what, const char* name, double goal)
{
    if (!Measured.count(name))
        return;
    const double ms = Measured[name];
    std::printf("compare %s: %.2f ms (goal < %.0f ms: %s); %u cores\n", what, ms, goal,
                ms < goal ? "met" : "missed", std::thread::hardware_concurrency());
}

// The figures against their goals, once every benchmark has run.
void Summary()
{
    Compare("spectrum 65536 points, Hann, 100 averaged: transform, window, average",
            "BM_SpectrumTransform", 5);
    if (Measured.count("BM_SpectrumShow") && Measured.count("BM_SpectrumReplot"))
        std::printf("compare spectrum 65536 points: refresh without drawing %.2f ms, replot of "
                    "32769 points %.2f ms (no goal)\n",
                    Measured["BM_SpectrumShow"], Measured["BM_SpectrumReplot"]);
    Compare("XY chart keeping 1000000 points: incremental refresh", "BM_XYRefresh", 15);
    if (Measured.count("BM_XYRefresh"))
        std::printf("compare XY chart keeping 1000000 points: %.1f bytes per point (goal <= 40: "
                    "%s); whole picture %.1f ms, once per %zu refreshes at %zu new points\n",
                    XYBytesPerPoint, XYBytesPerPoint <= 40 ? "met" : "missed",
                    Measured.count("BM_XYWholeDraw") ? Measured["BM_XYWholeDraw"] : 0.0,
                    XYKept / 4 / XYNewPerRefresh, XYNewPerRefresh);
}

} // namespace

int main(int argc, char** argv)
{
    TCollector reporter;
    return RunWidgetBenchmarks(argc, argv, &reporter, &Summary);
}
