// The recorders on one flood. One iteration = a batch of 4000 number commands, one value each,
// over channels 1 to 4, decoded as a reader thread decodes them (each under the decoder lock),
// then the alive tick and a round of the recorders' writers on their own threads, into real
// files in a temporary folder. items_per_second counts recorded values; the process's CPU time
// counts (the writers' threads with it), so another process on the shared machine does not.
//   Recorders/FileRecorders        four file recorders "#1" to "#4", numbered and time-stamped,
//                                  each into its own file: the same flood the old way
//   Recorders/FileRecordersBefore  the same with the lines made as before the number writer:
//                                  printf's "%.15G" and "%.2f" and temporary strings (the
//                                  tests' reference texts, support/PrintfNumberText.h)
//   Recorders/TableRecorder        one table recorder with the columns "#1" to "#4", every
//                                  line a snapshot of all four
//   Recorders/TableRecorderSparse  the same with "Nur geänderte Spalten"
// The comparisons at the end: the table recorder's rate against the file recorders' (goal at
// least 0.9), and the file recorders after the number writer against before.
// Run: scripts/bench.sh, or build/bench/bench_recorders [Google Benchmark flags, which override
// the defaults in main]
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchComparison.h"
#include "common/uConvert.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxTableRec.h"
#include "interfaces/uConnection.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"
#include "support/PrintfNumberText.h"

