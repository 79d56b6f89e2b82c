#pragma once
// The channel table `Terminal`: 1000 channels with their last number, last text and the
// instruments registered on them (as TChannelDependant), and the decoder with its lock.
// Connection control (connect, disconnect, the alive tick, sending) is TConnection
// (interfaces/uConnection).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "protocol/uChannelDependant.h"
#include "protocol/uLists.h"

// One channel. Written by the decoder under the decoder lock.
struct TKanal {
    double Value = 0.0;
    std::string Text;
    TPtrList Dependants; // TChannelDependant*, in registration order; not owned

    // Appends the dependant unless it is registered already.
    void AddDependant(TChannelDependant* element);
};

class TTerminal {
public:
    // Creates the 1000 channels.
    TTerminal();
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    std::array<TKanal, 1000> Kanal;
    std::atomic<const void*> DecoderOwner{nullptr};
    std::atomic<std::thread::id> DecoderThread{}; // the thread holding the decoder lock; none when free
    // Number commands decoded so far (those whose value was stored), counted before their
    // dependants are told: every delivery of one command sees the same count, so an instrument
    // fed by several formulas tells the deliveries of one command from those of the next.
    // Decoding thread, under the decoder lock.
    uint64_t NumberCommands = 0;

    // Receives the commands of channel 0 as type letter plus payload ("F12,3" of "#0F12,3;").
    // Runs on the decoding thread under the decoder lock; must not block.
    std::function<void(std::string_view)> ConsoleInput;

    // Channel table (GUI thread; see each for the lock).
    void ClearChannels();                                      // values 0, dependants emptied
    void AddDependant(int channel, TChannelDependant* element); // caller holds the decoder lock
    void ClearDependants();                                     // caller holds the decoder lock
    void RemoveDependant(TChannelDependant* element);           // takes the decoder lock itself

    // Decoder lock: one holder at a time; owner is recorded in DecoderOwner and its thread in
    // DecoderThread. A thread that asks for the lock it already holds stops the program with a
    // message instead of deadlocking (checked in every build). Any thread.
    void LockDecoder(const void* owner);
    void UnlockDecoder();

    // Decodes one command ("#" digits F|S payload ";"; a longer text counts by its first 255
    // characters): stores the number or text of its channel and notifies the channel's
    // dependants in order, or hands channel 0's type letter and payload to ConsoleInput.
    // Anything malformed changes nothing. Never raises: what an instrument or the console
    // raises ends the command and goes to the formula diagnostics. Allocates nothing for a number.
    // Any thread, under the decoder lock.
    void Decode(std::string_view command);

private:
    std::mutex DecoderMutex;
};

// The one channel table of the program, created by the start-up routine.
extern TTerminal* Terminal;

// Holds the decoder lock of Terminal (or of the given table) for a scope.
class TDecoderLock {
public:
    explicit TDecoderLock(const void* owner) : TDecoderLock(*Terminal, owner) {}
    TDecoderLock(TTerminal& terminal, const void* owner) : Locked(terminal)
    {
        Locked.LockDecoder(owner);
    }
    ~TDecoderLock() { Locked.UnlockDecoder(); }
    TDecoderLock(const TDecoderLock&) = delete;
    TDecoderLock& operator=(const TDecoderLock&) = delete;

private:
    TTerminal& Locked;
};
