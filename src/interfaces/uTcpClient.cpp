/*
 * Runs a TCP client connection on an interface thread. TTcpClient holds the settings and makes a
 * TTcpLink, which copies address and port, so later edits do not touch a link that already exists.
 * Open resolves the name and connects within one time limit; Step then receives, cuts and decodes,
 * and writes queued commands over the same socket. A failure in either direction leaves Step as
 * Lost with an error code, the kind of code LostText puts into words.
 */
#include "interfaces/uTcpClient.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "protocol/uTerminal.h"

namespace {
constexpr int ReceiveBlock = 65536; // a burst is taken in few reads

// The beginning of the interface's reasons: "TCP-Client 127.0.0.1 Port 15005: ".
std::string Where(const std::string& ip, const std::string& port)
{
    return "TCP-Client " + ip + " Port " + port + ": ";
}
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
    // This has to happen here and not in a base destructor: the link refers to this object, and
    // the overrides of ThreadName and LostText are gone once this destructor has ended.
    Disconnect();
    DeleteBox();
}

std::unique_ptr<TTransport> TTcpClient::MakeTransport()
{
    return std::make_unique<TTcpLink>(*this, Names);
}

std::string TTcpClient::ThreadName() const
{
    return "tcp " + TcpPort;
}

std::string TTcpClient::LostText(int error) const
{
    return Where(IP, TcpPort) + TTcpBlockSocket::ErrorText(error);
}

// ---------------------------------------------------------------------------------------------
// TTcpLink

TTcpLink::TTcpLink(const TTcpClient& owner, std::shared_ptr<THostLookup> names)
    : Owner(owner)
    , Names(std::move(names))
    , IP(owner.IP)
    , TcpPort(owner.TcpPort)
    , NameWaitMs(std::min(THostResolver::WaitMs, TTcpClient::ConnectTimeoutMs))
{
}

std::string TTcpLink::Open(TInterfaceThread& thread)
{
    const int port = PortNumber(TcpPort);
    if (port < 1)
        return Where(IP, TcpPort) + PortRangeError;
    const auto start = std::chrono::steady_clock::now();
    TResolved found = Names->Resolve(IP, port, SOCK_STREAM, false, NameWaitMs, thread.StopRequest());
    // Tested before found.Error, so that a stop during the lookup is reported as a disconnect and
    // not as a failed name.
    if (thread.Stopping())
        return Where(IP, TcpPort) + TTcpBlockSocket::ErrorText(TTcpBlockSocket::ErrStopped);
    if (!found.Error.empty())
        return Where(IP, TcpPort) + found.Error;
    // The name's time counts towards the connect's.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A lookup of 1200 ms leaves 3000 - 1200 = 1800 ms for the connect. The lower bound of 0 keeps
    // an overrun from giving a negative time-out.
    Socket.Connect(found.Addresses, std::max<int>(0, TTcpClient::ConnectTimeoutMs - static_cast<int>(spent.count())),
                   thread.StopRequest());
    return Socket.LastError == 0 ? std::string() : Where(IP, TcpPort) + Socket.LastErrorDesc();
}

TTransport::TStepResult TTcpLink::Step(const TReady& ready, TInterfaceThread& thread)
{
    // One block at most per step, so a steady stream of input cannot keep outgoing commands
    // waiting. ErrWouldBlock only means that there was nothing to read after all, and the step
    // goes on.
    if (ready.Readable) {
        char block[ReceiveBlock];
        const int count = Socket.Recv(block, sizeof block);
        if (count > 0)
            Take(block, count);
        else if (Socket.LastError != TTcpBlockSocket::ErrWouldBlock)
            return {TOutcome::Lost, Socket.LastError.load()};
    }
    // A loss found while receiving has already returned, so nothing is written to a connection
    // known to be gone.
    if (ready.Writable) {
        const int error = Writer.WriteSome(thread.Outgoing(), [this](const char* data, size_t size, int& failure) {
            return Write(data, size, failure);
        });
        if (error != 0)
            return {TOutcome::Lost, error};
    }
    return {};
}

void TTcpLink::Drain(TInterfaceThread& thread)
{
    Writer.Flush(thread.Outgoing(), [this](const char* data, size_t size, int& failure) {
        return Write(data, size, failure);
    });
}

long TTcpLink::Write(const char* data, size_t size, int& error)
{
    // Send takes an int, so a larger size is cut to 1073741824 bytes; the return value tells how
    // many were taken.
    const int taken = Socket.Send(data, static_cast<int>(std::min<size_t>(size, 1 << 30)));
    // A full socket is no failure: it returns 0 and leaves error alone, while -1 reports a broken
    // connection.
    if (taken == 0 && Socket.LastError != TTcpBlockSocket::ErrWouldBlock) {
        error = Socket.LastError;
        return -1;
    }
    return taken;
}

void TTcpLink::Take(const char* bytes, int count)
{
    Owner.ToTerminal({bytes, static_cast<size_t>(count)});
    // Taken at the block's first whole command and held for the rest of it: a burst of
    // values costs one lock, not one per command.
    std::optional<TDecoderLock> decoding;
    // The cutter keeps its state between blocks: a command whose first half ends one block is
    // completed and decoded with the next. A block that completes no command never takes the lock.
    for (int i = 0; i < count; ++i) {
        if (!Cutter.Feed(BlankControl(bytes[i])))
            continue;
        if (!decoding)
            decoding.emplace(*Terminal, this);
        Terminal->Decode(Cutter.Command());
    }
}
