#include "interfaces/uThreadedPort.h"

void TThreadedPort::Connect()
{
    if (Connected || Pending)
        return;
    // A failed Connect keeps its thread until Disconnect; a second try starts afresh.
    Disconnect();
    ResetDropped();
    Thread = std::make_unique<TInterfaceThread>(ThreadName(), MakeTransport(), &TIxPort::AnnounceStateChange);
    Pending = true;
}

bool TThreadedPort::ConnectPending()
{
    if (!Pending)
        return false;
    const TInterfaceThread::TPhase phase = Thread->Phase();
    if (phase == TInterfaceThread::TPhase::Opening)
        return true;
    Pending = false;
    ConnectDone(phase == TInterfaceThread::TPhase::Open ? std::string() : Thread->OpenFailure());
    return false;
}

void TThreadedPort::Start()
{
    if (Thread && Connected)
        Thread->Start();
}

void TThreadedPort::Disconnect()
{
    if (!Thread)
        return;
    // Deleting the thread stops it, an open still running included, and waits for it.
    Thread.reset();
    Connected = false;
    Pending = false;
}

bool TThreadedPort::ConnectionLost()
{
    return Connected && Thread && Thread->Lost();
}

std::string TThreadedPort::LossReason() const
{
    if (!Thread || !Thread->Lost())
        return TIxPort::LossReason();
    return LostText(Thread->LostError());
}

void TThreadedPort::Send(std::string_view command)
{
    if (Connected && Thread && !Thread->Queue(command))
        CountDropped();
}
