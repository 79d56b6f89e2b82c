// One refresh pass (Connection->AliveTick) over 100 numeric displays on the run sheet, each of
// which received a new value since the last pass. Offscreen platform. Argument 0: the pass
// alone (the displays store their new text and ask for a repaint); argument 1: the pass plus
// the repaint of the main window that follows it in the event loop.
#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "WidgetBenchMain.h"
#include "instruments/uIxNumericDisp.h"
#include "protocol/uTerminal.h"
#include "shell/uAbout.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"


namespace {
constexpr int DisplayCount = 100;

void BM_RefreshPass100NumericDisplays(benchmark::State& state)
{
    const bool withRepaint = state.range(0) != 0;
    MainForm = new TMainForm;
    StartUp();
    MainForm->show();
    for (int i = 0; i < DisplayCount; ++i) {
        TIxNumericDisp* display = TIxNumericDisp::CreateOnSheet();
        display->move(10 + (i % 4) * 210, 60 + (i / 4) * 55);
        display->Source = "#" + std::to_string(i + 1) + "*2";
    }
    TabBar->SelectTab(TSheetSelect::TabRun);
    QCoreApplication::processEvents();

    double value = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        value += 1.25;
        for (int channel = 1; channel <= DisplayCount; ++channel) {
            const std::string command = "#" + std::to_string(channel) + "F" + std::to_string(value) + ";";
            TDecoderLock lock(MainForm);
            Terminal->Decode(command);
        }
        state.ResumeTiming();
        Connection->AliveTick();
        if (withRepaint)
            MainForm->repaint();
    }
    auto* last = dynamic_cast<TIxNumericDisp*>(ElementList.back());
    if (!last || last->ValueLabel->text() == QStringLiteral("0"))
        state.SkipWithError("the displays did not show the received values");
    state.SetItemsProcessed(state.iterations() * DisplayCount);
    state.counters["displays"] = DisplayCount;
    ShutDown();
}
BENCHMARK(BM_RefreshPass100NumericDisplays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
