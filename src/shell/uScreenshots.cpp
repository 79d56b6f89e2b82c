#include "shell/uScreenshots.h"

#include <QDir>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <functional>
#include <numbers>
#include <cstdio>
#include <string_view>

#include "editing/uEditMode.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxMultiTimeChart.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxSpectrum.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxTimeChart.h"
#include "instruments/uIxXYChart.h"
#include "instruments/uIxled.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uConnection.h"
#include "interfaces/uMqttClient.h"
#include "interfaces/uPlayback.h"
#include "interfaces/uTcpClient.h"
#include "shell/uPlayerBar.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"
#include "views/uTermSheet.h"

namespace {
// Lets the window settle (idle handler, paint events, animations) until done or the deadline.
void WaitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!(done && done()) && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Decodes the command as the main window's "Eingang" field does, refresh included.
void Receive(const QString& command)
{
    MainForm->EditSimulateRecv->setText(command);
    MainForm->ManualReceive();
}

// A gauge with its caption and scale labels, a lit and a dark LED and a remote label, below
// the instruments already on the sheet, fed by the device as a session would.
void PlaceDisplayInstruments()
{
    TIxAnalogDisp* gauge = TIxAnalogDisp::CreateOnSheet();
    gauge->SetLeft(50);
    gauge->SetTop(180);
    gauge->SetWidth(260);
    gauge->SetHeight(80);
    gauge->SetElemName("Druck");
    gauge->SetUnitText("bar");
    gauge->SetSource("#5");
    gauge->SetShowName(true);
    gauge->SetShowUnit(true);
    gauge->SetMaxValue(20);
    gauge->SetShowScaleLabels(true);
    const char* const leds[][2] = {{"Pumpe", "#20"}, {"Heizung", "#21"}};
    for (int i = 0; i < 2; ++i) {
        TIxled* led = TIxled::CreateOnSheet();
        led->SetLeft(340 + 90 * i);
        led->SetTop(180);
        led->SetWidth(80);
        led->SetHeight(50);
        led->SetElemName(leds[i][0]);
        led->SetSource(leds[i][1]);
        led->SetShowName(true);
        if (i == 0) { // black on the lit lamp, where the default grey is hard to read
            TFontValue font = led->GetFont();
            font.Color = 0x000000;
            led->SetFont(font);
        }
    }
    TIxRemoteLabel* label = TIxRemoteLabel::CreateOnSheet();
    label->SetLeft(520);
    label->SetTop(180);
    label->SetWidth(220);
    label->SetHeight(60);
    label->SetSource("#7");
}

// A time chart and a multi time chart alone on the run sheet, recording a few seconds of
// changing values on channels 5 and 6.
void RecordCharts()
{
    for (size_t i = ElementList.size(); i > 0;) { // sub-elements go with their owners
        --i;
        if (!ElementList[i]->IsSubElement)
            ElementList[i]->Destroy();
        i = std::min(i, ElementList.size());
    }
    auto* single = TIxTimeChart::CreateOnSheet();
    single->SetLeft(20);
    single->SetTop(20);
    single->SetElemName("Temperatur");
    single->SetUnitText("°C");
    single->SetShowName(true);
    single->SetShowUnit(true);
    single->SetSource("#6");
    auto* multi = TIxMultiTimeChart::CreateOnSheet();
    multi->SetLeft(340);
    multi->SetTop(20);
    multi->SetElemName("Vier Kanäle");
    multi->SetShowName(true);
    for (TIxChartBase* chart : {static_cast<TIxChartBase*>(single),
                                static_cast<TIxChartBase*>(multi)}) {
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
        const QString channel6 =
            QString::number(5 + 3 * std::sin(1.3 * t) * std::cos(4 * t), 'f', 3);
        Receive(QStringLiteral("#5F%1;").arg(channel5));
        Receive(QStringLiteral("#6F%1;").arg(channel6));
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

// An XY chart and a spectrum alone on the run sheet, fed as the device simulator's demo feeds
// channels 2 and 3 (sines of 0,2 Hz and 0,6 Hz with amplitudes 10 and 5, the first 90° ahead,
// 20 values a second) for 13 seconds of its time: the XY chart draws their Lissajous figure,
// the spectrum shows the peak of the sine on channel 3. The spectrum samples on a clock that follows the device's time,
// so the picture needs no 13 seconds of waiting.
void RecordXYAndSpectrum()
{
    for (size_t i = ElementList.size(); i > 0;) { // sub-elements go with their owners
        --i;
        if (!ElementList[i]->IsSubElement)
            ElementList[i]->Destroy();
        i = std::min(i, ElementList.size());
    }
    auto* xy = TIxXYChart::CreateOnSheet();
    xy->setGeometry(20, 10, 300, 300);
    xy->SetElemName("Lissajous");
    xy->SetShowName(true);
    xy->SetShowSource(true);
    xy->SetSource("#2");
    xy->SetYSource("#3");
    xy->SetXMin(-12);
    xy->SetXMax(12);
    xy->SetYMin(-6);
    xy->SetYMax(6);
    xy->SetXIntervals(4);
    xy->SetYIntervals(4);
    auto* spectrum = TIxSpectrum::CreateOnSheet();
    spectrum->setGeometry(340, 10, 400, 250);
    spectrum->SetElemName("Sinus #3");
    spectrum->SetShowName(true);
    spectrum->SetSource("#3");
    spectrum->SetSamplePeriod(0.1);
    spectrum->SetLength(128);
    int64_t deviceMs = 0;
    spectrum->UseTimer(std::make_unique<TCompareTimer>([&deviceMs] { return deviceMs; }, false));
    TabBar->SelectTab(TSheetSelect::TabRun); // builds the formulas
    spectrum->StreamStart();
    for (int step = 1; step <= 260; ++step) {
        deviceMs += 50;
        const double t = deviceMs / 1000.0;
        const double phase = 2 * std::numbers::pi * 0.2 * t;
        const double channel2 = 10 * std::sin(phase + std::numbers::pi / 2);
        const double channel3 = 5 * std::sin(2 * std::numbers::pi * 0.6 * t);
        Receive(QStringLiteral("#2F%1;").arg(channel2, 0, 'f', 3));
        Receive(QStringLiteral("#3F%1;").arg(channel3, 0, 'f', 3));
        spectrum->Timer->RunDue();
    }
    spectrum->StreamStop();
    spectrum->Refresh();
    xy->Refresh();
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
    return Save(folder, QStringLiteral("5_run_sending.png"));
}

// The terminal page and sheet with "Terminal aktiv" and "Hex" set, showing what a device sent
// (commands with CR LF, a value in binary, an escape sequence) as hex rows, and a byte
// sequence typed into "Senden (hex)". Nothing is connected.
bool SaveTerminalHex(const QString& folder)
{
    TabBar->SelectTab(TSheetSelect::TabTerminal);
    MainForm->CheckBoxTerminal->setChecked(true);
    MainForm->CheckBoxHex->setChecked(true);
    Term->Clear();
    using namespace std::string_view_literals;
    Term->AddBytes("#5F12,3;\r\n#7SKessel 2 heizt auf;\r\n"sv);
    Term->AddBytes("\x02\x10\x00\x00\x48\x41\x03\x1b[0m\r\n"sv);
    Term->AddBytes("#20F1;\r\n#21F0;\r\n#6F-4,75;\r\n"sv);
    Term->UpdateView();
    MainForm->EditHexSend->setText(QStringLiteral("0x23354631 3B"));
    WaitFor(nullptr, 50);
    return Save(folder, QStringLiteral("9_terminal_hex.png"));
}

// The interface page with a TCP client below the serial interface and its settings shown,
// "Automatisch neu verbinden" set. Nothing is connected.
bool SaveInterfaces(const QString& folder)
{
    auto* client = new TTcpClient();
    client->SetReconnect(true);
    TabBar->SelectTab(TSheetSelect::TabInterface);
    uInterfaceSheet::PortBoxClick(client->PortBox);
    WaitFor(nullptr, 50);
    return Save(folder, QStringLiteral("7_interfaces_tcp.png"));
}
// The run sheet playing a minute of a recorded sine back at speed 2, paused after a few
// seconds of recording time; and the player bar alone, for the README.
bool SavePlayback(const QString& folder)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("sinus.dat")).toStdString();
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file)
            return false;
        std::fprintf(file, "--- Aufnahme ---\n");
        for (int i = 0; i <= 600; ++i)
            std::fprintf(file, "%d %d,%02d %.3f\n", i + 1, i / 10, i % 10 * 10,
                         5 + 4 * std::sin(2 * std::numbers::pi * i / 100.0));
        std::fclose(file);
    }
    // The recording alone: the interfaces of the earlier pictures have no device here.
    TIxPort::FreeAll();
    auto* playback = new TPlayback();
    playback->FileName = path;
    playback->Channel = 3;
    playback->Speed = 2;
    TabBar->SelectTab(TSheetSelect::TabRun);
    Connection->Connect();
    WaitFor([playback] { return playback->State().PositionMs >= 3000; }, 5000);
    playback->PlayPause(false);
    WaitFor([playback] { return !playback->State().Playing; }, 1000);
    MainForm->PlayerBar->Update();
    WaitFor(nullptr, 100);
    bool ok = Save(folder, QStringLiteral("9_run_playback.png"));
    const QString bar = QDir(folder).filePath(QStringLiteral("9_player_bar.png"));
    const bool barOk = MainForm->PlayerBar->grab().save(bar);
    std::fprintf(barOk ? stdout : stderr, "%s %s\n", barOk ? "wrote" : "could not write", qPrintable(bar));
    Connection->Disconnect();
    playback->Destroy();
    return ok && barOk;
}

