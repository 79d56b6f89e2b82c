#pragma once
// A TCP client socket on BSD sockets for the TCP interface's own thread: a connect to resolved
// addresses bounded by a time-out (every address tried in turn), keep-alive, and a receive and a
// send that never wait; the interface's thread waits on Handle itself. Failures never throw:
// LastError is 0 after success, otherwise one of the codes below or the errno of the failing
// call, with LastErrorDesc.
//
// Thread-safety: one thread (the interface's) calls everything; LastError may be read from any
// thread.
#include <atomic>
#include <string>
#include <vector>

struct TSocketAddress;
class TStopSignal;

class TTcpBlockSocket {
public:
    static constexpr int ErrTimeout = 10060;     // the connect did not complete in time
    static constexpr int ErrPeerClosed = 10058;  // the other side ended the connection
    static constexpr int ErrStopped = 10004;     // the connect was given up on a stop request
    static constexpr int ErrWouldBlock = 10035;  // nothing to receive, or no room to send, now

    // Keep-alive: a device that vanished without closing the connection (cable, power, Wi-Fi)
    // is noticed after about KeepIdleS + KeepCount * KeepIntervalS seconds of silence, and
    // data that no longer gets through fails the connection after UserTimeoutMs.
    static constexpr int KeepIdleS = 5;
    static constexpr int KeepIntervalS = 1;
    static constexpr int KeepCount = 3;
    static constexpr int UserTimeoutMs = 10000;

    TTcpBlockSocket() = default;
    ~TTcpBlockSocket(); // closes the descriptor
    TTcpBlockSocket(const TTcpBlockSocket&) = delete;
    TTcpBlockSocket& operator=(const TTcpBlockSocket&) = delete;

    // Connects to the first of the addresses that accepts within timeoutMs. Returns early, with
    // ErrStopped, once stop is requested.
    void Connect(const std::vector<TSocketAddress>& addresses, int timeoutMs, const TStopSignal& stop);

    // Up to size received bytes, without waiting; 0 with LastError ErrWouldBlock when none
    // are there, ErrPeerClosed after the other side's orderly close, or the error.
    int Recv(char* buffer, int size);
    // As many of the size bytes as the socket takes now; 0 with ErrWouldBlock when it takes
    // none, or with the error (the other side gone).
    int Send(const char* data, int size);

    // The descriptor of the connection (-1 before Connect), for a wait on it.
    int Handle() const { return Fd; }

    std::atomic<int> LastError{0};
    // The text of the last error. Any thread.
    std::string LastErrorDesc() const { return ErrorText(LastError); }
    // The text of a code. Any thread.
    static std::string ErrorText(int code);

private:
    void SetError(int code) { LastError = code; }
    // One address: a non-blocking connect, waited for until the deadline (steady-clock ms).
    bool ConnectTo(const TSocketAddress& address, long long deadlineMs, const TStopSignal& stop);
    void SetConnectionOptions();

    int Fd = -1;
};
