#include "protocol/uTerminal.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/uConvert.h"
#include "formula/UDiagnostics.h"
#include "formula/UInterpreter.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uPorts.h"

TTerminal* Terminal = nullptr;

void TKanal::AddDependant(TIxElementBase* element)
{
    if (!Dependants.Contains(element))
        Dependants.Add(element);
}

TTerminal::TTerminal()
{
    ClearChannels();
    AliveTimer = new QTimer();
    AliveTimer->setInterval(400);
    QObject::connect(AliveTimer, &QTimer::timeout, [this] { AliveTick(); });
    LoopTimer = new QTimer();
    LoopTimer->setInterval(10);
    QObject::connect(LoopTimer, &QTimer::timeout, [this] { ConnectionRound(); });
    RetryTimer = new QTimer();
    QObject::connect(RetryTimer, &QTimer::timeout, [this] { RetryRound(); });
}

TTerminal::~TTerminal()
{
    delete RetryTimer;
    delete LoopTimer;
    delete AliveTimer;
}

void TTerminal::ClearChannels()
{
    for (TKanal& kanal : Kanal) {
        kanal.Value = 0.0;
        kanal.Dependants.Clear();
    }
}

void TTerminal::AddDependant(int channel, TIxElementBase* element)
{
    Kanal[channel].AddDependant(element);
}

void TTerminal::ClearDependants()
{
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Clear();
}

void TTerminal::RemoveDependant(TIxElementBase* element)
{
    TDecoderLock lock(*this, this);
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Remove(element);
}

void TTerminal::LockDecoder(const void* owner)
{
    // Only this thread can have stored its own id, so the check needs no lock.
    if (DecoderThread.load() == std::this_thread::get_id()) {
        std::fprintf(stderr,
                     "orvento: the decoder lock was taken again by the thread that holds it "
                     "(owner %p, asked by %p)\n",
                     DecoderOwner.load(), owner);
        std::abort();
    }
    DecoderMutex.lock();
    DecoderThread.store(std::this_thread::get_id());
    DecoderOwner.store(owner);
}

void TTerminal::UnlockDecoder()
{
    DecoderOwner.store(nullptr);
    DecoderThread.store(std::thread::id());
    DecoderMutex.unlock();
}

namespace {
constexpr size_t MaxCommandLength = 255;

bool IsTypeLetter(char c)
{
    return c == 'F' || c == 'S';
}

// The 0-based index of the type letter: the first of indices 2, 3, 4 that holds F or S and
// lies before the final ";". 0 when there is none.
size_t FindTypeLetter(std::string_view command)
{
    const size_t last = command.size() - 1; // index of ";"
    for (size_t k = 2; k <= 4 && k < last; ++k)
        if (IsTypeLetter(command[k]))
            return k;
    return 0;
}

// The channel number of the digits command[1..k-1]; -1 unless they are digits alone.
int ChannelOf(std::string_view command, size_t k)
{
    int channel = 0;
    for (size_t i = 1; i < k; ++i) {
        const char c = command[i];
        if (c < '0' || c > '9')
            return -1;
        channel = channel * 10 + (c - '0');
    }
    return channel;
}

// Writes what a decode raised into the formula diagnostics, with the command; raises nothing
// itself, also when the diagnostics cannot take the entry.
void ReportDecodeFailure(std::string_view command, const char* what) noexcept
{
    try {
        ReportError(command, std::string("Exception while decoding: ") + what, 1);
    } catch (...) {
    }
}
} // namespace

void TTerminal::Decode(std::string_view command)
{
    // A command is held in at most 255 characters; a longer text keeps only its start.
    if (command.size() > MaxCommandLength)
        command = command.substr(0, MaxCommandLength);
    if (command.size() < 2 || command.front() != '#' || command.back() != ';')
        return;
    const size_t k = FindTypeLetter(command);
    if (k == 0)
        return;
    const int channel = ChannelOf(command, k);
    if (channel < 0)
        return;
    const std::string_view payload = command.substr(k + 1, command.size() - k - 2);
    try {
        if (channel == 0) {
            if (ConsoleInput)
                ConsoleInput(command.substr(k, command.size() - k - 1));
            return;
        }
        TKanal& kanal = Kanal[channel];
        if (command[k] == 'F') {
            double value;
            if (!TextToReal(payload, value))
                return;
            kanal.Value = value;
            ++NumberCommands;
            for (int i = 0; i < kanal.Dependants.Count(); ++i)
                Calculate(static_cast<TIxElementBase*>(kanal.Dependants[i]));
        } else {
            kanal.Text.assign(payload);
            for (int i = 0; i < kanal.Dependants.Count(); ++i)
                CalculateText(static_cast<TIxElementBase*>(kanal.Dependants[i]));
        }
    } catch (const std::exception& e) {
        // Input from a device never raises out of the decoder; what was stored stays stored,
        // and the diagnostics keep what went wrong.
        ReportDecodeFailure(command, e.what());
    } catch (...) {
        ReportDecodeFailure(command, "unknown exception");
    }
}

void TTerminal::Connect()
{
    // The status painting below lets pending events through; a second "Verbinden" handled
    // there, or one while an interface is still connecting, must not open the interfaces again.
    if (Connected || Attempt != TAttempt::None)
        return;
    StartAttempt();
}

