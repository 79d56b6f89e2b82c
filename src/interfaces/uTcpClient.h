#pragma once
// The TCP client interface: connects to a server (a Wi-Fi board, a test rig, a serial bridge),
// cuts the received byte stream into commands exactly as the serial reader does and decodes
// them, and sends every outgoing command over the same connection. All network work runs on
// the interface's own thread: the connect, bounded by ConnectTimeoutMs, and afterwards the
// receiving and the writing of a bounded queue of outgoing commands, so the window never waits
// for the network.
#include <memory>
#include <string>

#include "interfaces/uHostResolver.h"
#include "interfaces/uTcpBlockSocket.h"
#include "interfaces/uThreadedPort.h"
#include "protocol/uCutters.h"

class TFLSet;

class TTcpClient : public TThreadedPort {
public:
    TTcpClient();           // GUI thread
    ~TTcpClient() override; // disconnects first, then frees the box

    std::string IP = "127.0.0.1";
    std::string TcpPort = "15005";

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

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override;
    // The other side closed or reset the connection, or keep-alive found it gone.
    std::string LostText(int error) const override;

private:
    std::shared_ptr<THostLookup> Names = std::make_shared<THostLookup>();
};

// The transport of a TCP client interface: the connection. Each step reads the block the socket
// holds, cuts it into commands and decodes them, and writes what the send queue holds.
class TTcpLink : public TTransport {
public:
    // GUI thread: the settings are copied; owner is read for ShowInTerminal.
    TTcpLink(const TTcpClient& owner, std::shared_ptr<THostLookup> names);

    // The interface thread.
    std::string Open(TInterfaceThread& thread) override;
    void Close() override {}
    int WaitHandle() const override { return Socket.Handle(); }
    bool WantsWrite() const override { return Writer.Pending(); }
    bool CanHoldBack() const override { return true; }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;
    void Drain(TInterfaceThread& thread) override;

    TTcpBlockSocket Socket; // the interface thread's

private:
    void Take(const char* bytes, int count);
    long Write(const char* data, size_t size, int& error);

    const TTcpClient& Owner;
    const std::shared_ptr<THostLookup> Names;
    const std::string IP;
    const std::string TcpPort;
    const int NameWaitMs;
    // A command still being collected when the connection ends goes with the cutter: the part
    // that came is no value.
    TStreamCutter Cutter;
    TStreamWriter Writer;
};
