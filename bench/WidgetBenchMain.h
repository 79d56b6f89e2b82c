#pragma once
// main() of a benchmark program that needs widgets: a QApplication on the offscreen platform
// (unless the caller chose another platform), then Google Benchmark, with the caller's reporter
// when it collects figures, and the caller's summary once every benchmark has run.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

inline int RunWidgetBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr,
                               const std::function<void()>& summary = {})
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (summary)
        summary();
    return 0;
}
