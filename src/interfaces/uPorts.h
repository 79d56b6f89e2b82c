#pragma once
// The interfaces to the device (serial port, UDP receive, UDP send, TCP client) and the one list
// of them. Everything that acts on the connection as a whole walks PortList: connecting opens
// every interface or none, sending reaches every open interface, disconnecting closes them all.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "projects/uFileObject.h"

class TPortBox;

// How far connecting all interfaces has come.
enum class TConnectProgress { Pending, Connected, Failed };

class TIxPort : public TFileObject {
public:
    TIxPort();           // joins PortList (GUI thread)
    ~TIxPort() override; // leaves PortList
    TIxPort(const TIxPort&) = delete;
    TIxPort& operator=(const TIxPort&) = delete;

    // Disconnects the interface (so no reader thread outlives it), then deletes it. GUI thread.
    void Destroy();

    bool Connected = false;               // GUI thread
    TPortBox* PortBox = nullptr;          // its box on the interface sheet; owned by the subclass
    std::atomic<bool> ShowInTerminal{false}; // read by the reader thread

    // "Automatisch neu verbinden": when this interface is lost while connected, the connection
    // control connects again by itself until it succeeds or the user disconnects. Set on the
    // GUI thread; read by the reader thread (a lost port then opens no message box).
    std::atomic<bool> Reconnect{false};
    bool GetReconnect() const { return Reconnect.load(); }
    void SetReconnect(bool on) { Reconnect = on; }
    // Whether the connection control may connect this lost interface again by itself: Reconnect,
    // unless the loss itself forbids it. GUI thread.
    virtual bool MayReconnect() const { return Reconnect.load(); }

    // Why the last Connect of this interface failed, for the user to see: what failed and
    // the system's (or a German) reason, e.g. "Port /dev/ttyUSB0: Permission denied". Set by
    // a failed Connect or a lost connection, empty after a successful Connect and while
    // ConnectAll has not yet tried the interface. The same text stands in TFailureList while
    // it is set. GUI thread.
    const std::string& GetFailureReason() const { return FailureReason; }

    // GUI thread. The base does nothing; ConnectionLost is false.
    virtual void Connect() {}
    virtual void Disconnect() {}
    virtual void Start() {}
    virtual bool ConnectionLost() { return false; }
    // What the user reads when the open interface is lost (a device unplugged). GUI thread.
    virtual std::string LossReason() const { return "Verbindung verloren"; }
    virtual void Send(std::string_view /*command*/) {}
    // True while a Connect running on the interface's thread has neither succeeded nor failed;
    // once it is false, Connected and the failure reason tell the outcome. Asked by the
    // connection control when an interface announces a change (AnnounceStateChange) instead of
    // waiting, so the window never waits for an interface. The base completes every Connect at
    // once. GUI thread.
    virtual bool ConnectPending() { return false; }

    // Commands this interface dropped whole since its last Connect because its device did not
    // take them (its send queue was full). GUI thread.
    size_t GetDroppedCommands() const { return DroppedCommands; }
    // What the interface's box adds to its settings while commands were dropped,
    // "verworfen: 3 Befehle"; empty while none were. GUI thread.
    std::string DropNote() const;

    // Class procedures over PortList, GUI thread.
    // Connecting in steps: BeginConnectAll starts a new attempt, ContinueConnectAll carries it
    // on while an interface is pending. Interfaces connect one after the other in list order;
    // the first that fails ends the attempt and every interface is closed again (DisconnectAll).
    static TConnectProgress BeginConnectAll();
    static TConnectProgress ContinueConnectAll();
    // Reopening the interfaces that are closed (the lost ones, while the connection control
    // waits for their devices), all at once, while the open ones stay open: Connected once all
    // are open; Failed when one failed, which is closed again with its reason kept.
    static TConnectProgress BeginReconnectLost();
    static TConnectProgress ContinueReconnectLost();
    // Starts the interfaces that the last reconnect opened; the others go on as they are.
    static void StartReopened();
    // Closes the interfaces whose connection is lost; the others stay open.
    static void CloseLost();
    // All in one: waits for pending interfaces (up to their own time-outs). For callers that
    // may wait, such as tests; the connection control uses the steps.
    static bool ConnectAll();
    static void DisconnectAll();
    static void StartAll();
    // True when an open interface is lost; each lost one keeps its LossReason as its failure
    // reason until the next connect. allReconnect, when given, tells whether every
    // lost one has Reconnect set.
    static bool AnyConnectionLost(bool* allReconnect = nullptr);
    // While the connection control waits for lost devices (waiting true) every failure reason
    // ends with WaitingNote, so each box says what happened and that the program waits; once
    // the waiting ends, the note goes again.
    static void ShowWaiting(bool waiting);
    static constexpr const char* WaitingNote = " – warte auf Gerät";
    static void SendAll(std::string_view command);
    static void SelectTerminalPort(int n); // 1-based position; 0 clears the flag on all
    static void FreeAll();

