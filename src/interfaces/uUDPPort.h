#pragma once
// The two UDP interfaces: TUDPRecv binds a socket to a local address and port and decodes at
// most one command from each datagram on its reader thread; TUDPSend sends every outgoing
// command as one datagram to a remote address and port.
#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "interfaces/uPorts.h"

class TFLSet;
class TUDPBlockSocket;
class TUDPRecvThread;

class TUDPRecv : public TIxPort {
public:
    TUDPRecv();           // GUI thread
    ~TUDPRecv() override; // disconnects first, then frees the box

    TUDPRecvThread* Thread = nullptr; // owned while connected or being connected
    std::string IP = "192.168.2.8";
    std::string UdpPort = "15005";

    // GUI thread. Send is the inherited no-op: this interface only receives.
    void Connect() override;
    void Start() override;
    void Disconnect() override;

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
};

// The reader thread of one UDP receive interface. Created suspended by Connect, runs from
// Start, notices a stop request within one receive wait and is joined when deleted.
class TUDPRecvThread {
public:
    explicit TUDPRecvThread(TUDPRecv* owner); // GUI thread
    ~TUDPRecvThread();                        // GUI thread: Terminate, then wait for Execute
    TUDPRecvThread(const TUDPRecvThread&) = delete;
    TUDPRecvThread& operator=(const TUDPRecvThread&) = delete;

    TUDPRecv* Owner;                   // not owned
    TUDPBlockSocket* Socket = nullptr; // owned by the interface, freed by its Disconnect

    // GUI thread.
    void Start();
    void Terminate() { StopRequested = true; }
    // Any thread.
    bool Terminated() const { return StopRequested.load(); }

    // Reader thread: the datagrams queued at the socket, at most one command from each.
    void Execute();

    static constexpr int ReceiveWaitMs = 100;
    static constexpr int Batch = 64; // datagrams taken from the socket in one call at most

private:
    std::atomic<bool> StopRequested{false};
    std::thread Worker;
};

class TUDPSend : public TIxPort {
public:
    TUDPSend();           // GUI thread
    ~TUDPSend() override; // disconnects first, then frees the box

    std::string IP = "192.168.2.7";
    std::string UdpPort = "15005";
    TUDPBlockSocket* Socket = nullptr; // owned while connected

    // GUI thread.
    void Connect() override;
    void Disconnect() override;
    void Send(std::string_view command) override;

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
};
