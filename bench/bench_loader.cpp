// Opening project files in the started program (offscreen platform) with the "Öffnen" command
// (without its dialog): the loading and the edit sheet shown afterwards with every edit frame.
// BM_LoadEntryLines: one iteration opens one numeric display whose section holds N entry lines
// (name and frame width in turn); items are entry lines. BM_LoadDisplays: one iteration opens N
// numeric displays with all their entries; items are displays. The previous project is closed
// outside the timing.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "WidgetBenchMain.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uPorts.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "shell/uAbout.h"
#include "shell/uInit.h"
#include "shell/uMain.h"


namespace {
std::string DisplaySection(int index)
{
    const std::string n = std::to_string(index);
    return "IXNUMERICDISP\r\ndenom \"Anzeige " + n + "\"\r\nsource \"#" + n + "*2\"\r\nunit \"V\"\r\n"
           "showName true\r\nshowSource false\r\nshowUnit true\r\nposition x=" +
           std::to_string(10 + (index % 8) * 110) + " y=" + std::to_string(10 + (index / 8) * 55) +
           "\r\nsize x=100 y=50\r\ndecimal 2\r\nfixedDecimal true\r\nbckGndColor $00FFFFFF\r\n"
           "frameColor $00C0C0C0\r\nframewidth 1\r\n"
           "font name=\"DejaVu Sans\" size=12 color=$00000000 style=bold\r\n";
}

// Runs the load of path once per iteration; the project is emptied outside the timing.
void LoadRepeatedly(benchmark::State& state, const QString& path, size_t expectedElements)
{
    MainForm = new TMainForm;
    StartUp();
    MainForm->show();
    FileHandling->ShowMessage = [](const QString&) {};
    for (auto _ : state) {
        state.PauseTiming();
        FileHandling->NewProject();
        state.ResumeTiming();
        FileHandling->OpenFile(path);
        if (ElementList.size() != expectedElements) {
            state.SkipWithError("the project did not load");
            break;
        }
    }
    ShutDown();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void BM_LoadEntryLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.orvp"));
    std::string bytes = "IXNUMERICDISP\r\n";
    for (int64_t i = 0; i < state.range(0) / 2; ++i)
        bytes += "denom \"Druck\"\r\nframewidth 2\r\n";
    WriteFile(path, bytes);
    LoadRepeatedly(state, path, 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadEntryLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LoadDisplays(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("displays.orvp"));
    std::string bytes;
    for (int64_t i = 0; i < state.range(0); ++i)
        bytes += DisplaySection(static_cast<int>(i));
    WriteFile(path, bytes);
    LoadRepeatedly(state, path, static_cast<size_t>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadDisplays)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
