#pragma once
// Connection control: connecting and disconnecting every interface at once, the connection
// loop that carries a connect on and watches for a lost interface, waiting for a lost device,
// the 400 ms alive tick that refreshes the instruments and blinks the heartbeat, and sending.
// Above the interfaces (it drives PortList); the instruments and the main window are reached
// through the small interfaces below. GUI thread throughout.
#include <functional>
#include <string_view>

class QTimer;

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
    // Creates the disabled 400 ms AliveTimer (needs a Qt application object).
    TConnection();
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    bool Connected = false;       // all interfaces are open
    QTimer* AliveTimer = nullptr; // 400 ms, runs AliveTick while connected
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

    // Connect returns once connected, or once an interface that takes time to connect (a TCP
    // client) is on its way: the 10 ms LoopTimer round then carries the connect on and, once
    // connected, runs the connection loop (terminal view refresh, lost-interface watch) until
    // Disconnect, so the GUI thread keeps its own event loop. Connect lets pending events
    // through once before it opens the interfaces; a Disconnect from a handler run there
    // ("Trennen", a sheet switch, New, Open, closing the window) abandons the connect, and a
    // second Connect returns at once, as it does while a connect is on its way. A lost interface
    // with Reconnect set leaves the connection waiting: Connect is tried again every
    // ReconnectIntervalMs until it succeeds or Disconnect ends the waiting (a Connect meanwhile
    // tries at once).
    void Connect();
    void Disconnect();
    bool WaitingForDevice() const { return Waiting; }
    static inline int ReconnectIntervalMs = 1000; // read at each start of the waiting; tests shorten it
    // Hands the command to every interface while connected; drops it otherwise.
    void Send(std::string_view command);
    // The 400 ms refresh: the instruments' refresh pass (the copy step of every instrument of
    // RefreshList under the decoder lock, with the channel table as the owner, then their show
    // steps outside it), then the heartbeat.
    void AliveTick();
    void ToggleAlive();
    void StartStreams();
    void StopStreams();

private:
    // Where a connect attempt stands: letting the status paint (Connect is on the stack), or
    // waiting for an interface that connects in the background (the LoopTimer carries it on).
    enum class TAttempt { None, Painting, Pending };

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

// The one connection control of the program, created by the start-up routine.
extern TConnection* Connection;
