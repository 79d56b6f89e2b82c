#pragma once
// The two UDP interfaces: TUDPRecv binds a socket to a local address and port and decodes at
// most one command from each datagram; TUDPSend sends every outgoing command as one datagram to
// a remote address and port. Each runs on its own interface thread, which also resolves a host
// name, so the window never waits for a name server.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "interfaces/uHostResolver.h"
#include "interfaces/uThreadedPort.h"
#include "interfaces/uUDPBlockSocket.h"
#include "protocol/uCutters.h"

class TFLSet;

class TUDPRecv : public TThreadedPort {
public:
    TUDPRecv();           // GUI thread
    ~TUDPRecv() override; // disconnects first, then frees the box

    std::string IP = "192.168.2.8";
    std::string UdpPort = "15005";

    // This interface only receives: sending is the inherited no-op of every interface.
    void Send(std::string_view /*command*/) override {}

    // The entries of its "IXUDPRECV" section of project files (once, at start-up, through the
    // interface kind list; uUDPPortFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    // Accessors of the settings (GUI thread).
    std::string GetIP() const { return IP; }
    void SetIP(const std::string& ip) { IP = ip; }
    std::string GetUdpPort() const { return UdpPort; }
    void SetUdpPort(const std::string& port) { UdpPort = port; }

    // The local port the socket is bound to while connected (the one the system chose for
    // "0"); 0 otherwise. GUI thread.
    int LocalPort() const;

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override;
    std::string LostText(int error) const override;

private:
    std::shared_ptr<THostLookup> Names = std::make_shared<THostLookup>();
};

class TUDPSend : public TThreadedPort {
public:
    TUDPSend();           // GUI thread
    ~TUDPSend() override; // disconnects first, then frees the box

    std::string IP = "192.168.2.7";
    std::string UdpPort = "15005";

    // There is nothing to receive, so the thread sends as soon as the connect has ended:
    // no Start is needed before the first command. GUI thread.
    bool ConnectPending() override;

    // The entries of its "IXUDPSEND" section of project files (once, at start-up, through the
    // interface kind list; uUDPPortFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    // Accessors of the settings (GUI thread).
    std::string GetIP() const { return IP; }
    void SetIP(const std::string& ip) { IP = ip; }
    std::string GetUdpPort() const { return UdpPort; }
    void SetUdpPort(const std::string& port) { UdpPort = port; }

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override;
    std::string LostText(int error) const override;

private:
    std::shared_ptr<THostLookup> Names = std::make_shared<THostLookup>();
};

// The transport of a UDP receive interface: the bound socket. Each step takes the datagrams
// queued at the socket, at most Batch at a time, and decodes at most one command from each.
class TUdpRecvLink : public TTransport {
public:
    // GUI thread: the settings are copied; owner is read for ShowInTerminal.
    TUdpRecvLink(const TUDPRecv& owner, std::shared_ptr<THostLookup> names);

    // The interface thread.
    std::string Open(TInterfaceThread& thread) override;
    void Close() override;
    int WaitHandle() const override { return Socket.Handle(); }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;

    static constexpr int Batch = 64; // datagrams taken from the socket in one call at most

    // The socket; the interface thread's, apart from LocalPort.
    TUDPBlockSocket Socket;
    std::atomic<int> BoundPort{0}; // the local port once bound; any thread

private:
    void Take(int count);

    const TUDPRecv& Owner;
    const std::shared_ptr<THostLookup> Names;
    const std::string IP;
    const std::string UdpPort;
    const int NameWaitMs;
    static constexpr size_t Slot = TDatagramCutter::Capacity; // the rest of a longer datagram is dropped unseen
    std::array<char, Batch * Slot> Slots;
    std::array<int, Batch> Lengths;
    std::array<TDatagramCutter, Batch> Cutters;
    std::array<bool, Batch> Found;
};

// The transport of a UDP send interface: a socket aimed at the remote address, with nothing to
// wait on. Each step sends every queued command as one datagram.
class TUdpSendLink : public TTransport {
public:
    // GUI thread: the settings are copied.
    TUdpSendLink(const TUDPSend& owner, std::shared_ptr<THostLookup> names);

    // The interface thread.
    std::string Open(TInterfaceThread& thread) override;
    void Close() override;
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;
    void Drain(TInterfaceThread& thread) override;

    TUDPBlockSocket Socket; // the interface thread's

private:
    void SendQueued(TInterfaceThread& thread);

    const std::shared_ptr<THostLookup> Names;
    const std::string IP;
    const std::string UdpPort;
    const int NameWaitMs;
    TSendQueue::TBatch Commands;
};
