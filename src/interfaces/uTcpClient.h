#pragma once
// The TCP client interface: connects to a server (a Wi-Fi board, a test rig, a serial bridge),
// cuts the received byte stream into commands exactly as the serial reader does and decodes
// them, and sends every outgoing command over the same connection. All network work runs on
// the interface's own thread: the connect, bounded by ConnectTimeoutMs, and afterwards the
// receiving and the writing of a bounded queue of outgoing commands, so the window never waits
// for the network.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "interfaces/uPorts.h"

class TFLSet;
class TStreamCutter;
class TTcpBlockSocket;
class TTcpThread;

class TTcpClient : public TIxPort {
public:
    TTcpClient();           // GUI thread
    ~TTcpClient() override; // disconnects first, then frees the box

    TTcpThread* Thread = nullptr; // owned from Connect until Disconnect
    std::string IP = "127.0.0.1";
    std::string TcpPort = "15005";

    // GUI thread. Connect starts the connect on the interface's thread and returns at once;
    // ConnectPending tells when it has ended. Start lets the thread receive.
    void Connect() override;
    bool ConnectPending() override;
    void Start() override;
    void Disconnect() override;
    // The other side closed or reset the connection, or keep-alive found it gone.
    bool ConnectionLost() override;
    std::string LossReason() const override;
    // Queues the command for the interface's thread; never waits. A command that does not fit
    // into the queue whole is dropped whole.
    void Send(std::string_view command) override;

    // Accessors of the settings (GUI thread).
    std::string GetIP() const { return IP; }
    void SetIP(const std::string& ip) { IP = ip; }
    std::string GetTcpPort() const { return TcpPort; }
    void SetTcpPort(const std::string& port) { TcpPort = port; }

    // The entries of its "IXTCPCLIENT" section of project files (once, at start-up, through the
    // interface kind list; uTcpClientFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    // The longest a connect takes, name resolution included, before it fails.
    static constexpr int ConnectTimeoutMs = 3000;
    // Outgoing commands waiting for the device to take them, at most (a device that stops
    // reading loses the commands after that, never a part of one).
    static constexpr size_t MaxQueuedBytes = 64 * 1024;

private:
    // The reason's beginning: "TCP-Client 127.0.0.1 Port 15005: ".
    std::string Where() const;
    bool Pending = false; // a Connect whose outcome ConnectPending has not yet taken
};

// The thread of one TCP client interface: connects as soon as it is created, then waits for
// Start, then receives and writes the send queue until it is stopped or the connection is lost.
// Joined when deleted.
class TTcpThread {
public:
    // GUI thread: starts the thread, which connects to host and port at once.
    TTcpThread(TTcpClient* owner, const std::string& host, const std::string& port);
    ~TTcpThread(); // GUI thread: Terminate, then wait until the thread has ended
    TTcpThread(const TTcpThread&) = delete;
    TTcpThread& operator=(const TTcpThread&) = delete;

    enum class TPhase { Connecting, Connected, Failed };
    // Any thread. Once Connected or Failed, Socket's LastError tells why it failed.
    TPhase Phase() const { return ConnectPhase.load(); }
    // GUI thread.
    void Start();
    void Terminate();
    // GUI thread: appends the command to the send queue if it fits whole; false when dropped.
    bool Queue(std::string_view command);
    // Any thread: the connection ended by itself; LostError tells why.
    bool Lost() const { return LostFlag.load(); }
    std::atomic<int> LostError{0};

    TTcpBlockSocket* const Socket; // owned; freed when the thread is deleted

private:
    // The interface's thread.
    void Execute(std::string host, std::string port);
    void Run();
    void Take(const char* bytes, int count, TStreamCutter& cutter);
    bool WriteSome();
    void Lose(int error);

    TTcpClient* Owner; // not owned
    std::atomic<TPhase> ConnectPhase{TPhase::Connecting};
    std::atomic<bool> Started{false};
    std::atomic<bool> LostFlag{false};

    std::mutex QueueMutex;
    std::string Queued;   // under QueueMutex: commands waiting to be written
    std::string Writing;  // the thread's: the block being written
    size_t WrittenPart = 0; // how much of Writing the socket took
    std::thread Worker;
};
