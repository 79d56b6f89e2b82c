#pragma once
// A pseudo-terminal of the simulator's own: Orvento opens its other side as a serial port.
// While nobody has the other side open, single commands are dropped (as a device's bytes are
// on a cable that nobody listens to) and batches wait. Closing the terminal would throw away
// what the other side has not read yet, so a stop first gives the reader a moment to take it
// (UnreadByOtherSide).
#include <string>

#include "sim/uSimStream.h"

class TPtyTransport : public TSimStreamTransport {
public:
    TPtyTransport() = default;
    ~TPtyTransport() override; // closes the terminal and removes the link
    TPtyTransport(const TPtyTransport&) = delete;
    TPtyTransport& operator=(const TPtyTransport&) = delete;

    // Opens a pseudo-terminal in raw mode (nothing echoed, nothing held back for a line end);
    // with a link path, also makes that path a symbolic link to it (replacing an older link,
    // never another file). False with a one-line error.
    bool Open(const std::string& link, std::string& error);
    // The path the other side opens, e.g. "/dev/pts/7".
    const std::string& Path() const { return SlavePath; }

    bool Listening() override;
    std::string Describe() const override;
    const char* StreamName() const override { return "terminal"; }
    std::string Awaited() const override { return "the other side to open the terminal"; }
    long UnreadByOtherSide() const override;

protected:
    int StreamFd() const override { return Master; }
    ssize_t WriteSome(const char* bytes, size_t count) override;
    ssize_t ReadSome(char* bytes, size_t count) override;

private:
    int Master = -1;
    std::string SlavePath;
    std::string Link;
    bool WasListening = false;
};
