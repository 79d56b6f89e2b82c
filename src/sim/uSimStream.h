#pragma once
// A transport over a byte stream whose reader takes the commands at its own pace (a
// pseudo-terminal, a TCP connection). It never waits: while nobody reads, single commands are
// dropped and batches wait; what the stream cannot take at once waits in a bounded queue, whole
// commands only, and goes out when there is room, so a reader that falls behind loses whole
// commands and never gets a part of one. Received bytes are cut into commands as the serial
// stream is.
#include <string>
#include <sys/types.h>

#include "protocol/uCutters.h"
#include "sim/uSimTransport.h"

// The simulator's thread only.
class TSimStreamTransport : public TSimTransport {
public:
    void Send(std::string_view command) override;
    size_t SendBatch(const TCommandBatch& batch, size_t first) override;
    int ReadFd() override { return Listening() ? StreamFd() : -1; }
    int WriteFd() override { return Queued() > 0 && Listening() ? StreamFd() : -1; }
    void Receive(std::vector<std::string>& commands) override;
    void Flush() override;
    bool OutputEmpty() override { return Queued() == 0; }

    // "terminal", "connection": for messages.
    virtual const char* StreamName() const = 0;

    static constexpr size_t QueueLimit = 64 * 1024;

protected:
    // The stream's descriptor while there is one.
    virtual int StreamFd() const = 0;
    // As write(2) and read(2) on the stream, never waiting.
    virtual ssize_t WriteSome(const char* bytes, size_t count) = 0;
    virtual ssize_t ReadSome(char* bytes, size_t count) = 0;
    // A read found the end of the stream or a read or write failed for good (errno tells).
    virtual void Ended() {}
    // The reader is gone: what it did not take, and a command it had begun to send, would
    // reach the next reader out of date.
    void Forget();

private:
    size_t Queued() const { return Queue.size() - QueueStart; }

    std::string Queue; // bytes from QueueStart on wait for room in the stream
    size_t QueueStart = 0;
    TStreamCutter Cutter;
};
