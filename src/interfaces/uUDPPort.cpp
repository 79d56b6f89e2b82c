#include "interfaces/uUDPPort.h"

#include "interfaces/uHostResolver.h"
#include "interfaces/uUDPBlockSocket.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

namespace {

// Why the socket of a UDP interface could not be opened, for the user: empty when it opened.
// A port outside 1 to 65535 is refused before the socket sees it ("0" would bind any port).
std::string OpenFailure(const char* kind, const std::string& ip, const std::string& port,
                        const TUDPBlockSocket& socket)
{
    const std::string where = std::string(kind) + " " + ip + " Port " + port + ": ";
    if (PortNumber(port) < 1)
        return where + PortRangeError;
    return socket.LastError == 0 ? "" : where + socket.LastErrorDesc();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TUDPRecv

TUDPRecv::TUDPRecv()
{
    FileSet = ClassFileSet;
    MakeBox();
}

TUDPRecv::~TUDPRecv()
{
    Disconnect();
    DeleteBox();
}

void TUDPRecv::Connect()
{
    if (Connected)
        return;
    // A failed Connect keeps thread and socket until Disconnect; a second try starts afresh.
    Disconnect();
    Thread = new TUDPRecvThread(this);
    Thread->Socket = new TUDPBlockSocket();
    if (PortNumber(UdpPort) >= 1)
        Thread->Socket->Bind(IP, UdpPort);
    ConnectDone(OpenFailure("UDP-Empfang", IP, UdpPort, *Thread->Socket));
}

void TUDPRecv::Start()
{
    if (Thread && Connected)
        Thread->Start();
}

void TUDPRecv::Disconnect()
{
    if (!Thread)
        return;
    TUDPBlockSocket* socket = Thread->Socket;
    if (socket) {
        // Stop first, so the receive that the close ends is the reader's last.
        Thread->Terminate();
        if (Connected)
            socket->CloseSocket();
        Connected = false;
    }
    // Deleting the thread waits until its Execute has returned; no fixed pause is needed.
    delete Thread;
    Thread = nullptr;
    delete socket;
}

// ---------------------------------------------------------------------------------------------
// TUDPRecvThread

TUDPRecvThread::TUDPRecvThread(TUDPRecv* owner) : Owner(owner) {}

TUDPRecvThread::~TUDPRecvThread()
{
    Terminate();
    if (Worker.joinable())
        Worker.join();
}

void TUDPRecvThread::Start()
{
    if (!Worker.joinable() && !Terminated())
        Worker = std::thread([this] { Execute(); });
}

void TUDPRecvThread::Execute()
{
    TDatagramCutter cutter;
    char datagram[TDatagramCutter::Capacity]; // the rest of a longer datagram is dropped unseen
    while (!Terminated()) {
        const int length = Socket->RecvPacket(datagram, sizeof datagram, ReceiveWaitMs);
        if (Socket->LastError != 0)
            continue; // time-outs and receive errors are retried silently
        const bool found = cutter.Cut(std::string_view(datagram, static_cast<size_t>(length)));
        if (Owner->ShowInTerminal && TIxPort::TerminalAddChar) {
            for (char c : cutter.Kept())
                TIxPort::TerminalAddChar(c);
        }
        if (found) {
            Terminal->LockDecoder(this);
            Terminal->Decode(cutter.Command());
            Terminal->UnlockDecoder();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TUDPSend

TUDPSend::TUDPSend()
{
    FileSet = ClassFileSet;
    MakeBox();
}

TUDPSend::~TUDPSend()
{
    Disconnect();
    DeleteBox();
}

void TUDPSend::Connect()
{
    if (Connected)
        return;
    Socket = new TUDPBlockSocket();
    Socket->SetRemote(IP, UdpPort);
    ConnectDone(OpenFailure("UDP-Senden", IP, UdpPort, *Socket));
    if (!Connected) {
        delete Socket;
        Socket = nullptr;
    }
}

void TUDPSend::Disconnect()
{
    if (!Socket)
        return;
    if (Connected)
        Socket->CloseSocket();
    Connected = false;
    delete Socket;
    Socket = nullptr;
}

void TUDPSend::Send(std::string_view command)
{
    if (Connected && Socket)
        Socket->SendString(command);
}
