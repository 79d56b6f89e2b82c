#pragma once
// The serial interface: opens a serial port with its settings, runs a reader thread that cuts
// the received bytes into commands and decodes them, and writes outgoing commands byte by byte.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "interfaces/uPorts.h"

class TBlockSerial;
class TComThread;
class TFLSet;

// Shows a message to the user on the reader's behalf and calls closed (from any thread, once)
// when the user has dismissed it. Must return at once; the caller waits for closed.
using TMessagePresenter =
    std::function<void(const std::string& text, std::function<void()> closed)>;

class TComPort : public TIxPort {
public:
    TComPort();           // GUI thread; port "COM5", the default of a project-file section
    // A new interface on the given port (GUI thread): the "Serielle" button and the start-up
    // create theirs on ProposedPortName().
    explicit TComPort(std::string portName);
    ~TComPort() override; // disconnects first, then frees the box

    TComThread* Thread = nullptr; // owned while connected or being connected
    std::string PortName;
    char Parity = 'N';
    int Baud = 115200;
    int DataBits = 8;
    int StopBits = 0; // 0 = one stop bit, 2 = two

    // GUI thread.
    void Connect() override;
    void Start() override;
    void Disconnect() override;
    bool ConnectionLost() override;
    std::string LossReason() const override;
    void Send(std::string_view command) override;

    // Accessors of the settings (GUI thread). The parity text is one letter; an empty text
    // keeps the parity.
    std::string GetPortName() const { return PortName; }
    void SetPortName(const std::string& name) { PortName = name; }
    int GetBaud() const { return Baud; }
    void SetBaud(int baud) { Baud = baud; }
    int GetDataBits() const { return DataBits; }
    void SetDataBits(int bits) { DataBits = bits; }
    std::string GetParity() const { return std::string(1, Parity); }
    void SetParity(const std::string& parity);
    int GetStopBits() const { return StopBits; }
    void SetStopBits(int code) { StopBits = code; }

    // The entries of its "IXCOMPORT" section of project files (once, at start-up, through the
    // interface kind list; uComPortFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    // Presents the reader's "LastError:" messages (none for a lost port while Reconnect is set:
    // the device may be back before the box is closed); unset, the reader shows nothing. The program
    // sets the shell's modal message box (uPortMessages), tests their own recorder. Set on the
    // GUI thread while no interface is connected; called on the reader thread.
    static TMessagePresenter ShowMessage;

    // Why the port could not be opened or set up, for the user: the port, the system's error
    // text and, for a port the user may not open, how to get the right. Any thread.
    static std::string OpenFailureText(const std::string& portName, int error,
                                       const std::string& description);

    // The serial ports present, as names under /dev ("ttyUSB0", "ttyACM0"). The program reads
    // /dev (PresentPorts); tests set a lister of their own. GUI thread.
    static std::function<std::vector<std::string>()> ListPorts;
    // The USB serial devices (ttyUSB*, ttyACM*) in a folder, in name order.
    static std::vector<std::string> PresentPorts(const std::string& folder = "/dev");
    // The port a new interface proposes: the first USB serial adapter present (ttyUSB*, lowest
    // number first), else the first USB modem-class board (ttyACM*), else "ttyUSB0".
    static std::string ProposedPortName();
    // The interface the "Serielle" button adds: on ProposedPortName(). GUI thread.
    static TComPort* CreateNew() { return new TComPort(ProposedPortName()); }

    // How long Connect lets a freshly opened port settle.
    static constexpr int SettleMs = 100;
};

// The reader thread of one serial interface. Created suspended by Connect, runs from Start,
// stops at the next check of its stop flag after Terminate and is joined when deleted.
class TComThread {
public:
    explicit TComThread(TComPort* owner); // GUI thread
    ~TComThread();                        // GUI thread: Terminate, then wait until Execute returned
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    TComPort* Owner;              // not owned
    TBlockSerial* Serial = nullptr; // owned by the interface, freed by its Disconnect

    // GUI thread.
    void Start();
    void Terminate();
    // Any thread.
    bool Terminated() const { return StopRequested.load(); }

    // Reader thread: cuts the stream into commands and decodes each under the decoder lock.
    void Execute();
    // Reader thread: the next received character into c (codes below 32 blanked, copied to
    // the terminal view when the owner shows there). Once the thread is asked to stop: the
    // bytes already read from the port, then false (no more characters).
    bool ReadChar(char& c);
    // GUI thread: writes the text one byte per call, holding the serial port lock.
    void SendText(std::string_view text);
    // GUI thread: closes the serial port, holding the serial port lock, so that no receive
    // is running on it.
    void CloseSerial();

    // Receive errors other than time-outs seen by the reader (read from any thread).
    std::atomic<int> ErrorCount{0};

private:
    // The serial port lock: one holder at a time, Reading (the reader, for one single-byte
    // receive) or Writing (a sender, for a whole text, or Disconnect closing the port).
    // A waiting sender goes first: the reader does not start a new receive while one waits.
    void LockForReading();
    void LockForWriting();
    void UnlockPort();

    void ReportError(int code);
    // Reader thread: blanks a control character and copies it to the terminal view.
    char Deliver(uint8_t byte);
    // Waits up to ms for a stop request; true when one came.
    bool WaitForStop(int ms);

    // Shared with a message-box request, which may outlive the thread.
    struct TWakeState {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Stop = false;
        bool BoxOpen = false;
    };

    std::atomic<bool> StopRequested{false};
    std::shared_ptr<TWakeState> Wake = std::make_shared<TWakeState>();
    bool LostReported = false; // reader thread only: one box per connection for a lost port
    std::thread Worker;

    std::mutex PortMutex;
    std::condition_variable PortFree;
    bool Reading = false;    // under PortMutex
    bool Writing = false;    // under PortMutex
    int WritersWaiting = 0;  // under PortMutex
};