// The interface page with an MQTT interface below them and its settings shown. Nothing is
// connected.
bool SaveInterfacesMqtt(const QString& folder)
{
    auto* client = new TMqttClient();
    TabBar->SelectTab(TSheetSelect::TabInterface);
    uInterfaceSheet::PortBoxClick(client->PortBox);
    WaitFor(nullptr, 50);
    return Save(folder, QStringLiteral("9_interfaces_mqtt.png"));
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
    second->SetLeft(450);
    second->SetTop(0);
    TabBar->SelectTab(TSheetSelect::TabEdit);
    UnmarkAll();
    for (TIxElementBase* element : ElementList)
        if (auto* instrument = dynamic_cast<TIxElement*>(element); instrument && instrument->EditComp)
            Mark(instrument->EditComp);
    RefitMarks();
    WaitFor(nullptr, 50);
    ok = Save(folder, QStringLiteral("3_edit_two_marked.png")) && ok;

    UnmarkAll();
    PlaceDisplayInstruments();
    TabBar->SelectTab(TSheetSelect::TabRun);
    for (const char* command : {"#5F12,3;", "#20F1;", "#21F0;", "#7SKessel 2 heizt auf;"})
        Receive(QString::fromUtf8(command));
    WaitFor(nullptr, 100); // the LED's lamp update runs from the event loop
    ok = Save(folder, QStringLiteral("4_run_display_instruments.png")) && ok;
    ok = SaveSendInProgress(folder) && ok;

    RecordCharts();
    ok = Save(folder, QStringLiteral("6_run_charts.png")) && ok;
    RecordXYAndSpectrum();
    ok = Save(folder, QStringLiteral("8_run_xy_spectrum.png")) && ok;
    ok = SaveInterfaces(folder) && ok;
    ok = SaveTerminalHex(folder) && ok;
    ok = SaveInterfacesMqtt(folder) && ok;
    ok = SavePlayback(folder) && ok;
    return ok;
}

bool TakeProjectScreenshot(const QString& folder, const QString& name, int milliseconds)
{
    if (!QDir().mkpath(folder))
        return false;
    const int shown = TabBar->ActiveTab;
    TabBar->SelectTab(TSheetSelect::TabRun);
    WaitFor(nullptr, milliseconds);
    const bool ok = Save(folder, name + QStringLiteral(".png"));
    TabBar->SelectTab(shown);
    return ok;
}
