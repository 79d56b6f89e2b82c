#pragma once
// The channel table `Terminal`: 1000 channels with their last number, last text and the
// instruments registered on them; the decoder with its lock; and connection control
// (connect, disconnect, the 400 ms alive tick, sending).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "protocol/uLists.h"

class QTimer;
class TIxElementBase;

// One channel. Written by the decoder under the decoder lock.
struct TKanal {
    double Value = 0.0;
    std::string Text;
    TPtrList Dependants; // TIxElementBase*, in registration order; not owned

    // Appends the element unless it is registered already.
    void AddDependant(TIxElementBase* element);
};

// Waiting: an interface with "Automatisch neu verbinden" was lost, and connecting is tried
// again about once a second ("Warte auf Gerät").
enum class TConnectionState { Disconnected, Connecting, Connected, Waiting };

// What connection control shows on the main window and the console and terminal pages.
// Implemented by the main window; all calls on the GUI thread.
class TConnectionView {
public:
    virtual ~TConnectionView() = default;
    // Status box caption and colour; the heartbeat is hidden when disconnected, shown when connected.
    virtual void ShowConnectionState(TConnectionState state) = 0;
    // Heartbeat colour: white when on, black when off.
    virtual void ShowAlive(bool on) = 0;
    // Recolours the console's and the terminal's status frames.
    virtual void UpdateStatusFrames() = 0;
    // Lets pending paint events through, so "Verbinden..." shows before the interfaces open.
    virtual void ProcessPendingMessages() = 0;
    // One round of the connection loop: refresh the terminal view when it is active.
    virtual void RefreshTerminalView() = 0;
};

class TTerminal {
public:
    // Creates the 1000 channels and the disabled 400 ms AliveTimer (needs a Qt application object).
    TTerminal();
    ~TTerminal();
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    std::array<TKanal, 1000> Kanal;
    bool Connected = false;                       // GUI thread
    QTimer* AliveTimer = nullptr;                 // 400 ms, runs AliveTick while connected
    std::atomic<const void*> DecoderOwner{nullptr};
    std::atomic<std::thread::id> DecoderThread{}; // the thread holding the decoder lock; none when free
    bool AliveState = false;
    // Number commands decoded so far (those whose value was stored), counted before their
    // dependants are told: every delivery of one command sees the same count, so an instrument
    // fed by several formulas tells the deliveries of one command from those of the next.
    // Decoding thread, under the decoder lock.
    uint64_t NumberCommands = 0;

    // Receives the commands of channel 0 as type letter plus payload ("F12,3" of "#0F12,3;").
    // Runs on the decoding thread under the decoder lock; must not block.
    std::function<void(std::string_view)> ConsoleInput;
    // GUI side of connection control; may be null (headless use and tests).
    TConnectionView* View = nullptr;
    // Runs at the start of every connect attempt, before any interface opens: the ones a
    // "Verbinden" starts, from whichever page, and the automatic ones while waiting for a lost
    // device. The program compiles the formulas here, so that no value arriving finds its
    // instruments unregistered and is lost. May be null. GUI thread, no decoder lock held.
    std::function<void()> BeforeConnect;

    // Channel table (GUI thread; see each for the lock).
    void ClearChannels();                                      // values 0, dependants emptied
    void AddDependant(int channel, TIxElementBase* element);   // caller holds the decoder lock
    void ClearDependants();                                    // caller holds the decoder lock
    void RemoveDependant(TIxElementBase* element);             // takes the decoder lock itself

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

    // Connection control, GUI thread. Connect returns once connected, or once an interface that
    // takes time to connect (a TCP client) is on its way: the 10 ms LoopTimer round then carries
    // the connect on and, once connected, runs the connection loop (terminal view refresh,
    // lost-interface watch) until Disconnect, so the GUI thread keeps its own event loop.
    // Connect lets pending events through once before it opens the interfaces; a Disconnect from
    // a handler run there ("Trennen", a sheet switch, New, Open, closing the window) abandons
    // the connect, and a second Connect returns at once, as it does while a connect is on its
    // way. A lost interface with Reconnect set leaves the table waiting: Connect is tried again
    // every ReconnectIntervalMs until it succeeds or Disconnect ends the waiting (a Connect
    // meanwhile tries at once). AliveTick's copy step and RemoveDependant hold the decoder lock
    // with the table itself as the owner.
    void Connect();
    void Disconnect();
    bool WaitingForDevice() const { return Waiting; }
    static inline int ReconnectIntervalMs = 1000; // read at each start of the waiting; tests shorten it
    void Send(std::string_view command);
    // The 400 ms refresh: the copy step of every instrument of RefreshList under the decoder
    // lock, then their show steps outside it, then the heartbeat.
    void AliveTick();
    void ToggleAlive();
    void StartStreams();
    void StopStreams();

private:
    // Where a connect attempt stands: letting the status paint (Connect is on the stack), or
    // waiting for an interface that connects in the background (the LoopTimer carries it on).
    enum class TAttempt { None, Painting, Pending };

    std::mutex DecoderMutex;
    QTimer* LoopTimer = nullptr;  // the 10 ms round of the connection loop
    QTimer* RetryTimer = nullptr; // the attempts while waiting for a lost device
    TAttempt Attempt = TAttempt::None;
    bool ConnectAbandoned = false; // a Disconnect came while Connect let pending events through
    bool Waiting = false;
    void StartAttempt();
    void FinishAttempt(bool connected);
    void CloseConnection(TConnectionState shown);
    void ConnectionRound();
    void RetryRound();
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
