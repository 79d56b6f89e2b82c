#include "interfaces/uUDPPort.h"

#include <array>

#include "common/uThreadName.h"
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
        Worker = std::thread([this] {
            NameThisThread("udp reader");
            Execute();
        });
}

void TUDPRecvThread::Execute()
{
    // Datagrams come in batches of what is queued, and the decoder is taken once per batch:
    // at high rates that halves the reader's cost per datagram. Each datagram is still cut on
    // its own and decoded in the order of arrival.
    constexpr size_t Slot = TDatagramCutter::Capacity; // the rest of a longer datagram is dropped unseen
    std::array<char, Batch * Slot> slots;
    std::array<int, Batch> lengths;
    std::array<TDatagramCutter, Batch> cutters;
    std::array<bool, Batch> found;
    while (!Terminated()) {
        const int count = Socket->RecvPackets(slots.data(), static_cast<int>(Slot), Batch,
                                              lengths.data(), ReceiveWaitMs);
        if (count == 0)
            continue; // time-outs and receive errors are retried silently
        bool any = false;
        for (int i = 0; i < count; ++i) {
            const std::string_view datagram(slots.data() + static_cast<size_t>(i) * Slot,
                                            static_cast<size_t>(lengths[static_cast<size_t>(i)]));
            TDatagramCutter& cutter = cutters[static_cast<size_t>(i)];
            found[static_cast<size_t>(i)] = cutter.Cut(datagram);
            any = any || found[static_cast<size_t>(i)];
            if (Owner->ShowInTerminal && TIxPort::TerminalAddChar) {
                for (char c : cutter.Kept())
                    TIxPort::TerminalAddChar(c);
            }
        }
        if (!any)
            continue;
        Terminal->LockDecoder(this);
        for (int i = 0; i < count; ++i)
            if (found[static_cast<size_t>(i)])
                Terminal->Decode(cutters[static_cast<size_t>(i)].Command());
        Terminal->UnlockDecoder();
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
