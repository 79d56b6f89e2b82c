#pragma once
// UDP: every command is one datagram to the target address (Orvento's UDP receive interface);
// Orvento's commands arrive on a socket of the simulator's own (where a UDP send interface
// points). A flood's batch goes out in one sendmmsg call.
#include <netinet/in.h>
#include <sys/socket.h>

#include "protocol/uCutters.h"
#include "sim/uSimEndpoint.h"
#include "sim/uSimTransport.h"

class TUdpTransport : public TSimTransport {
public:
    TUdpTransport() = default;
    ~TUdpTransport() override;
    TUdpTransport(const TUdpTransport&) = delete;
    TUdpTransport& operator=(const TUdpTransport&) = delete;

    // The sending socket aimed at sendTo and, with listenOn, the socket bound there for
    // Orvento's commands. False with a one-line error (a port in use, an address this computer
    // does not have).
    bool Open(const TEndpoint& sendTo, const TEndpoint* listenOn, std::string& error);

    bool Listening() override { return true; }
    void Send(std::string_view command) override;
    size_t SendBatch(const TCommandBatch& batch, size_t first) override;
    int ReadFd() override { return ListenFd; }
    int WriteFd() override { return Blocked ? SendFd : -1; }
    void Receive(std::vector<std::string>& commands) override;
    void Flush() override { Blocked = false; }
    std::string Describe() const override;

private:
    int SendFd = -1;
    int ListenFd = -1;
    TEndpoint Target;
    TEndpoint Listener;
    bool Blocked = false; // the last send found the socket's queue full
    mmsghdr Messages[TCommandBatch::Limit];
    iovec Parts[TCommandBatch::Limit];
    TDatagramCutter Cutter;
};
