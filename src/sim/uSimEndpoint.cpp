/*
 * Turns an address text into a socket address in steps: SplitHostPort cuts it in two,
 * ParseEndpoint fills a missing half from the defaults and checks the port, and getaddrinfo
 * converts the numeric result. The endpoint is written only after all of them succeed, so a failed
 * call leaves the caller's old value in place.
 */
#include "sim/uSimEndpoint.h"

#include <cstring>
#include <netdb.h>

#include "common/uConvert.h"

namespace {

bool IsPortText(std::string_view text)
{
    int32_t port = 0;
    return TextToInt(text, port);
}

// Splits "host:port", "[v6]:port", "host", "port" into host and port texts (either may stay
// empty). False for a malformed bracket form.
bool SplitHostPort(std::string_view text, std::string& host, std::string& port)
{
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        // close counts from the start of text, so the host is one shorter: in "[::1]" close is 4
        // and 3 characters are taken.
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty())
            return true;
        if (rest.front() != ':')
            return false;
        port = rest.substr(1);
        return true;
    }
    const size_t colon = text.rfind(':');
    // Only a single colon separates host and port; "::1" has two and ends up below as a host.
    if (colon != std::string_view::npos && text.find(':') == colon) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    } else if (colon == std::string_view::npos && IsPortText(text)) {
        port = text;
    } else {
        host = text; // an address alone (IPv6 without brackets included)
    }
    return true;
}

} // namespace

std::string TEndpoint::Text() const
{
    // Without brackets the colons of an IPv6 address would run into the one before the port.
    const bool v6 = Host.find(':') != std::string::npos;
    return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

bool ParseEndpoint(std::string_view text, const std::string& defaultHost, int defaultPort,
                   TEndpoint& endpoint, std::string& error)
{
    std::string host;
    std::string port;
    if (!SplitHostPort(text, host, port)) {
        error = "\"" + std::string(text) + "\" is not an address and port";
        return false;
    }
    if (host.empty())
        host = defaultHost;
    int32_t portNumber = defaultPort;
    if (!port.empty() && (!TextToInt(port, portNumber) || portNumber < 1 || portNumber > 65535)) {
        error = "\"" + port + "\" is not a port (1 to 65535)";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // AI_NUMERICHOST refuses a name, so getaddrinfo gets the number while endpoint.Host keeps
    // "localhost" as typed.
    const std::string numericHost = host == "localhost" ? "127.0.0.1" : host;
    const std::string service = std::to_string(portNumber);
    if (getaddrinfo(numericHost.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "\"" + host + "\" is not a numeric IPv4 or IPv6 address";
        return false;
    }
    endpoint.Host = host;
    endpoint.Port = portNumber;
    std::memcpy(&endpoint.Address, found->ai_addr, found->ai_addrlen);
    endpoint.Length = found->ai_addrlen;
    freeaddrinfo(found);
    return true;
}
