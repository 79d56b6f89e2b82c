#pragma once
// The interface kinds that run on a thread of their own (serial, UDP receive, UDP send, TCP
// client): their connect, receiving, sending and stop go through one TInterfaceThread, which
// owns the kind's transport. Connect returns at once; ConnectPending tells when the thread has
// opened the transport or failed to.
#include <memory>
#include <string>
#include <string_view>

#include "interfaces/uInterfaceThread.h"
#include "interfaces/uPorts.h"

class TThreadedPort : public TIxPort {
public:
    // The interface's thread from Connect until Disconnect, also after a failed connect.
    std::unique_ptr<TInterfaceThread> Thread;

    // GUI thread. Connect starts the thread, which opens the transport; it returns at once.
    void Connect() override;
    bool ConnectPending() override;
    void Start() override;
    // Stops the thread (every wait of it ends at once) and waits until it has ended.
    void Disconnect() override;
    // The transport failed for good: a device unplugged, a connection ended, or receiving
    // failed for TInterfaceThread::ErrorPersistMs.
    bool ConnectionLost() override;
    std::string LossReason() const override;
    // Queues the command for the interface's thread; never waits. A command that does not fit
    // into the send queue whole is dropped whole and counted.
    void Send(std::string_view command) override;

protected:
    // The kind's transport for the current settings. GUI thread.
    virtual std::unique_ptr<TTransport> MakeTransport() = 0;
    // The thread's name as tools show it (at most 15 characters).
    virtual std::string ThreadName() const = 0;
    // What the user reads when the transport was lost with this error. GUI thread.
    virtual std::string LostText(int error) const = 0;

private:
    bool Pending = false; // a Connect whose outcome ConnectPending has not yet taken
};
