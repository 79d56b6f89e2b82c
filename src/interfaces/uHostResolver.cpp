#include "interfaces/uHostResolver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>

#include "common/uErrorText.h"
#include "interfaces/uSignal.h"

THostResolver::TLookup THostResolver::Lookup = &THostResolver::SystemLookup;

namespace {

TResolved Failure(std::string why)
{
    TResolved result;
    result.Error = std::move(why);
    return result;
}

// "[::1]", as an IPv6 address is written beside a port, is the address ::1.
std::string Unbracketed(const std::string& host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// A name whose last label is all digits is a mistyped address ("300.1.2.3"), not a host name:
// no top-level domain is numeric, so no name server is asked about it.
bool CanBeHostName(const std::string& host)
{
    // A final dot only marks a name as complete ("device.example.").
    const std::string name = host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    const size_t dot = name.find_last_of('.');
    const std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
    return !last.empty() && !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// getaddrinfo's answer for host and port, IPv4 first: a device on the other side mostly speaks
// IPv4, and "localhost" names both loopbacks.
TResolved GetAddresses(const std::string& host, int port, int socketType, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_flags = flags | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (code != 0)
        return Failure(THostResolver::ErrorText(code));
    TResolved result;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        TSocketAddress address;
        std::memcpy(&address.Address, entry->ai_addr, entry->ai_addrlen);
        address.Length = entry->ai_addrlen;
        result.Addresses.push_back(address);
    }
    freeaddrinfo(found);
    std::stable_partition(result.Addresses.begin(), result.Addresses.end(),
                          [](const TSocketAddress& a) { return a.Address.ss_family == AF_INET; });
    if (result.Addresses.empty())
        return Failure(THostResolver::ErrorText(EAI_NONAME));
    return result;
}

// A name that the resolver must look up, or the answer at once: a numeric address, or why the
// text names no address. True when a look-up is needed.
bool NeedsLookUp(const std::string& host, int port, int socketType, bool passive, std::string& name,
                 TResolved& answer)
{
    name = Unbracketed(host);
    if (name.empty()) {
        answer = Failure("keine Adresse angegeben");
        return false;
    }
    answer = GetAddresses(name, port, socketType, AI_NUMERICHOST | (passive ? AI_PASSIVE : 0));
    if (answer.Error.empty())
        return false;
    if (!CanBeHostName(name)) {
        answer = Failure("keine gültige IP-Adresse");
        return false;
    }
    return true;
}

} // namespace

TResolved THostResolver::SystemLookup(const std::string& name, int port, int socketType, bool passive)
{
    return GetAddresses(name, port, socketType, passive ? AI_PASSIVE : 0);
}

TResolved THostResolver::Resolve(const std::string& host, int port, int socketType, bool passive)
{
    static const TStopSignal never;
    THostLookup lookup;
    return lookup.Resolve(host, port, socketType, passive, WaitMs, never);
}

struct THostLookup::TPending {
    std::string Name;
    int Port = 0;
    int SocketType = 0;
    bool Passive = false;
    TSignal Done; // given once the answer is there; stays readable
    std::mutex Mutex;
    bool Finished = false; // under Mutex
    TResolved Result;      // under Mutex, once Finished

    bool Asks(const std::string& name, int port, int socketType, bool passive) const
    {
        return Name == name && Port == port && SocketType == socketType && Passive == passive;
    }
    bool HasFinished()
    {
        std::lock_guard lock(Mutex);
        return Finished;
    }
};

bool THostLookup::Busy() const
{
    std::lock_guard lock(Mutex);
    return Current && !Current->HasFinished();
}

std::shared_ptr<THostLookup::TPending> THostLookup::Join(const std::string& name, int port, int socketType,
                                                         bool passive, bool& ours, std::string& failure)
{
    std::lock_guard lock(Mutex);
    if (Current) {
        ours = Current->Asks(name, port, socketType, passive);
        // Another question waits until the running look-up has ended.
        if (ours || !Current->HasFinished())
            return Current;
    }
    auto pending = std::make_shared<TPending>();
    pending->Name = name;
    pending->Port = port;
    pending->SocketType = socketType;
    pending->Passive = passive;
    try {
        // Helper thread: touches only its own copies and the shared pending record, so it may
        // outlive the interface that started it.
        std::thread([pending, lookup = THostResolver::Lookup] {
            TResolved result;
            try {
                result = lookup ? lookup(pending->Name, pending->Port, pending->SocketType, pending->Passive)
                                : Failure("keine Namensauflösung");
            } catch (const std::exception& error) {
                result = Failure(error.what());
            }
            {
                std::lock_guard lock(pending->Mutex);
                pending->Result = std::move(result);
                pending->Finished = true;
            }
            pending->Done.Give();
        }).detach();
    } catch (const std::system_error& error) {
        failure = error.what();
        return nullptr;
    }
    Current = pending;
    ours = true;
    return pending;
}

TResolved THostLookup::Resolve(const std::string& host, int port, int socketType, bool passive, int waitMs,
                               const TStopSignal& stop)
{
    std::string name;
    TResolved answer;
    if (!NeedsLookUp(host, port, socketType, passive, name, answer))
        return answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        bool ours = false;
        std::string failure;
        const std::shared_ptr<TPending> pending = Join(name, port, socketType, passive, ours, failure);
        if (!pending)
            return Failure(failure);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (pending->HasFinished() || stop.Requested() || left.count() <= 0)
                break;
            // Without its descriptor the answer is looked for in slices.
            const int fd = pending->Done.Fd();
            const int ms = fd < 0 ? std::min<int>(static_cast<int>(left.count()), TStopSignal::SliceMs)
                                  : static_cast<int>(left.count());
            stop.WaitForReadable(fd, ms);
        }
        if (stop.Requested())
            return Failure("Verbindungsaufbau abgebrochen");
        if (!pending->HasFinished())
            return Failure("Zeitüberschreitung bei der Namensauflösung");
        if (!ours)
            continue; // the other question's look-up has ended: now this one's
        std::lock_guard lock(Mutex);
        if (Current == pending)
            Current.reset(); // an answer serves one connect
        std::lock_guard result(pending->Mutex);
        return pending->Result;
    }
}

int PortNumber(const std::string& text)
{
    if (text.empty())
        return -1;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
        if (number > 65535)
            return -1;
    }
    return number;
}

std::string THostResolver::ErrorText(int code)
{
    switch (code) {
    case EAI_NONAME: return "Name unbekannt";
#ifdef EAI_NODATA
    case EAI_NODATA: return "Keine Adresse zu diesem Namen";
#endif
    case EAI_AGAIN: return "Namensauflösung zurzeit nicht möglich";
    case EAI_FAIL: return "Namensauflösung fehlgeschlagen";
    case EAI_SYSTEM: return SystemErrorText(errno);
    default: return std::string("Namensauflösung: ") + gai_strerror(code);
    }
}
