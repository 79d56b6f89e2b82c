#pragma once
// How the simulator reaches Orvento: UDP datagrams, a pseudo-terminal or a TCP connection that
// Orvento opens. Every transport sends
// single commands (signals, replay) and batches (the flood) without ever waiting, hands over
// the commands Orvento sent, and tells the event loop which descriptors to watch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/uSimCommands.h"
#include "sim/uSimSchedule.h"

// Up to Limit commands in one block of bytes, each ending where the next begins: one send call
// of the flood. Built in place, no allocation.
struct TCommandBatch {
    static constexpr size_t Limit = 64;
    char Bytes[Limit * FloodCommandRoom];
    size_t Ends[Limit];
    size_t Count = 0;

    // The flood's numbered commands number, number + 1, ... (count <= Limit).
    void FillNumbered(int channel, int64_t number, size_t count);
    size_t Begin(size_t i) const { return i == 0 ? 0 : Ends[i - 1]; }
    std::string_view Command(size_t i) const { return {Bytes + Begin(i), Ends[i] - Begin(i)}; }
};

// The simulator's thread only.
class TSimTransport : public TCommandSink {
public:
    // Someone can take commands now. UDP: always; a pseudo-terminal: while its other side is
    // open; TCP: while a client is connected.
    virtual bool Listening() = 0;
    // Whom a run that counts its values waits for while nobody listens, for a message
    // ("a client to connect").
    virtual std::string Awaited() const { return "a listener"; }
    // One command, at once or dropped (nobody listening, or a full output queue); never waits.
    void Send(std::string_view command) override = 0;
    // Commands from index first of batch on, as many as go out now; returns how many did.
    // 0 means "not now": wait for WriteFd to become writable (or for a listener) and try again.
    virtual size_t SendBatch(const TCommandBatch& batch, size_t first) = 0;
    // Send calls made so far (a batch is one call where the transport allows).
    int64_t Calls() const { return CallCount; }
    int64_t Dropped() const { return DroppedCount; }

    // The descriptor on which Orvento's commands arrive; -1 when there is none to watch.
    virtual int ReadFd() = 0;
    // The descriptor to watch for room to write; -1 when nothing waits to be written.
    virtual int WriteFd() = 0;
    // ReadFd is readable (or reported a hang-up): the commands it brought, cut by the
    // protocol's rules, appended to commands.
    virtual void Receive(std::vector<std::string>& commands) = 0;
    // WriteFd is writable: write what waits.
    virtual void Flush() {}
    // The descriptor on which a new listener announces itself (a TCP client connecting); -1
    // when there is none to watch.
    virtual int AcceptFd() { return -1; }
    // AcceptFd is readable: take the new listener.
    virtual void Accept() {}
    // Nothing of what was sent is still waiting inside the simulator.
    virtual bool OutputEmpty() { return true; }
    // Bytes that left the simulator but that the listener has not read yet; -1 when that
    // cannot be known. A stop waits a moment for them where closing would throw them away.
    virtual long UnreadByOtherSide() const { return 0; }
    // A readable description for the start-up line ("UDP to 127.0.0.1:15005 ...").
    virtual std::string Describe() const = 0;

protected:
    int64_t CallCount = 0;
    int64_t DroppedCount = 0;
};
