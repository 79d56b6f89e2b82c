#pragma once
// TCP: the simulator is a server that Orvento's TCP client connects to. It serves one client
// at a time, and the newest wins: a client that connects while another is connected takes its
// place and the older connection is closed, so an Orvento that reconnects is never locked out
// by a half-dead connection of its own. While no client is connected, single commands are
// dropped and batches wait, as over a pseudo-terminal nobody has open.
#include <string>

#include "sim/uSimEndpoint.h"
#include "sim/uSimStream.h"

class TTcpTransport : public TSimStreamTransport {
public:
    TTcpTransport() = default;
    ~TTcpTransport() override; // closes the client's connection and the listening socket
    TTcpTransport(const TTcpTransport&) = delete;
    TTcpTransport& operator=(const TTcpTransport&) = delete;

    // Listens on the address. False with a one-line error (a port in use, an address this
    // computer does not have).
    bool Open(const TEndpoint& listenOn, std::string& error);
    // "127.0.0.1:15005", with the port the system chose where the endpoint's was 0.
    const std::string& Where() const { return ListeningOn; }

    bool Listening() override { return Client >= 0; }
    std::string Awaited() const override { return "a client to connect to " + ListeningOn; }
    int AcceptFd() override { return Server; }
    void Accept() override;
    std::string Describe() const override;
    const char* StreamName() const override { return "connection"; }

protected:
    int StreamFd() const override { return Client; }
    ssize_t WriteSome(const char* bytes, size_t count) override;
    ssize_t ReadSome(char* bytes, size_t count) override;
    void Ended() override { CloseClient("left"); }

private:
    // Ends the client's connection after what was written so far, and says why on standard
    // error.
    void CloseClient(const char* why);

    int Server = -1;
    int Client = -1;
    std::string ListeningOn;
    std::string ClientName; // "127.0.0.1:40312"
};
