#pragma once
// Connection control: connecting and disconnecting every interface at once, carrying a connect
// on and noticing a lost interface when the interfaces' threads tell, waiting for a lost device,
// the 400 ms alive tick that refreshes the instruments and blinks the heartbeat, and sending.
// Above the interfaces (it drives PortList); the instruments and the main window are reached
// through the small interfaces below. GUI thread throughout.
#include <functional>
#include <string_view>

class QTimer;

// Waiting: an interface with "Automatisch neu verbinden" was lost, and connecting it is tried
// again about once a second ("Warte auf Gerät") while the other interfaces stay open.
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
};

// What connection control does to the instruments. Implemented by the instrument base over
// ElementList and RefreshList (uIxElementBase), which sets TConnection::Instruments. GUI thread.
class TConnectionInstruments {
public:
    virtual ~TConnectionInstruments() = default;
    // StreamStart (StreamStop) on every instrument whose Streams is set, in list order.
    virtual void StartStreams() = 0;
    virtual void StopStreams() = 0;
    // The connection is about to end; the interfaces are still open.
    virtual void ConnectionEnding() = 0;
    // The refresh pass of the alive tick.
    virtual void Refresh() = 0;
};

class TConnection {
public:
    // Creates the disabled 400 ms AliveTimer (needs a Qt application object) and listens to
    // the interfaces (TIxPort::StateChanged).
    TConnection();
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    bool Connected = false;       // all interfaces are open
    QTimer* AliveTimer = nullptr; // 400 ms, runs AliveTick while connected or waiting
    bool AliveState = false;

    // GUI side of connection control; may be null (headless use and tests).
    TConnectionView* View = nullptr;
    // The instruments; null while the program has none (the instrument base sets it).
    static inline TConnectionInstruments* Instruments = nullptr;
    // Runs at the start of every connect attempt, before any interface opens: the ones a
    // "Verbinden" starts, from whichever page, and the automatic ones while waiting for a lost
    // device. The program compiles the formulas here, so that no value arriving finds its
    // instruments unregistered and is lost. May be null. GUI thread, no decoder lock held.
    std::function<void()> BeforeConnect;

    // Connect shows "Verbinden..." and returns once the interfaces are on their way (each opens
    // on a thread of its own); the event loop paints the status meanwhile, and the outcome
    // arrives as an event from the interfaces' threads, so the GUI thread never waits and
    // sleeps while nothing happens. A second Connect while a connect is on its way returns at
    // once; a Disconnect then closes what is opening. Connecting is all or nothing: one
    // interface that fails closes the others.
    // A lost interface ends the connection, unless every lost one has Reconnect set: then the
    // connection waits, with the other interfaces open, delivering, recording and taking what
    // is sent; the lost ones are tried again every ReconnectIntervalMs (a Connect meanwhile
    // tries at once) until all are open again or Disconnect ends the waiting.
    void Connect();
    void Disconnect();
    bool WaitingForDevice() const { return Waiting; }
    static inline int ReconnectIntervalMs = 1000; // read at each start of the waiting; tests shorten it
    // Hands the command to every open interface while connected or waiting; drops it otherwise.
    void Send(std::string_view command);
    // Hands the bytes to the terminal's interface alone (TIxPort::TerminalPort), on the same
    // terms as Send; drops them when there is no interface.
    void SendToTerminalPort(std::string_view bytes);
    // The 400 ms refresh: the instruments' refresh pass (the copy step of every instrument of
    // RefreshList under the decoder lock, with the channel table as the owner, then their show
    // steps outside it), then the heartbeat.
    void AliveTick();
    void ToggleAlive();
    void StartStreams();
    void StopStreams();

private:
    // Where a connect attempt stands: waiting for interfaces that open on their threads, or
    // reopening the lost interfaces while waiting for their devices.
    enum class TAttempt { None, Pending, Retrying };

    QTimer* RetryTimer = nullptr; // the attempts while waiting for a lost device
    TAttempt Attempt = TAttempt::None;
    bool Waiting = false;
    void StartAttempt();
    void FinishAttempt(bool connected);
    // An interface finished a connect or was lost (TIxPort::StateChanged).
    void InterfacesChanged();
    void WatchLosses();
    void RetryRound();
    void StartRetry();
    void FinishRetry(bool allOpen);
    void EndWaiting();
    void CloseConnection();
};

// The one connection control of the program, created by the start-up routine.
extern TConnection* Connection;
