#pragma once
// A pseudo-terminal of the simulator's own: Orvento opens its other side as a serial port.
// The simulator never waits on it: while nobody has the other side open, single commands are
// dropped (as a device's bytes are on a cable that nobody listens to) and batches wait; what
// the terminal cannot take at once waits in a bounded queue and goes out when there is room.
// Closing the terminal would throw away what the other side has not read yet, so a stop first
// gives the reader a moment to take it (Drain).
#include <string>

#include "protocol/uCutters.h"
#include "sim/uSimTransport.h"

class TPtyTransport : public TSimTransport {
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
    void Send(std::string_view command) override;
    size_t SendBatch(const TCommandBatch& batch, size_t first) override;
    int ReadFd() override { return Listening() ? Master : -1; }
    int WriteFd() override { return Queued() > 0 && Listening() ? Master : -1; }
    void Receive(std::vector<std::string>& commands) override;
    void Flush() override;
    bool OutputEmpty() override { return Queued() == 0; }
    std::string Describe() const override;

    // Bytes written that the other side has not read yet; -1 when that cannot be known.
    long UnreadByOtherSide() const;

    static constexpr size_t QueueLimit = 64 * 1024;

private:
    size_t Queued() const { return Queue.size() - QueueStart; }
    void HungUp();

    int Master = -1;
    std::string SlavePath;
    std::string Link;
    bool WasListening = false;
    std::string Queue; // bytes from QueueStart on wait for room in the terminal
    size_t QueueStart = 0;
    TStreamCutter Cutter;
};
