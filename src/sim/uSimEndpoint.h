#pragma once
// A network address and port as the command line gives them: "ADDR:PORT", "[V6ADDR]:PORT", a bare
// "ADDR" or a bare "PORT" where the other part has a default. Addresses are numeric IPv4 or
// IPv6 texts or "localhost" (taken as 127.0.0.1): no name is ever looked up, so nothing waits
// for a name server.
#include <string>
#include <string_view>
#include <sys/socket.h>

struct TEndpoint {
    std::string Host;
    int Port = 0;
    sockaddr_storage Address{};
    socklen_t Length = 0;
    // "127.0.0.1:15005", "[::1]:15005".
    std::string Text() const;
};

// Reads text into endpoint; a part the text leaves out takes defaultHost or defaultPort. The
// error names the problem when it fails.
bool ParseEndpoint(std::string_view text, const std::string& defaultHost, int defaultPort,
                   TEndpoint& endpoint, std::string& error);
