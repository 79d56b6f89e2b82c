// A big dashboard in the running program: a project of 1000 instruments of every kind of the
// kind list, in turn, made by the program itself and saved to a temporary folder. On the
// platform QT_QPA_PLATFORM names (offscreen when unset; "xcb" under Xvfb, as scripts/bench.sh
// runs it a second time).
//
//   cmake --build build --target bench_bigproject && ./build/bench/bench_bigproject
//   ./build/bench/bench_bigproject --write-project FILE   # only writes the project (for e2e_startup)
//
// One iteration is, with the window painted afterwards (the events that the action posted
// handled, as the event loop does):
//   BM_OpenBigProject      opening the project ("Öffnen" with the file chosen); reported
//   BM_SwitchToEdit        the switch from "Ausführen" to "Bearbeiten"; goal under 100 ms
//   BM_MoveOneInstrument   pressing on one instrument's edit frame, dragging it 30 pixels in
//                          three steps and releasing it there; goal under 16 ms
//   BM_SaveBigProject      "Speichern" to the project file; reported
// Wall time (the user waits for it), median of the iterations; each ends with a "goal" line
// that scripts/bench.sh collects, with the machine's load.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchMachine.h"
#include "editing/uEditMode.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxKinds.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
using TClock = std::chrono::steady_clock;

constexpr int InstrumentCount = 1000;
// The instruments lie in a grid of cells this large, 40 to a row: 25 rows.
constexpr int Columns = 40;
constexpr int CellWidth = 205;
constexpr int CellHeight = 320;

std::string ProjectPath;
std::map<std::string, std::vector<double>> Times; // milliseconds per iteration, by benchmark

long RssKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Handles what the last action posted (the repaint among it), as the event loop does.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The generated project: instrument i is of the i-th built kind in turn, at its default size
// within its cell, with a formula on a channel of its own.
void MakeProject(const std::string& path)
{
    FileHandling->NewProject();
    std::vector<const TIxKind*> kinds;
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            kinds.push_back(&kind);
    for (int i = 0; i < InstrumentCount; ++i) {
        TIxElement* element = kinds[size_t(i) % kinds.size()]->CreateOnSheet();
        element->SetLeft((i % Columns) * CellWidth);
        element->SetTop((i / Columns) * CellHeight);
        element->SetWidth(std::min(element->width(), CellWidth - 5));
        element->SetHeight(std::min(element->height(), CellHeight - 10));
        element->SetSource("#" + std::to_string(1 + i % 999));
    }
    FileName = path;
    bool ok = false;
    TFileLoad::SaveFile(ok);
    if (!ok)
        std::fprintf(stderr, "bench_bigproject: cannot write %s\n", path.c_str());
    FileHandling->NewProject();
}

struct TProgram {
    TProgram()
    {
        MainForm = new TMainForm;
        StartUp();
        MainForm->show();
        QTest::qWaitForWindowExposed(MainForm);
        QTest::qWaitFor([] { return SecondInitDone; }, 20000);
    }
    ~TProgram() { ShutDown(); }
};

void Record(const char* name, TClock::time_point start)
{
    Times[name].push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
}

void BM_OpenBigProject(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = TClock::now();
        FileHandling->OpenFile(QString::fromStdString(ProjectPath));
        Settle();
        Record("open", start);
    }
    state.counters["instruments"] = double(ElementList.size());
    state.counters["rss_MB"] = double(RssKb()) / 1024;
    state.counters["picture_MB"] = double(PictureBytesHeld()) / (1 << 20);
}

void BM_SwitchToEdit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TabBar->SelectTab(TSheetSelect::TabRun);
        Settle();
        const quint64 before = PicturesTaken();
        state.ResumeTiming();
        const auto start = TClock::now();
        TabBar->SelectTab(TSheetSelect::TabEdit);
        Settle();
        Record("switch", start);
        state.counters["pictures"] = double(PicturesTaken() - before);
    }
}

void BM_MoveOneInstrument(benchmark::State& state)
{
    if (TabBar->ActiveTab != TSheetSelect::TabEdit) {
        TabBar->SelectTab(TSheetSelect::TabEdit);
        Settle();
    }
    TIxElement* target = nullptr;
    for (TIxElementBase* element : ElementList)
        if (auto* widget = dynamic_cast<TIxElement*>(element); widget && widget->EditComp) {
            target = widget;
            break;
        }
    if (!target) {
        state.SkipWithError("no instrument");
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        TEditComp* frame = target->EditComp;
        const QPoint press(5, 5);
        const auto start = TClock::now();
        QTest::mousePress(frame, Qt::LeftButton, {}, press);
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(frame, press + QPoint(10 * step * direction, 0));
        QTest::mouseRelease(frame, Qt::LeftButton, {}, press + QPoint(30 * direction, 0));
        Settle();
        Record("move", start);
        direction = -direction;
    }
    state.counters["x"] = target->x();
}

void BM_SaveBigProject(benchmark::State& state)
{
    FileName = ProjectPath + ".saved.orvp";
    for (auto _ : state) {
        const auto start = TClock::now();
        FileHandling->SaveProject();
        Record("save", start);
    }
}

BENCHMARK(BM_OpenBigProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SwitchToEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_MoveOneInstrument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_SaveBigProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void PrintGoal(const char* what, const char* name, double goalMs)
{
    const std::vector<double>& times = Times[name];
    if (times.empty())
        return;
    const double median = Median(times);
    char goal[64] = "reported";
    if (goalMs > 0)
        std::snprintf(goal, sizeof goal, "goal < %.0f ms: %s", goalMs, median < goalMs ? "met" : "missed");
    std::printf("goal big project (%d instruments), %s (%s): %.1f ms (%s); median of %zu, load %s\n",
                InstrumentCount, what, Platform(), median, goal, times.size(), LoadAverage().c_str());
}
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool writeOnly = argc == 3 && std::strcmp(argv[1], "--write-project") == 0;
    QTemporaryDir folder;
    ProjectPath = writeOnly ? argv[2] : QDir(folder.path()).filePath("big.orvp").toStdString();
    int result = 0;
    {
        TProgram program;
        MakeProject(ProjectPath);
        if (!writeOnly) {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            PrintGoal("opening", "open", 0);
            PrintGoal("switch to Bearbeiten", "switch", 100);
            PrintGoal("moving one instrument in edit mode", "move", 16);
            PrintGoal("saving", "save", 0);
        }
    }
    return result;
}
