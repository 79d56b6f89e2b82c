#include "shell/uScreenshots.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <cstdio>

#include "editing/uEditMode.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxStringSend.h"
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

bool Save(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const bool ok = MainForm->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write",
                 qPrintable(path));
    return ok;
}

// The first instrument of class T on the sheet, or a new one at the given bounds on the given
// output channel, set as the starting layout sets it (the button keeps its caption "Start").
template <class T>
T* SendingInstrument(const QRect& bounds, const char* output)
{
    for (TIxElementBase* element : ElementList)
        if (auto* instrument = dynamic_cast<T*>(element))
            return instrument;
    T* instrument = T::CreateOnSheet();
    instrument->setGeometry(bounds);
    instrument->Source = output;
    return instrument;
}

// The run sheet right after a text and a button press went out: both instruments show the
// green bar of their send animation.
bool SaveSendInProgress(const QString& folder)
{
    auto* send = SendingInstrument<TIxStringSend>(QRect(270, 5, 130, 40), "#9");
    auto* button = SendingInstrument<TIxButton>(QRect(50, 110, 100, 50), "#13");
    TabBar->SelectTab(TSheetSelect::TabRun);
    send->TextEdit->setText(QStringLiteral("Hallo"));
    WaitFor(nullptr, 50);
    send->SendClick();
    button->PushButton->click();
    return Save(folder, QStringLiteral("4_run_sending.png"));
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
    ok = SaveSendInProgress(folder) && ok;
    return ok;
}
