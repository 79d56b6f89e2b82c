#pragma once
// The address and port texts of an interface as socket addresses. Numeric IPv4 and IPv6
// addresses (also written "[::1]") are taken at once; a host name goes to the system's resolver
// on a helper thread, and the connect waits for it at most WaitMs, so a slow or unreachable
// name server never holds the interface for long. Used by every interface that names a host.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <vector>

class TStopSignal;

struct TSocketAddress {
    sockaddr_storage Address{};
    socklen_t Length = 0;
};

struct TResolved {
    std::vector<TSocketAddress> Addresses; // IPv4 before IPv6; empty when Error is set
    std::string Error;                     // why the text names no address; empty on success
};

class THostResolver {
public:
    // The addresses of host at port (0 to 65535) for sockets of socketType (SOCK_DGRAM,
    // SOCK_STREAM); passive ones for binding. Waits at most WaitMs for a name; an interface
    // resolves through its own THostLookup instead. Any thread.
    static TResolved Resolve(const std::string& host, int port, int socketType, bool passive);

    // Looks a host name up. Runs on a helper thread, with a copy taken when the look-up starts.
    // SystemLookup by default; tests replace it (GUI thread, while nothing connects) so that
    // no query leaves the machine. Read when a look-up starts, on the thread that resolves.
    using TLookup = std::function<TResolved(const std::string& name, int port, int socketType, bool passive)>;
    static TLookup Lookup;
    // The system's resolver (hosts file, name servers, ...). Any thread.
    static TResolved SystemLookup(const std::string& name, int port, int socketType, bool passive);

    // The resolver's reason for a getaddrinfo code in German ("Name unbekannt"); a code without
    // a German text keeps the resolver's own after "Namensauflösung: ". EAI_SYSTEM reads errno.
    // Any thread.
    static std::string ErrorText(int code);

    // The longest a connect waits for a name. A look-up still running then fails the connect
    // and is left to end on its own. Set on the GUI thread while nothing connects.
    static inline int WaitMs = 2000;
};

// The name look-ups of one interface: at most one runs at a time. A connect that finds the
// look-up of an earlier connect still running (a name server that hangs) waits for that one
// instead of starting another, so connect attempts never pile up look-up threads; an answer
// that came after its connect gave up serves the next connect that asks the same.
class THostLookup {
public:
    THostLookup() = default;
    THostLookup(const THostLookup&) = delete;
    THostLookup& operator=(const THostLookup&) = delete;

    // The addresses of host at port, as THostResolver::Resolve, on an interface's thread: waits
    // at most waitMs for a name and gives up once stop is requested. One thread at a time.
    TResolved Resolve(const std::string& host, int port, int socketType, bool passive, int waitMs,
                      const TStopSignal& stop);
    // A look-up of this interface is running on its helper thread now. Any thread.
    bool Busy() const;

    struct TPending; // one look-up, shared with its helper thread

private:
    // The running (or last unused) look-up, or a new one for the question.
    std::shared_ptr<TPending> Join(const std::string& name, int port, int socketType, bool passive,
                                   bool& ours, std::string& failure);

    mutable std::mutex Mutex;
    std::shared_ptr<TPending> Current; // under Mutex
};

// A port text as a number: decimal digits only, 0 to 65535; -1 for anything else. "65536" and
// "4294967297" are no ports, not ports 0 and 1.
int PortNumber(const std::string& text);

// The reason for an interface whose port is not one of 1 to 65535.
inline constexpr const char* PortRangeError = "Port nicht im Bereich 1 bis 65535";
