#pragma once
// Real parts for the interface tests: a pseudo-terminal pair standing in for a serial adapter,
// plain loopback UDP sockets standing in for a device, a fresh channel table per test that
// records what was decoded, and condition waits with a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "interfaces/uBlockSerial.h"
#include "interfaces/uComPort.h"
#include "interfaces/uConnection.h"
#include "interfaces/uHostResolver.h"
#include "interfaces/uPorts.h"
#include "protocol/uTerminal.h"

namespace PortTest {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Polls the condition until it holds or the time is up; the result tells which.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
    const auto deadline = TClock::now() + timeout;
    while (!condition()) {
        if (TClock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Connects the interface as the connection control does, without the window: Connect returns
// at once, and its thread opens the transport; this waits until that has succeeded or failed.
// True when the interface is connected. GUI thread.
inline bool ConnectNow(TIxPort* port, std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
    port->Connect();
    WaitUntil([port] { return !port->ConnectPending(); }, timeout);
    return port->Connected;
}

// A pseudo-terminal: the test plays the device on the master side, Orvento opens SlavePath.
// Closing the master is pulling the adapter out.
class TPty {
public:
    TPty()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&Master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        close(slave);
        SlavePath = name;
    }
    ~TPty() { CloseMaster(); }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    bool Ok() const { return Master >= 0 && !SlavePath.empty(); }

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = write(Master, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                ADD_FAILURE() << "writing the pty master failed: " << errno;
                return;
            }
        }
    }

    // Writes what fits without waiting (nobody may be reading the other side).
    void TryWrite(std::string_view bytes)
    {
        pollfd entry{Master, POLLOUT, 0};
        if (poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT)) {
            ssize_t written = write(Master, bytes.data(), bytes.size());
            (void)written;
        }
    }

    // Reads until count bytes arrived or the time is up.
    std::string Read(size_t count, int timeoutMs = 20000)
    {
        std::string got;
        const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0)
                break;
            pollfd entry{Master, POLLIN, 0};
            if (poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[4096];
            ssize_t n = read(Master, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    void CloseMaster()
    {
        if (Master >= 0)
            close(Master);
        Master = -1;
    }

    int Master = -1;
    std::string SlavePath;
};

// Plays a serial driver for the duration of a test: a pseudo-terminal takes every rate, so a
// driver that refuses one is played here.
class TDriverStandIn {
public:
    explicit TDriverStandIn(std::function<int(int, const TLineSettings&, int&)> driver)
    {
        TBlockSerial::ApplyLine = std::move(driver);
    }
    ~TDriverStandIn() { TBlockSerial::ApplyLine = &ApplyLineSettings; }
    TDriverStandIn(const TDriverStandIn&) = delete;
    TDriverStandIn& operator=(const TDriverStandIn&) = delete;
};

// A plain UDP socket on 127.0.0.1 for the device side of a test.
class TLoopbackUdp {
public:
    TLoopbackUdp()
    {
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t len = sizeof local;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&local), &len);
        Port = ntohs(local.sin_port);
    }
    ~TLoopbackUdp() { close(Fd); }
    TLoopbackUdp(const TLoopbackUdp&) = delete;
    TLoopbackUdp& operator=(const TLoopbackUdp&) = delete;

    void SendTo(int port, std::string_view datagram) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        ssize_t n = sendto(Fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n != static_cast<ssize_t>(datagram.size()))
            ADD_FAILURE() << "sendto failed: " << errno;
    }

    // One datagram, or false when none arrives in time.
    bool Receive(std::string& datagram, int timeoutMs) const
    {
        pollfd entry{Fd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0)
            return false;
        char buffer[65536];
        ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
        if (n < 0)
            return false;
        datagram.assign(buffer, static_cast<size_t>(n));
        return true;
    }

    int Fd = -1;
    int Port = 0;
};

// A TCP server of the test on 127.0.0.1 playing a networked device: it listens on a free port,
// takes one connection at a time, and reads and writes it as the device would. backlog 0 and
// no Accept leave later clients hanging in their connect once the queue is full.
class TLoopbackTcpServer {
public:
    explicit TLoopbackTcpServer(int backlog = 4)
        : Backlog(backlog)
    {
        Bind();
        if (listen(Listener, Backlog) != 0)
            ADD_FAILURE() << "listening on 127.0.0.1 failed: " << errno;
        sockaddr_in local{};
        socklen_t len = sizeof local;
        getsockname(Listener, reinterpret_cast<sockaddr*>(&local), &len);
        Port = ntohs(local.sin_port);
    }
    ~TLoopbackTcpServer()
    {
        CloseClient();
        close(Listener);
    }
    TLoopbackTcpServer(const TLoopbackTcpServer&) = delete;
    TLoopbackTcpServer& operator=(const TLoopbackTcpServer&) = delete;

    std::string PortText() const { return std::to_string(Port); }

    // Takes the next connection; false when none came in time.
    bool Accept(int timeoutMs = 3000)
    {
        pollfd entry{Listener, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0)
            return false;
        CloseClient();
        Client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
        return Client >= 0;
    }

    // True when a connection waits to be taken; never waits itself.
    bool Knocking() const
    {
        pollfd entry{Listener, POLLIN, 0};
        return poll(&entry, 1, 0) == 1;
    }

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = send(Client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                ADD_FAILURE() << "writing to the client failed: " << errno;
                return;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }

    // What arrives until count bytes came or the time is up.
    std::string Read(size_t count, int timeoutMs = 20000)
    {
        std::string got;
        const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            pollfd entry{Client, POLLIN, 0};
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = recv(Client, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    // An orderly close of the connection, as a device that ends it.
    void CloseClient()
    {
        if (Client >= 0)
            close(Client);
        Client = -1;
    }

    // A reset instead of an orderly close, as a device that crashed and came back.
    void ResetClient()
    {
        const linger hard{1, 0};
        setsockopt(Client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        CloseClient();
    }

    // The device goes down: its connection is reset and it stops listening, but keeps its
    // port, so every connect is refused until Restart.
    void GoDown()
    {
        ResetClient();
        close(Listener);
        Bind();
    }

    // The device is back and listens on its port again.
    void Restart()
    {
        if (listen(Listener, Backlog) != 0)
            ADD_FAILURE() << "listening on 127.0.0.1 again failed: " << errno;
    }

    int Listener = -1;
    int Client = -1;
    int Port = 0;

private:
    // A fresh listener socket bound to 127.0.0.1 and Port (a free one while Port is 0).
    void Bind()
    {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(static_cast<uint16_t>(Port));
        if (bind(Listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            ADD_FAILURE() << "binding 127.0.0.1 port " << Port << " failed: " << errno;
    }

    int Backlog = 4;
};

// A server that never answers: a listener whose queue is full and that never accepts, so a
// further connect gets no reply at all, as from a host that does not respond.
class TSilentTcpServer : public TLoopbackTcpServer {
public:
    TSilentTcpServer() : TLoopbackTcpServer(0)
    {
        constexpr int MostFillers = 16;
        for (int i = 0; i < MostFillers; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(Port));
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
            Fillers.push_back(fd);
            pollfd entry{fd, POLLOUT, 0};
            if (poll(&entry, 1, 200) == 0)
                return; // this one hangs: the queue is full
        }
    }
    ~TSilentTcpServer()
    {
        for (int fd : Fillers)
            close(fd);
    }

private:
    std::vector<int> Fillers;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int FreeUdpPort()
{
    TLoopbackUdp probe;
    return probe.Port;
}

// True when this machine can bind a UDP socket to ::1.
inline bool LoopbackV6Available()
{
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    local.sin6_addr = in6addr_loopback;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    close(fd);
    return bound;
}

// The name service of the interface tests: no query may leave the machine, so "localhost" goes
// to the system's resolver (its hosts file) and any other name fails the test. Tests that
// need a name that resolves, fails or is slow set THostResolver::Lookup themselves.
inline TResolved OfflineLookup(const std::string& name, int port, int socketType, bool passive)
{
    if (name == "localhost")
        return THostResolver::SystemLookup(name, port, socketType, passive);
    ADD_FAILURE() << "a look-up of \"" << name << "\" would leave the machine";
    TResolved refused;
    refused.Error = "not looked up";
    return refused;
}

// A fresh channel table per test, recording every decoded console command (channel 0: type
// letter plus payload) and every byte handed to the terminal view; message presentations
// of the serial reader are recorded and closed at once; names are looked up offline only.
// Every interface is destroyed after the test.
class TInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Terminal = new TTerminal();
        Connection = new TConnection();
        Terminal->ConsoleInput = [this](std::string_view text) {
            std::lock_guard lock(Mutex);
            ConsoleLog.emplace_back(text);
        };
        TIxPort::TerminalAddBytes = [this](std::string_view bytes) {
            std::lock_guard lock(Mutex);
            TerminalText.append(bytes);
        };
        TComPort::ShowMessage = [this](const std::string& text, std::function<void()> closed) {
            {
                std::lock_guard lock(Mutex);
                Messages.push_back(text);
            }
            closed();
        };
        THostResolver::Lookup = &OfflineLookup;
        SavedNameWaitMs = THostResolver::WaitMs;
    }

    void TearDown() override
    {
        TIxPort::FreeAll();
        delete Connection;
        Connection = nullptr;
        delete Terminal;
        Terminal = nullptr;
        TIxPort::TerminalAddBytes = nullptr;
        TComPort::ShowMessage = nullptr;
        THostResolver::Lookup = &THostResolver::SystemLookup;
        THostResolver::WaitMs = SavedNameWaitMs;
    }

    std::vector<std::string> Console()
    {
        std::lock_guard lock(Mutex);
        return ConsoleLog;
    }
    std::string Shown()
    {
        std::lock_guard lock(Mutex);
        return TerminalText;
    }
    std::vector<std::string> Presented()
    {
        std::lock_guard lock(Mutex);
        return Messages;
    }
    // True once the console has received text as its last command.
    bool ConsoleEndsWith(const std::string& text)
    {
        std::lock_guard lock(Mutex);
        return !ConsoleLog.empty() && ConsoleLog.back() == text;
    }
    double ChannelValue(int channel)
    {
        TDecoderLock lock(this);
        return Terminal->Kanal[channel].Value;
    }
    std::string ChannelText(int channel)
    {
        TDecoderLock lock(this);
        return Terminal->Kanal[channel].Text;
    }

    int SavedNameWaitMs = 0;
    std::mutex Mutex;
    std::vector<std::string> ConsoleLog;
    std::string TerminalText;
    std::vector<std::string> Messages;
};

} // namespace PortTest