    // Set by the interface sheet: run before FreeAll destroys the interfaces (hide the settings
    // area, forget the marked box) and after it (re-arrange the boxes).
    static std::function<void()> BeforeFreeAll;
    static std::function<void()> AfterFreeAll;

    // Set by the interface sheet: builds the box of a new interface (setting PortBox), called
    // by every interface constructor once its defaults are in place; and deletes it, called by
    // every interface destructor while PortBox is set. GUI thread.
    static std::function<void(TIxPort*)> CreateBox;
    static std::function<void(TIxPort*)> FreeBox;
    // Set by the interface sheet: shows the interface's box anew (its settings, its failure
    // reason, its drop note). GUI thread.
    static std::function<void(TIxPort*)> RefreshBox;

    // Set by the connection control: an interface has finished a connect (ConnectPending turns
    // false) or lost its transport (ConnectionLost turns true). Runs on the GUI thread.
    static std::function<void()> StateChanged;
    // Any thread, never waits: lets StateChanged run on the GUI thread after the events pending
    // there. The interfaces' threads announce every finished connect and every loss.
    static void AnnounceStateChange();

    // Set by the terminal view before any interface connects: takes one block of bytes as the
    // interface whose ShowInTerminal is set received them, control bytes and NUL included (the
    // views show them as they can). Called on reader threads; copies the bytes into a bounded
    // buffer and returns without waiting.
    static std::function<void(std::string_view)> TerminalAddBytes;
    // Reader thread: hands one received block, unchanged, to the terminal when this interface
    // feeds it (ShowInTerminal set and the view listening); otherwise does nothing. Call it
    // once per block, not per byte.
    void ToTerminal(std::string_view bytes) const;

    // The interface the terminal shows and sends on: the one whose ShowInTerminal is set, else
    // the first in PortList (the one "Terminal aktiv" selects); null without interfaces. GUI
    // thread.
    static TIxPort* TerminalPort();

protected:
    // The interface constructors' and destructors' use of CreateBox and FreeBox.
    void MakeBox();
    void DeleteBox();

    // Ends a Connect: open when reason is empty, otherwise closed with the reason kept.
    void ConnectDone(std::string reason);
    // Keeps the reason and shows it in the program's failure list (empty: none). GUI thread.
    void SetFailureReason(std::string reason);
    // Counts one command dropped whole, and lets the box show the count once the events
    // pending now have run (a burst of drops redraws the box once). GUI thread.
    void CountDropped();
    // Starts counting afresh (a new Connect). GUI thread.
    void ResetDropped();

    std::string FailureReason; // GUI thread

private:
    void ScheduleBoxRefresh();

    bool ConnectTried = false; // the running attempt has called Connect; GUI thread
    bool Reopening = false;    // closed when the running reconnect began; GUI thread
    size_t DroppedCommands = 0;  // GUI thread
    bool BoxRefreshDue = false;  // GUI thread
    // Tells a scheduled box refresh whether the interface still exists.
    std::shared_ptr<char> Alive = std::make_shared<char>();
};

// Every interface in creation order: the order of connecting, sending and saving.
extern std::vector<TIxPort*> PortList;
// The result of the last ConnectAll.
extern bool AllConnected;
