#include "shell/uScreenshots.h"

#include <QDir>
#include <QLineEdit>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <functional>
#include <cstdio>

#include "editing/uEditMode.h"
#include "instruments/uIxMultiTimeChart.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxTimeChart.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
// Lets the window settle (idle handler, paint events, animations) until done or the deadline.
void WaitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!(done && done()) && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A time chart and a multi time chart on the run sheet, recording a few seconds of changing
// values on channels 5 and 6.
void RecordCharts()
{
    auto* single = TIxTimeChart::CreateOnSheet();
    single->SetLeft(20);
    single->SetTop(130);
    single->SetElemName("Temperatur");
    single->SetUnitText("°C");
    single->SetShowName(true);
    single->SetShowUnit(true);
    single->SetSource("#6");
    auto* multi = TIxMultiTimeChart::CreateOnSheet();
    multi->SetLeft(340);
    multi->SetTop(130);
    multi->SetElemName("Vier Kanäle");
    multi->SetShowName(true);
    for (TIxChartBase* chart : {static_cast<TIxChartBase*>(single), static_cast<TIxChartBase*>(multi)}) {
        chart->SetXMax(5);
        chart->SetSamplePeriod(0.05);
    }
    TabBar->SelectTab(TSheetSelect::TabRun); // builds the charts' formulas
    single->StreamStart();
    multi->StreamStart();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4000) {
        const double t = static_cast<double>(clock.elapsed()) / 1000.0;
        const QString channel5 = QString::number(2 + 1.5 * std::sin(3 * t), 'f', 3);
        const QString channel6 = QString::number(5 + 3 * std::sin(1.3 * t) * std::cos(4 * t), 'f', 3);
        for (const QString& command : {QStringLiteral("#5F%1;").arg(channel5), QStringLiteral("#6F%1;").arg(channel6)}) {
            MainForm->EditSimulateRecv->setText(command);
            MainForm->ManualReceive();
        }
        single->Refresh();
        multi->Refresh();
        WaitFor(nullptr, 20);
    }
    single->StreamStop();
    multi->StreamStop();
    single->Refresh();
    multi->Refresh();
    WaitFor(nullptr, 50);
}

bool Save(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const bool ok = MainForm->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write",
                 qPrintable(path));
    return ok;
}
} // namespace

bool TakeScreenshots(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    WaitFor([] { return SecondInitDone; }, 2000);
    bool ok = Save(folder, QStringLiteral("1_start.png"));

    TabBar->SelectTab(TSheetSelect::TabRun);
    MainForm->EditSimulateRecv->setText(QStringLiteral("#5F12,3;"));
    MainForm->ManualReceive();
    WaitFor(nullptr, 50);
    ok = Save(folder, QStringLiteral("2_run_value.png")) && ok;

    TIxNumericDisp* second = TIxNumericDisp::CreateOnSheet();
    second->SetLeft(300);
    second->SetTop(80);
    TabBar->SelectTab(TSheetSelect::TabEdit);
    UnmarkAll();
    for (TIxElementBase* element : ElementList)
        if (auto* instrument = dynamic_cast<TIxElement*>(element); instrument && instrument->EditComp)
            Mark(instrument->EditComp);
    RefitMarks();
    WaitFor(nullptr, 50);
    ok = Save(folder, QStringLiteral("3_edit_two_marked.png")) && ok;

    RecordCharts();
    ok = Save(folder, QStringLiteral("4_run_charts.png")) && ok;
    return ok;
}
