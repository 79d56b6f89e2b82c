#pragma once
// A UDP socket on BSD sockets: bind to a local address and port, aim at a remote address and
// port, receive one datagram with a time-out, send one datagram, close. Addresses are IPv4 or
// IPv6 addresses or host names (THostResolver: a name is waited for a bounded time); ports are
// decimal texts up to 65535, never wrapped. Failures never throw: LastError is 0 after success and non-zero
// after a failure or a receive that got no datagram in time (ErrTimeout), with LastErrorDesc.
//
// Thread-safety: one thread receives while another may call CloseSocket, which ends a waiting
// receive at once. Everything else is used by one thread at a time.
#include <atomic>
#include <string>
#include <string_view>
#include <sys/socket.h>

struct TSocketAddress;

class TUDPBlockSocket {
public:
    static constexpr int ErrTimeout = 10060;
    static constexpr int ErrBadAddress = 11001; // address or port text that names no address
    static constexpr int ErrClosed = 10004;     // the socket was closed while or before receiving

    TUDPBlockSocket() = default;
    ~TUDPBlockSocket(); // releases the descriptors; no receive may be running
    TUDPBlockSocket(const TUDPBlockSocket&) = delete;
    TUDPBlockSocket& operator=(const TUDPBlockSocket&) = delete;

    // Binds to a local address of this computer ("0.0.0.0" for all) and port ("0" for a free
    // one). A port in use, an address this computer does not have, a name that does not
    // resolve in time or a port beyond 65535 fails. A bound socket
    // receives, so it asks for a receive queue of ReceiveQueueBytes: a burst the reader cannot
    // take at once (another reader holds the decoder, the machine is busy) then waits instead
    // of being dropped. The system may grant less (net.core.rmem_max).
    void Bind(const std::string& ip, const std::string& port);
    static constexpr int ReceiveQueueBytes = 4 << 20;
    // The receive queue the system granted, in its own accounting; 0 without a socket.
    int ReceiveQueueSize() const;
    // The same with an address already resolved (an interface resolves on its own thread).
    void BindAddress(const TSocketAddress& local);
    void SetRemoteAddress(const TSocketAddress& remote);

    // Sets the remote address for SendString. No packet is exchanged, so this fails only on
    // an address that does not resolve (in time) or a port outside 1 to 65535.
    void Connect(const std::string& ip, const std::string& port);
    void SetRemote(const std::string& ip, const std::string& port) { Connect(ip, port); }

    // One datagram, waiting at most timeoutMs; empty with LastError set when none came.
    std::string RecvPacket(int timeoutMs);
    // The same into the caller's buffer: the datagram's first size bytes (the rest is
    // dropped); returns their number, 0 with LastError set when none came.
    int RecvPacket(char* buffer, int size, int timeoutMs);
    // Up to count datagrams in one call: waits at most timeoutMs for the first and then takes
    // only those already queued. Datagram i's first slotSize bytes land at slots + i * slotSize
    // (the rest is dropped), its length in lengths[i]. Returns their number; 0 with LastError
    // set when none came.
    int RecvPackets(char* slots, int slotSize, int count, int* lengths, int timeoutMs);

    // The text as one datagram to the remote address.
    void SendString(std::string_view text);

    // Any thread. Ends a receive that is waiting and makes later calls fail with ErrClosed;
    // the descriptors themselves are released by the destructor, so a receive that is just
    // returning never touches a reused descriptor.
    void CloseSocket();

    // The descriptor, for a wait on it (-1 before Bind or Connect).
    int Handle() const { return Fd; }

    // The local port after Bind (useful after binding port "0"); 0 when not bound.
    int LocalPort() const;

    std::atomic<int> LastError{0};
    std::string LastErrorDesc() const;
    // The text of a code other than ErrBadAddress. Any thread.
    static std::string ErrorText(int code);

private:
    bool EnsureSocket(int family);
    void SetError(int code);
    void FailAddress(std::string why);
    // The address of ip and port, passive for binding, with the socket made for its family;
    // false with the reason set when the texts name none.
    bool Locate(const std::string& ip, const std::string& port, bool passive, TSocketAddress& address);

    bool SetReceiveWait(int timeoutMs);
    // Ready for a receive waiting at most timeoutMs; false with LastError set when not.
    bool PrepareReceive(int timeoutMs);
    // The result of a receive call that returned count: count, or 0 with LastError set.
    int FinishReceive(long count);

    int Fd = -1;
    int ReceiveWaitMs = -1; // the receive time-out set on Fd; -1 none yet
    std::atomic<bool> Closed{false};
    sockaddr_storage Remote{};
    socklen_t RemoteLen = 0;
    std::string AddressError; // the reason behind ErrBadAddress
};
