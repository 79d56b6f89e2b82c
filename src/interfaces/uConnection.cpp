#include "interfaces/uConnection.h"

#include <QTimer>

#include "interfaces/uPorts.h"

TConnection* Connection = nullptr;

TConnection::TConnection()
{
    AliveTimer = new QTimer();
    AliveTimer->setInterval(400);
    QObject::connect(AliveTimer, &QTimer::timeout, [this] { AliveTick(); });
    RetryTimer = new QTimer();
    QObject::connect(RetryTimer, &QTimer::timeout, [this] { RetryRound(); });
    TIxPort::StateChanged = [this] { InterfacesChanged(); };
}

TConnection::~TConnection()
{
    TIxPort::StateChanged = nullptr;
    delete RetryTimer;
    delete AliveTimer;
}

void TConnection::Connect()
{
    // A second "Verbinden" while the interfaces are still opening must not open them again.
    if (Connected || Attempt != TAttempt::None)
        return;
    if (Waiting)
        StartRetry(); // at once instead of at the next retry round
    else
        StartAttempt();
}

void TConnection::StartAttempt()
{
    // The event loop paints "Verbinden..." while the interfaces open on their threads.
    if (View)
        View->ShowConnectionState(TConnectionState::Connecting);
    if (BeforeConnect)
        BeforeConnect();
    Attempt = TAttempt::Pending;
    const TConnectProgress progress = TIxPort::BeginConnectAll();
    // A pending attempt goes on in InterfacesChanged, when an interface's thread has opened
    // its transport or failed to.
    if (progress != TConnectProgress::Pending)
        FinishAttempt(progress == TConnectProgress::Connected);
}

void TConnection::FinishAttempt(bool connected)
{
    Attempt = TAttempt::None;
    Connected = connected;
    if (View)
        View->UpdateStatusFrames();
    if (Connected) {
        // Streams first: a recorder opens its file before the first reader delivers, so the
        // values that were waiting in a socket or port at connect time are recorded too.
        StartStreams();
        TIxPort::StartAll();
        if (View)
            View->ShowConnectionState(TConnectionState::Connected);
        WatchLosses(); // an interface lost before it was started
        return;
    }
    StopStreams();
    if (View)
        View->ShowConnectionState(TConnectionState::Disconnected);
}

void TConnection::InterfacesChanged()
{
    if (Attempt == TAttempt::Pending) {
        const TConnectProgress progress = TIxPort::ContinueConnectAll();
        if (progress != TConnectProgress::Pending)
            FinishAttempt(progress == TConnectProgress::Connected);
        return;
    }
    if (Attempt == TAttempt::Retrying) {
        const TConnectProgress progress = TIxPort::ContinueReconnectLost();
        if (progress != TConnectProgress::Pending)
            FinishRetry(progress == TConnectProgress::Connected);
    }
    if (Connected || Waiting)
        WatchLosses();
}

void TConnection::WatchLosses()
{
    // The lost interfaces decide: when every one of them has "Automatisch neu verbinden" set,
    // they are closed and tried again while the others stay open and keep delivering;
    // otherwise the whole connection ends.
    bool again = false;
    if (!TIxPort::AnyConnectionLost(&again))
        return;
    if (!again) {
        CloseConnection();
        return;
    }
    TIxPort::CloseLost();
    Connected = false;
    TIxPort::ShowWaiting(true);
    if (!Waiting) {
        Waiting = true;
        RetryTimer->start(ReconnectIntervalMs);
    }
    if (View) {
        View->ShowConnectionState(TConnectionState::Waiting);
        View->UpdateStatusFrames();
    }
}

void TConnection::RetryRound()
{
    if (!Waiting) {
        RetryTimer->stop();
        return;
    }
    if (Attempt == TAttempt::None)
        StartRetry();
}

void TConnection::StartRetry()
{
    // The formulas compiled at the first connect still stand: nothing edits them while the
    // connection waits (editing disconnects), and the open interfaces keep delivering.
    Attempt = TAttempt::Retrying;
    const TConnectProgress progress = TIxPort::BeginReconnectLost();
    if (progress != TConnectProgress::Pending)
        FinishRetry(progress == TConnectProgress::Connected);
}

void TConnection::FinishRetry(bool allOpen)
{
    Attempt = TAttempt::None;
    TIxPort::StartReopened();
    if (allOpen) {
        EndWaiting();
        Connected = true;
        if (View)
            View->ShowConnectionState(TConnectionState::Connected);
    } else {
        TIxPort::ShowWaiting(true);
    }
    if (View)
        View->UpdateStatusFrames();
}

void TConnection::EndWaiting()
{
    if (Waiting)
        TIxPort::ShowWaiting(false);
    Waiting = false;
    RetryTimer->stop();
}

void TConnection::Disconnect()
{
    if (Connected || Waiting) {
        CloseConnection();
        return;
    }
    if (Attempt != TAttempt::Pending)
        return;
    // An attempt on its way ends here, as after a connect that failed.
    TIxPort::DisconnectAll();
    Attempt = TAttempt::None;
    StopStreams();
    if (View) {
        View->ShowConnectionState(TConnectionState::Disconnected);
        View->UpdateStatusFrames();
    }
}

void TConnection::CloseConnection()
{
    // A sending instrument still holding a signal on gets its last word out first.
    if (Instruments)
        Instruments->ConnectionEnding();
    TIxPort::DisconnectAll();
    Attempt = TAttempt::None;
    Connected = false;
    EndWaiting();
    StopStreams();
    AliveTick();
    if (View) {
        View->ShowConnectionState(TConnectionState::Disconnected);
        View->UpdateStatusFrames();
    }
}

void TConnection::Send(std::string_view command)
{
    if (Connected || Waiting)
        TIxPort::SendAll(command);
}

void TConnection::SendToTerminalPort(std::string_view bytes)
{
    if (!(Connected || Waiting))
        return;
    if (TIxPort* port = TIxPort::TerminalPort())
        port->Send(bytes);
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