namespace {
constexpr int BatchSize = 4000;
// The files are started anew after this many batches (outside the timing), so a long run
// does not fill the disk.
constexpr int BatchesPerFile = 100;

// The file recorder as it made its lines before the number writer, with the formatted print
// and temporary strings: kept only to be measured.
class TPrintfFileRec : public TIxFileRec {
public:
    using TIxFileRec::TIxFileRec;

protected:
    void WriteSample(const TSample& sample) override
    {
        ++LineNumber;
        const char separator = CsvFormat ? ';' : ' ';
        LineText.clear();
        if (Numbering) {
            LineText += std::to_string(LineNumber);
            LineText += separator;
        }
        if (TimeStamp) {
            LineText += PrintedFixed(static_cast<double>(sample.Time) / 1000.0, 2, DecimalSeparator);
            LineText += separator;
        }
        LineText += PrintedReal(sample.Value, DecimalSeparator);
        if (CsvFormat)
            LineText += ';';
        File.Lines() += LineText;
        File.Lines() += '\n';
    }

private:
    std::string LineText;
};

// What every measurement needs: a channel table, the formula engine, a sheet for the
// instruments and a folder for their files.
struct TRecorderWorld {
    TRecorderWorld()
    {
        DecimalSeparator = ',';
        Terminal = new TTerminal();
        Connection = new TConnection();
        UPNStack = new TUPNStack();
        InitFormulaTables();
        Sheet.resize(640, 480);
        InstrumentSheet = &Sheet;
        ProjectFolder = Folder.path().toStdString() + "/";
        // Values as a device sends them: a few decimals, changing with every command.
        for (int i = 0; i < BatchSize; ++i) {
            const int channel = 1 + i % 4;
            char command[48];
            std::snprintf(command, sizeof command, "#%dF%d,%03d;", channel, 20 + channel * 3 + i % 17,
                          (i * 37) % 1000);
            Commands.push_back(command);
        }
    }
    QWidget Sheet;
    QTemporaryDir Folder;
    std::vector<std::string> Commands;
};

TRecorderWorld* World = nullptr;

// The recorders of one measurement, on the sheet and registered on their channels.
std::vector<TIxRecorder*> MakeRecorders(int kind)
{
    std::vector<TIxRecorder*> recorders;
    if (kind <= 1) {
        for (int channel = 1; channel <= 4; ++channel) {
            TIxFileRec* file = kind == 0 ? new TIxFileRec(InstrumentSheet) : new TPrintfFileRec(InstrumentSheet);
            file->SetSource("#" + std::to_string(channel));
            file->SetTimeStamp(true);
            file->SetRecFileName("file" + std::to_string(channel) + ".dat");
            recorders.push_back(file);
        }
    } else {
        auto* table = new TIxTableRec(InstrumentSheet);
        for (int column = 0; column < 4; ++column)
            table->SetColumnSource(column, "#" + std::to_string(column + 1));
        table->SetSparse(kind == 3);
        table->SetRecFileName("table.csv");
        recorders.push_back(table);
    }
    BuildDependencies();
    return recorders;
}

void StartAnew(const std::vector<TIxRecorder*>& recorders)
{
    for (TIxRecorder* recorder : recorders) {
        recorder->StreamStop();
        recorder->ResetValue();
        recorder->StreamStart();
    }
}

int64_t LinesIn(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// kind: 0 file recorders, 1 file recorders before, 2 table recorder, 3 table recorder sparse.
void BM_Recorders(benchmark::State& state, int kind)
{
    const std::vector<TIxRecorder*> recorders = MakeRecorders(kind);
    RebuildRefreshList();
    StartAnew(recorders);
    int batches = 0;
    for (auto _ : state) {
        for (const std::string& command : World->Commands) {
            TDecoderLock lock(World);
            Terminal->Decode(command);
        }
        Connection->AliveTick();
        TIxRecorder::WriteAllHeld(); // the writers' round, on their threads
        if (++batches % BatchesPerFile == 0) {
            state.PauseTiming();
            StartAnew(recorders);
            state.ResumeTiming();
        }
    }
    // Every value since the files were last started is in them, one line each.
    const int64_t valuesPerFile = (batches % BatchesPerFile) * BatchSize / static_cast<int64_t>(recorders.size());
    for (TIxRecorder* recorder : recorders) {
        recorder->StreamStop();
        if (!recorder->GetFailureReason().empty())
            state.SkipWithError(recorder->GetFailureReason().c_str());
        else if (LinesIn(recorder->RecordingPath()) != valuesPerFile + 1)
            state.SkipWithError("a file does not hold one line per value");
        recorder->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * BatchSize);
}

const char* const Names[] = {"Recorders/FileRecorders", "Recorders/FileRecordersBefore",
                             "Recorders/TableRecorder", "Recorders/TableRecorderSparse"};

// Values per second of a benchmark, from its CPU time per batch.
double Rate(const TComparisonReporter& reporter, int kind)
{
    const double ns = reporter.NanosecondsOf(Names[kind]);
    return ns > 0 ? BatchSize * 1e9 / ns : 0.0;
}

void Compare(const TComparisonReporter& reporter, const char* name, int ours, const char* other,
             int theirs, double goal)
{
    TComparison c;
    c.Name = name;
    c.Ours = Rate(reporter, ours);
    c.Other = other;
    c.Theirs = Rate(reporter, theirs);
    c.Unit = "values/s";
    c.Goal = goal;
    c.LowerIsBetter = false;
    c.Runs = std::min(reporter.RunsOf(Names[ours]), reporter.RunsOf(Names[theirs]));
    if (c.Ours > 0 && c.Theirs > 0)
        PrintComparison(c);
}
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Short runs of each side, randomly interleaved, so that a busy spell of the shared
    // machine falls on all alike; the comparisons take the medians.
    TBenchArguments arguments(argc, argv,
                              {"--benchmark_repetitions=9", "--benchmark_min_time=0.2",
                               "--benchmark_enable_random_interleaving=true",
                               "--benchmark_report_aggregates_only=true"});
    benchmark::Initialize(&arguments.Argc, arguments.Argv());
    if (benchmark::ReportUnrecognizedArguments(arguments.Argc, arguments.Argv()))
        return 1;
    TRecorderWorld world;
    World = &world;
    for (int kind = 0; kind < 4; ++kind)
        benchmark::RegisterBenchmark(Names[kind], BM_Recorders, kind)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime(); // the writers' threads count too
    TComparisonReporter reporter("values/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Compare(reporter, "recorders table", 2, "file recorders", 0, 0.9);
    Compare(reporter, "recorders table sparse", 3, "file recorders", 0, 0.9);
    Compare(reporter, "recorders file after", 0, "file before", 1, 1.0);
    benchmark::Shutdown();
    return 0;
}
