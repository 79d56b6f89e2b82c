#include "interfaces/uHostResolver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>

#include "common/uErrorText.h"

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

// Runs the look-up on a helper thread and waits for it at most waitMs, or until cancel is set.
TResolved LookUpWithin(const std::string& name, int port, int socketType, bool passive, int waitMs,
                       const std::atomic<bool>& cancel)
{
    struct TPending {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        TResolved Result;
    };
    auto pending = std::make_shared<TPending>();
    try {
        // Helper thread: touches only its own copies and the shared pending record, so it
        // may outlive the connect that started it.
        std::thread([pending, lookup = THostResolver::Lookup, name, port, socketType, passive] {
            TResolved result;
            try {
                result = lookup ? lookup(name, port, socketType, passive) : Failure("keine Namensauflösung");
            } catch (const std::exception& error) {
                result = Failure(error.what());
            }
            std::lock_guard lock(pending->Mutex);
            pending->Result = std::move(result);
            pending->Finished = true;
            pending->Done.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        return Failure(error.what());
    }
    // The cancel flag is not tied to the condition: it is looked at every CancelCheck.
    constexpr auto CancelCheck = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock lock(pending->Mutex);
    while (!pending->Finished) {
        if (cancel.load())
            return Failure("Verbindungsaufbau abgebrochen");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return Failure("Zeitüberschreitung bei der Namensauflösung");
        pending->Done.wait_for(lock, std::min<std::chrono::steady_clock::duration>(CancelCheck, deadline - now));
    }
    return std::move(pending->Result);
}

} // namespace

TResolved THostResolver::SystemLookup(const std::string& name, int port, int socketType, bool passive)
{
    return GetAddresses(name, port, socketType, passive ? AI_PASSIVE : 0);
}

TResolved THostResolver::Resolve(const std::string& host, int port, int socketType, bool passive)
{
    static const std::atomic<bool> never{false};
    return ResolveWithin(host, port, socketType, passive, WaitMs, never);
}

TResolved THostResolver::ResolveWithin(const std::string& host, int port, int socketType, bool passive,
                                       int waitMs, const std::atomic<bool>& cancel)
{
    const std::string text = Unbracketed(host);
    if (text.empty())
        return Failure("keine Adresse angegeben");
    TResolved numeric = GetAddresses(text, port, socketType, AI_NUMERICHOST | (passive ? AI_PASSIVE : 0));
    if (numeric.Error.empty())
        return numeric;
    if (!CanBeHostName(text))
        return Failure("keine gültige IP-Adresse");
    return LookUpWithin(text, port, socketType, passive, waitMs, cancel);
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
