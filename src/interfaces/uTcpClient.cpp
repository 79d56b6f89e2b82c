#include "interfaces/uTcpClient.h"

#include <optional>

#include "interfaces/uHostResolver.h"
#include "interfaces/uTcpBlockSocket.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

namespace {
// How long the thread waits at most before it looks at its stop flag again, should the wake
// signal be unavailable (no descriptor left for it).
constexpr int WaitSliceMs = 100;
constexpr int ReceiveBlock = 65536; // a burst is taken in few reads
} // namespace

// ---------------------------------------------------------------------------------------------
// TTcpClient

TTcpClient::TTcpClient()
{
    FileSet = ClassFileSet;
    MakeBox();
}

TTcpClient::~TTcpClient()
{
    Disconnect();
    DeleteBox();
}

std::string TTcpClient::Where() const
{
    return "TCP-Client " + IP + " Port " + TcpPort + ": ";
}

void TTcpClient::Connect()
{
    if (Connected || Pending)
        return;
    // A failed Connect keeps its thread until Disconnect; a second try starts afresh.
    Disconnect();
    if (PortNumber(TcpPort) < 1) {
        ConnectDone(Where() + PortRangeError);
        return;
    }
    Thread = new TTcpThread(this, IP, TcpPort);
    Pending = true;
}

bool TTcpClient::ConnectPending()
{
    if (!Pending)
        return false;
    const TTcpThread::TPhase phase = Thread->Phase();
    if (phase == TTcpThread::TPhase::Connecting)
        return true;
    Pending = false;
    ConnectDone(phase == TTcpThread::TPhase::Connected ? "" : Where() + Thread->Socket->LastErrorDesc());
    return false;
}

void TTcpClient::Start()
{
    if (Thread && Connected)
        Thread->Start();
}

void TTcpClient::Disconnect()
{
    if (!Thread)
        return;
    // Deleting the thread stops it, a connect still running included, and waits for it.
    delete Thread;
    Thread = nullptr;
    Connected = false;
    Pending = false;
}

bool TTcpClient::ConnectionLost()
{
    return Connected && Thread && Thread->Lost();
}

std::string TTcpClient::LossReason() const
{
    if (!Thread || !Thread->Lost())
        return {};
    return Where() + TTcpBlockSocket::ErrorText(Thread->LostError);
}

void TTcpClient::Send(std::string_view command)
{
    if (Connected && Thread)
        Thread->Queue(command);
}

// ---------------------------------------------------------------------------------------------
// TTcpThread

TTcpThread::TTcpThread(TTcpClient* owner, const std::string& host, const std::string& port)
    : Socket(new TTcpBlockSocket())
    , Owner(owner)
{
    Worker = std::thread([this, host, port] { Execute(host, port); });
}

TTcpThread::~TTcpThread()
{
    Terminate();
    if (Worker.joinable())
        Worker.join();
    delete Socket;
}

void TTcpThread::Start()
{
    Started = true;
    Socket->Wake();
}

void TTcpThread::Terminate()
{
    Socket->Stop();
}

bool TTcpThread::Queue(std::string_view command)
{
    {
        std::lock_guard lock(QueueMutex);
        if (Queued.size() + command.size() > TTcpClient::MaxQueuedBytes)
            return false;
        Queued.append(command);
    }
    Socket->Wake();
    return true;
}

void TTcpThread::Execute(std::string host, std::string port)
{
    Socket->Connect(host, port, TTcpClient::ConnectTimeoutMs);
    const bool connected = Socket->LastError == 0;
    ConnectPhase = connected ? TPhase::Connected : TPhase::Failed;
    if (!connected)
        return;
    // Received bytes wait in the socket until Start: the recorder opens its file first.
    while (!Started && !Socket->Stopped())
        Socket->WaitForWake(WaitSliceMs);
    if (!Socket->Stopped())
        Run();
}

void TTcpThread::Run()
{
    TStreamCutter cutter;
    char block[ReceiveBlock];
    while (!Socket->Stopped()) {
        bool wantWrite = WrittenPart < Writing.size();
        if (!wantWrite) {
            std::lock_guard lock(QueueMutex);
            wantWrite = !Queued.empty();
        }
        const TTcpBlockSocket::TReady ready = Socket->Wait(wantWrite, WaitSliceMs);
        if (ready.Readable) {
            const int count = Socket->Recv(block, sizeof block);
            if (count > 0) {
                Take(block, count, cutter);
            } else if (Socket->LastError != TTcpBlockSocket::ErrWouldBlock) {
                Lose(Socket->LastError);
                return;
            }
        }
        if (ready.Writable && !WriteSome()) {
            Lose(Socket->LastError);
            return;
        }
    }
    // A command still being collected when the connection ends is dropped with the cutter:
    // the part that came is no value.
}

void TTcpThread::Take(const char* bytes, int count, TStreamCutter& cutter)
{
    const bool show = Owner->ShowInTerminal && TIxPort::TerminalAddChar;
    // Taken at the block's first whole command and held for the rest of it: a burst of
    // values costs one lock, not one per command.
    std::optional<TDecoderLock> decoding;
    for (int i = 0; i < count; ++i) {
        const char c = BlankControl(bytes[i]);
        if (show)
            TIxPort::TerminalAddChar(c);
        if (!cutter.Feed(c))
            continue;
        if (!decoding)
            decoding.emplace(*Terminal, this);
        Terminal->Decode(cutter.Command());
    }
}

bool TTcpThread::WriteSome()
{
    if (WrittenPart == Writing.size()) {
        Writing.clear();
        WrittenPart = 0;
        std::lock_guard lock(QueueMutex);
        std::swap(Writing, Queued);
    }
    if (Writing.empty())
        return true;
    // What the socket does not take now stays for the next round, in order: a command may be
    // written in pieces but always whole and never mixed with another.
    const int taken = Socket->Send(Writing.data() + WrittenPart, static_cast<int>(Writing.size() - WrittenPart));
    if (taken == 0 && Socket->LastError != TTcpBlockSocket::ErrWouldBlock)
        return false;
    WrittenPart += static_cast<size_t>(taken);
    return true;
}

void TTcpThread::Lose(int error)
{
    LostError = error;
    LostFlag = true;
}