void TTerminal::StartAttempt()
{
    ConnectAbandoned = false;
    // While waiting for a lost device the status keeps saying so; the attempts run from a
    // timer, with nothing to paint first.
    if (View && !Waiting) {
        Attempt = TAttempt::Painting;
        View->ShowConnectionState(TConnectionState::Connecting);
        View->ProcessPendingMessages();
    }
    // A handler run just now may have disconnected (a sheet switch, New, Open, closing the
    // window): then no interface is opened.
    if (ConnectAbandoned) {
        FinishAttempt(false);
        return;
    }
    if (BeforeConnect)
        BeforeConnect();
    Attempt = TAttempt::Pending;
    const TConnectProgress progress = TIxPort::BeginConnectAll(Waiting);
    if (progress == TConnectProgress::Pending)
        LoopTimer->start(); // ConnectionRound carries the attempt on
    else
        FinishAttempt(progress == TConnectProgress::Connected);
}

void TTerminal::FinishAttempt(bool connected)
{
    Attempt = TAttempt::None;
    Connected = connected;
    if (View)
        View->UpdateStatusFrames();
    if (Connected) {
        Waiting = false;
        RetryTimer->stop();
        // Streams first: a recorder opens its file before the first reader delivers, so the
        // values that were waiting in a socket or port at connect time are recorded too.
        StartStreams();
        TIxPort::StartAll();
        if (View)
            View->ShowConnectionState(TConnectionState::Connected);
        LoopTimer->start();
        return;
    }
    LoopTimer->stop();
    if (Waiting) {
        // The streams stopped with the loss; the next try comes from RetryTimer.
        TIxPort::ShowWaiting(true);
        return;
    }
    StopStreams();
    if (View)
        View->ShowConnectionState(TConnectionState::Disconnected);
}

void TTerminal::ConnectionRound()
{
    if (Attempt == TAttempt::Pending) {
        const TConnectProgress progress = TIxPort::ContinueConnectAll();
        if (progress != TConnectProgress::Pending)
            FinishAttempt(progress == TConnectProgress::Connected);
        return;
    }
    if (!Connected) {
        LoopTimer->stop();
        return;
    }
    if (View)
        View->RefreshTerminalView();
    // The lost interfaces decide: when every one of them has "Automatisch neu verbinden" set,
    // the program waits for the devices instead of staying disconnected.
    bool again = false;
    if (!TIxPort::AnyConnectionLost(&again))
        return;
    CloseConnection(again ? TConnectionState::Waiting : TConnectionState::Disconnected);
    if (again) {
        Waiting = true;
        TIxPort::ShowWaiting(true);
        RetryTimer->start(ReconnectIntervalMs);
    }
}

void TTerminal::RetryRound()
{
    if (!Waiting) {
        RetryTimer->stop();
        return;
    }
    if (!Connected && Attempt == TAttempt::None)
        StartAttempt();
}

void TTerminal::Disconnect()
{
    if (Attempt == TAttempt::Painting)
        ConnectAbandoned = true; // Connect, still on the stack, ends the attempt itself
    if (Connected) {
        CloseConnection(TConnectionState::Disconnected);
        return;
    }
    const bool pending = Attempt == TAttempt::Pending;
    if (!pending && !Waiting)
        return;
    // An attempt on its way, or the waiting for a lost device, ends here.
    if (pending) {
        TIxPort::DisconnectAll();
        Attempt = TAttempt::None;
        LoopTimer->stop();
    }
    if (Waiting)
        TIxPort::ShowWaiting(false);
    else
        StopStreams(); // as after a connect that failed
    Waiting = false;
    RetryTimer->stop();
    if (View) {
        View->ShowConnectionState(TConnectionState::Disconnected);
        View->UpdateStatusFrames();
    }
}

void TTerminal::CloseConnection(TConnectionState shown)
{
    // A sending instrument still holding a signal on gets its last word out first.
    for (size_t i = 0; i < ElementList.size(); ++i)
        ElementList[i]->ConnectionEnding();
    TIxPort::DisconnectAll();
    Connected = false;
    LoopTimer->stop();
    StopStreams();
    AliveTick();
    if (View) {
        View->ShowConnectionState(shown);
        View->UpdateStatusFrames();
    }
}

void TTerminal::Send(std::string_view command)
{
    if (Connected)
        TIxPort::SendAll(command);
}

void TTerminal::AliveTick()
{
    // By index: the list is not changed by a refresh, but never walk a stale iterator.
    {
        // Copy step, under the decoder lock: only the copies the readers must not disturb.
        TDecoderLock lock(*this, this);
        for (size_t i = 0; i < RefreshList.size(); ++i)
            RefreshList[i]->TakeSnapshot();
    }
    // Show step, outside it: the readers decode while the instruments draw their copies.
    for (size_t i = 0; i < RefreshList.size(); ++i)
        RefreshList[i]->ShowSnapshot();
    ToggleAlive();
}

void TTerminal::ToggleAlive()
{
    AliveState = !AliveState;
    if (View)
        View->ShowAlive(AliveState);
}

void TTerminal::StartStreams()
{
    AliveTimer->start();
    for (size_t i = 0; i < ElementList.size(); ++i)
        if (ElementList[i]->Streams)
            ElementList[i]->StreamStart();
}

void TTerminal::StopStreams()
{
    AliveTimer->stop();
    for (size_t i = 0; i < ElementList.size(); ++i)
        if (ElementList[i]->Streams)
            ElementList[i]->StreamStop();
}
