#include "interfaces/uConnection.h"

#include <QTimer>

#include "interfaces/uPorts.h"

TConnection* Connection = nullptr;

TConnection::TConnection()
{
    AliveTimer = new QTimer();
    AliveTimer->setInterval(400);
    QObject::connect(AliveTimer, &QTimer::timeout, [this] { AliveTick(); });
    LoopTimer = new QTimer();
    LoopTimer->setInterval(10);
    QObject::connect(LoopTimer, &QTimer::timeout, [this] { ConnectionRound(); });
    RetryTimer = new QTimer();
    QObject::connect(RetryTimer, &QTimer::timeout, [this] { RetryRound(); });
}

TConnection::~TConnection()
{
    delete RetryTimer;
    delete LoopTimer;
    delete AliveTimer;
}

void TConnection::Connect()
{
    // The status painting below lets pending events through; a second "Verbinden" handled
    // there, or one while an interface is still connecting, must not open the interfaces again.
    if (Connected || Attempt != TAttempt::None)
        return;
    StartAttempt();
}

void TConnection::StartAttempt()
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

void TConnection::FinishAttempt(bool connected)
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

void TConnection::ConnectionRound()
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

void TConnection::RetryRound()
{
    if (!Waiting) {
        RetryTimer->stop();
        return;
    }
    if (!Connected && Attempt == TAttempt::None)
        StartAttempt();
}

void TConnection::Disconnect()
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

void TConnection::CloseConnection(TConnectionState shown)
{
    // A sending instrument still holding a signal on gets its last word out first.
    if (Instruments)
        Instruments->ConnectionEnding();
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

void TConnection::Send(std::string_view command)
{
    if (Connected)
        TIxPort::SendAll(command);
}

void TConnection::AliveTick()
{
    if (Instruments)
        Instruments->Refresh();
    ToggleAlive();
}

void TConnection::ToggleAlive()
{
    AliveState = !AliveState;
    if (View)
        View->ShowAlive(AliveState);
}

void TConnection::StartStreams()
{
    AliveTimer->start();
    if (Instruments)
        Instruments->StartStreams();
}

void TConnection::StopStreams()
{
    AliveTimer->stop();
    if (Instruments)
        Instruments->StopStreams();
}
