#pragma once
// The serial interface: opens a serial port with its settings on the interface's own thread,
// which cuts the received bytes into commands and decodes them, and writes the outgoing
// commands from a bounded queue, so the window never waits for the device.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/uBlockSerial.h"
#include "interfaces/uThreadedPort.h"
#include "protocol/uCutters.h"

class TFLSet;

class TComPort : public TThreadedPort {
public:
    TComPort();           // GUI thread; port "COM5", the default of a project-file section
    // A new interface on the given port (GUI thread): the "Serielle" button and the start-up
    // create theirs on ProposedPortName().
    explicit TComPort(std::string portName);
    ~TComPort() override; // disconnects first, then frees the box

    std::string PortName;
    char Parity = 'N';
    int Baud = 115200;
    int DataBits = 8;
    int StopBits = 0; // 0 = one stop bit, 2 = two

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
    // GUI thread while no interface is connected; called on the interface thread.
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

    // How long the interface's thread lets a freshly opened port settle before the connect
    // counts as done. Read by Connect; tests change it while nothing connects.
    static inline int SettleMs = 100;

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override;
    std::string LostText(int error) const override;
};

// The transport of a serial interface: the port, opened, set up and left to settle on the
// interface's thread. Each step reads the block the port holds, cuts it into commands and
// decodes them, and writes what the send queue holds, exactly as queued.
class TComLink : public TTransport {
public:
    // GUI thread: the settings are copied; owner is read for ShowInTerminal and Reconnect.
    explicit TComLink(const TComPort& owner);

    // The interface thread.
    std::string Open(TInterfaceThread& thread) override;
    void Close() override;
    int WaitHandle() const override { return Serial.Handle(); }
    bool WantsWrite() const override { return Writer.Pending(); }
    bool CanHoldBack() const override { return true; }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;
    void Drain(TInterfaceThread& thread) override;
    // A failed receive or write shows "LastError:" with its code once per run of failures; a
    // lost port once per connection, and not at all while Reconnect is set.
    void Report(int error, bool lost, TInterfaceThread& thread) override;

    // The port; the interface thread's alone.
    TBlockSerial Serial;

private:
    // Hands the received bytes to the terminal view and the cutter, decoding each complete
    // command under the decoder lock.
    void Take(const char* bytes, long count);
    long Write(const char* data, size_t size, int& error);

    const TComPort& Owner;
    const std::string PortName;
    const int Baud;
    const int DataBits;
    const char Parity;
    const int StopBits;
    const int SettleMs;
    TStreamCutter Cutter;
    TStreamWriter Writer;
    bool LostReported = false;
    char Block[4096];
};
