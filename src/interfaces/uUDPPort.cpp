#include "interfaces/uUDPPort.h"

#include "common/uErrorText.h"
#include "protocol/uTerminal.h"

namespace {

// The beginning of a UDP interface's reasons: "UDP-Empfang 192.168.2.8 Port 15005: ".
std::string Where(const char* kind, const std::string& ip, const std::string& port)
{
    return std::string(kind) + " " + ip + " Port " + port + ": ";
}

// The address of ip and port for the interface's socket, resolved on the interface's thread;
// false with the reason when there is none. A port outside 1 to 65535 is refused before any
// look-up ("0" would bind any port).
bool Locate(THostLookup& names, const std::string& ip, const std::string& portText, bool passive, int waitMs,
            TInterfaceThread& thread, TSocketAddress& address, std::string& reason)
{
    const int port = PortNumber(portText);
    if (port < 1) {
        reason = PortRangeError;
        return false;
    }
    const TResolved found = names.Resolve(ip, port, SOCK_DGRAM, passive, waitMs, thread.StopRequest());
    if (!found.Error.empty()) {
        reason = found.Error;
        return false;
    }
    address = found.Addresses.front();
    return true;
}

constexpr const char* RecvKind = "UDP-Empfang";
constexpr const char* SendKind = "UDP-Senden";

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

int TUDPRecv::LocalPort() const
{
    if (!Connected || !Thread)
        return 0;
    return static_cast<const TUdpRecvLink&>(Thread->Transport()).BoundPort.load();
}

std::unique_ptr<TTransport> TUDPRecv::MakeTransport()
{
    return std::make_unique<TUdpRecvLink>(*this, Names);
}

std::string TUDPRecv::ThreadName() const
{
    return "udp recv " + UdpPort;
}

std::string TUDPRecv::LostText(int error) const
{
    return Where(RecvKind, IP, UdpPort) + TUDPBlockSocket::ErrorText(error);
}

// ---------------------------------------------------------------------------------------------
// TUdpRecvLink

TUdpRecvLink::TUdpRecvLink(const TUDPRecv& owner, std::shared_ptr<THostLookup> names)
    : Owner(owner)
    , Names(std::move(names))
    , IP(owner.IP)
    , UdpPort(owner.UdpPort)
    , NameWaitMs(THostResolver::WaitMs)
{
}

std::string TUdpRecvLink::Open(TInterfaceThread& thread)
{
    TSocketAddress local;
    std::string reason;
    if (!Locate(*Names, IP, UdpPort, true, NameWaitMs, thread, local, reason))
        return Where(RecvKind, IP, UdpPort) + reason;
    Socket.BindAddress(local);
    if (Socket.LastError != 0)
        return Where(RecvKind, IP, UdpPort) + Socket.LastErrorDesc();
    BoundPort = Socket.LocalPort();
    return {};
}

void TUdpRecvLink::Close()
{
    Socket.CloseSocket();
}

TTransport::TStepResult TUdpRecvLink::Step(const TReady& ready, TInterfaceThread& /*thread*/)
{
    if (!ready.Readable)
        return {};
    // Datagrams come in batches of what is queued, and the decoder is taken once per batch:
    // at high rates that halves the reader's cost per datagram.
    const int count = Socket.RecvPackets(Slots.data(), static_cast<int>(Slot), Batch, Lengths.data(), 0);
    if (count > 0) {
        Take(count);
        return {};
    }
    if (Socket.LastError == TUDPBlockSocket::ErrTimeout)
        return {}; // nothing was queued after all
    return {TOutcome::Failed, Socket.LastError.load()};
}

void TUdpRecvLink::Take(int count)
{
    // Each datagram is cut on its own and decoded in the order of arrival.
    bool any = false;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const std::string_view datagram(Slots.data() + i * Slot, static_cast<size_t>(Lengths[i]));
        Found[i] = Cutters[i].Cut(datagram, [this](std::string_view kept) { Owner.ToTerminal(kept); });
        any = any || Found[i];
    }
    if (!any)
        return;
    TDecoderLock decoding(*Terminal, this);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        if (Found[i])
            Terminal->Decode(Cutters[i].Command());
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

bool TUDPSend::ConnectPending()
{
    if (TThreadedPort::ConnectPending())
        return true;
    if (Connected && Thread)
        Thread->Start();
    return false;
}

std::unique_ptr<TTransport> TUDPSend::MakeTransport()
{
    return std::make_unique<TUdpSendLink>(*this, Names);
}

std::string TUDPSend::ThreadName() const
{
    return "udp send " + UdpPort;
}

std::string TUDPSend::LostText(int error) const
{
    return Where(SendKind, IP, UdpPort) + TUDPBlockSocket::ErrorText(error);
}

// ---------------------------------------------------------------------------------------------
// TUdpSendLink

TUdpSendLink::TUdpSendLink(const TUDPSend& owner, std::shared_ptr<THostLookup> names)
    : Names(std::move(names))
    , IP(owner.IP)
    , UdpPort(owner.UdpPort)
    , NameWaitMs(THostResolver::WaitMs)
{
}

std::string TUdpSendLink::Open(TInterfaceThread& thread)
{
    TSocketAddress remote;
    std::string reason;
    if (!Locate(*Names, IP, UdpPort, false, NameWaitMs, thread, remote, reason))
        return Where(SendKind, IP, UdpPort) + reason;
    Socket.SetRemoteAddress(remote);
    if (Socket.LastError != 0)
        return Where(SendKind, IP, UdpPort) + Socket.LastErrorDesc();
    return {};
}

void TUdpSendLink::Close()
{
    Socket.CloseSocket();
}

TTransport::TStepResult TUdpSendLink::Step(const TReady& /*ready*/, TInterfaceThread& thread)
{
    SendQueued(thread);
    return {};
}

void TUdpSendLink::Drain(TInterfaceThread& thread)
{
    SendQueued(thread);
}

void TUdpSendLink::SendQueued(TInterfaceThread& thread)
{
    thread.Outgoing().TakeAll(Commands);
    size_t start = 0;
    // A datagram the network refuses is lost like one lost on the way: UDP promises nothing.
    for (size_t end : Commands.Ends) {
        Socket.SendString(std::string_view(Commands.Bytes).substr(start, end - start));
        start = end;
    }
}
