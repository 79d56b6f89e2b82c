#pragma once
// A TCP client socket on BSD sockets for the TCP interface's own thread: a connect bounded by a
// time-out (the name resolved through THostResolver, every address tried in turn), keep-alive,
// and a receive and a send that never wait; Wait blocks on the socket and on a wake signal that
// any thread may give. Failures never throw: LastError is 0 after success, otherwise one of the
// codes below or the errno of the failing call, with LastErrorDesc.
//
// Thread-safety: one thread (the interface's) calls everything except Wake and Stop, which any
// thread may call at any time; LastError may be read from any thread.
#include <atomic>
#include <string>
#include <vector>

struct TSocketAddress;

class TTcpBlockSocket {
public:
    static constexpr int ErrTimeout = 10060;     // the connect did not complete in time
    static constexpr int ErrPeerClosed = 10058;  // the other side ended the connection
    static constexpr int ErrBadAddress = 11001;  // address or port text that names no address
    static constexpr int ErrStopped = 10004;     // Stop was called
    static constexpr int ErrWouldBlock = 10035;  // nothing to receive, or no room to send, now

    // Keep-alive: a device that vanished without closing the connection (cable, power, Wi-Fi)
    // is noticed after about KeepIdleS + KeepCount * KeepIntervalS seconds of silence, and
    // data that no longer gets through fails the connection after UserTimeoutMs.
    static constexpr int KeepIdleS = 5;
    static constexpr int KeepIntervalS = 1;
    static constexpr int KeepCount = 3;
    static constexpr int UserTimeoutMs = 10000;

    TTcpBlockSocket();
    ~TTcpBlockSocket(); // closes the descriptors; no call may be running
    TTcpBlockSocket(const TTcpBlockSocket&) = delete;
    TTcpBlockSocket& operator=(const TTcpBlockSocket&) = delete;

    // Connects to host (an IPv4 or IPv6 address or a host name) and port (a decimal text, 1 to
    // 65535) within timeoutMs, resolution included. Returns early, with ErrStopped, once Stop
    // was called.
    void Connect(const std::string& host, const std::string& port, int timeoutMs);

    struct TReady {
        bool Readable = false; // data, the other side's close, or an error: Recv tells which
        bool Writable = false;
        bool Woken = false;    // Wake or Stop was called (the signal is taken)
    };
    // Waits at most timeoutMs (-1: no limit) until the connected socket can be read, or written
    // when wantWrite is set, or the wake signal is given.
    TReady Wait(bool wantWrite, int timeoutMs);
    // Waits at most timeoutMs for the wake signal alone; true when it came (and is taken).
    bool WaitForWake(int timeoutMs);

    // Up to size received bytes, without waiting; 0 with LastError ErrWouldBlock when none
    // are there, ErrPeerClosed after the other side's orderly close, or the error.
    int Recv(char* buffer, int size);
    // As many of the size bytes as the socket takes now; 0 with ErrWouldBlock when it takes
    // none, or with the error (the other side gone).
    int Send(const char* data, int size);

    // Any thread: gives the wake signal to a Wait running now or coming next.
    void Wake();
    // Any thread: a Connect or Wait running now returns at once, and every later call fails
    // with ErrStopped. The descriptors stay until the destructor.
    void Stop();
    bool Stopped() const { return StopRequested.load(); }

    // The descriptor of the connection (-1 before Connect), for options the tests look at.
    int Handle() const { return Fd; }

    std::atomic<int> LastError{0};
    // Same thread as the call that failed, or any thread once that call has been seen to end.
    std::string LastErrorDesc() const;
    // The text of a code other than ErrBadAddress. Any thread.
    static std::string ErrorText(int code);

private:
    void SetError(int code) { LastError = code; }
    bool Locate(const std::string& host, const std::string& port, int waitMs,
                std::vector<TSocketAddress>& addresses);
    // One address: a non-blocking connect, waited for until the deadline (steady-clock ms).
    bool ConnectTo(const TSocketAddress& address, long long deadlineMs);
    void SetConnectionOptions();
    void TakeWake();

    int Fd = -1;
    int WakeFd = -1; // an eventfd: Wake writes, Wait reads
    std::atomic<bool> StopRequested{false};
    std::string AddressError; // the reason behind ErrBadAddress
};
