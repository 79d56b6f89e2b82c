/*
 * Carries commands between a serial port and the program. TComPort keeps the settings and makes a
 * TComLink, which works from its own copy of them. Received bytes go from Step to Take, which
 * passes them to the terminal view and feeds them to Cutter until a command is ready to decode.
 * Outgoing commands go from the thread's queue through Writer to Write, and Report decides which
 * failures the user sees.
 */
#include "interfaces/uComPort.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "common/uErrorText.h"
#include "protocol/uTerminal.h"

// ---------------------------------------------------------------------------------------------
// TComPort

TMessagePresenter TComPort::ShowMessage;

TComPort::TComPort() : TComPort(std::string("COM5")) {}

TComPort::TComPort(std::string portName) : PortName(std::move(portName))
{
    FileSet = ClassFileSet;
    MakeBox();
}

// The lambda is needed because a default argument is not part of a function's type.
std::function<std::vector<std::string>()> TComPort::ListPorts = [] { return PresentPorts(); };

std::vector<std::string> TComPort::PresentPorts(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
            names.push_back(name);
    }
    // Text order puts "ttyUSB10" before "ttyUSB2", so ProposedPortName compares the numbers
    // itself.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// The number after the prefix of a name such as "ttyUSB12"; -1 when there is none.
long PortNumber(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    long number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before the next digit is added, so the number stays at or below
        // 10000009 and cannot overflow a 32-bit long.
        if (name[i] < '0' || name[i] > '9' || number > 1000000)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}
} // namespace

std::string TComPort::ProposedPortName()
{
    const std::vector<std::string> present = ListPorts ? ListPorts() : std::vector<std::string>();
    for (const std::string prefix : {"ttyUSB", "ttyACM"}) {
        // Given ttyACM0, ttyUSB10 and ttyUSB2, the first pass finds 2 and returns "ttyUSB2";
        // ttyACM names count only when no ttyUSB name has a number.
        long lowest = -1;
        for (const std::string& name : present) {
            const long number = PortNumber(name, prefix);
            if (number >= 0 && (lowest < 0 || number < lowest))
                lowest = number;
        }
        if (lowest >= 0)
            return prefix + std::to_string(lowest);
    }
    return "ttyUSB0";
}

TComPort::~TComPort()
{
    // The link refers back to this object, and ThreadName and LostText read PortName, so the
    // connection has to end before the members are destroyed.
    Disconnect();
    DeleteBox();
}

void TComPort::SetParity(const std::string& parity)
{
    if (!parity.empty())
        Parity = parity[0];
}

std::string TComPort::OpenFailureText(const std::string& portName, int error,
                                      const std::string& description)
{
    std::string reason = "Port " + portName + ": " + description;
    if (error == EACCES)
        reason += " (serielle Ports dürfen Mitglieder der Gruppe \"dialout\" öffnen)";
    return reason;
}

std::unique_ptr<TTransport> TComPort::MakeTransport()
{
    // The link copies the settings here, so later edits reach the port only through a new link.
    return std::make_unique<TComLink>(*this);
}

std::string TComPort::ThreadName() const
{
    const std::string name = PortName.rfind("/dev/", 0) == 0 ? PortName.substr(5) : PortName;
    return "serial " + name;
}

std::string TComPort::LostText(int error) const
{
    if (error == TBlockSerial::ErrPortLost)
        return "Port " + PortName + ": Verbindung verloren (Gerät getrennt?)";
    return "Port " + PortName + ": " + SystemErrorText(error);
}

// ---------------------------------------------------------------------------------------------
// TComLink

TComLink::TComLink(const TComPort& owner)
    : Owner(owner)
    , PortName(owner.PortName)
    , Baud(owner.Baud)
    , DataBits(owner.DataBits)
    , Parity(owner.Parity)
    , StopBits(owner.StopBits)
    , SettleMs(TComPort::SettleMs)
{
}

std::string TComLink::Open(TInterfaceThread& thread)
{
    Serial.Connect(PortName);
    // Skipped after a failed Connect, so that the check below reports the error of Connect.
    if (Serial.LastError == 0)
        Serial.Config(Baud, DataBits, Parity, StopBits, false, false);
    if (Serial.LastError != 0)
        return TComPort::OpenFailureText(PortName, Serial.LastError, Serial.LastErrorDesc());
    thread.StopRequest().WaitFor(SettleMs);
    return {};
}

void TComLink::Close()
{
    Serial.CloseSocket();
}

TTransport::TStepResult TComLink::Step(const TReady& ready, TInterfaceThread& thread)
{
    if (ready.Readable) {
        const long count = Serial.Recv(Block, sizeof Block, ready.HungUp);
        // Bytes that arrived are taken before any error is looked at. A lost port is recognised at
        // a count of 0 too, while 0 without that error means there was nothing to read.
        if (count > 0)
            Take(Block, count);
        else if (Serial.LastError == TBlockSerial::ErrPortLost)
            return {TOutcome::Lost, TBlockSerial::ErrPortLost};
        else if (count < 0)
            return {TOutcome::Failed, Serial.LastError};
    }
    if (ready.Writable) {
        const int error = Writer.WriteSome(thread.Outgoing(), [this](const char* data, size_t size, int& failure) {
            return Write(data, size, failure);
        });
        if (error != 0)
            return {error == TBlockSerial::ErrPortLost ? TOutcome::Lost : TOutcome::Failed, error};
    }
    return {};
}

void TComLink::Drain(TInterfaceThread& thread)
{
    Writer.Flush(thread.Outgoing(), [this](const char* data, size_t size, int& failure) {
        return Write(data, size, failure);
    });
}

// Sets error only when the send fails; a count smaller than size is returned as it is.
long TComLink::Write(const char* data, size_t size, int& error)
{
    const long taken = Serial.Send(data, size);
    if (taken < 0)
        error = Serial.LastError;
    return taken;
}

void TComLink::Take(const char* bytes, long count)
{
    // The terminal view gets the bytes unchanged and at once, even when they end in the middle of
    // a command; only the cutter sees them through BlankControl.
    Owner.ToTerminal({bytes, static_cast<size_t>(count)});
    // Taken at the block's first complete command and held for the rest of it: a burst of
    // values costs one lock, not one per command.
    std::optional<TDecoderLock> decoding;
    for (long i = 0; i < count; ++i) {
        // Cutter outlives this call, so a command may span two blocks. A block that completes none
        // never takes the decoder lock.
        if (!Cutter.Feed(BlankControl(bytes[i])))
            continue;
        if (!decoding)
            decoding.emplace(*Terminal, this);
        Terminal->Decode(Cutter.Command());
    }
}

void TComLink::Report(int error, bool lost, TInterfaceThread& thread)
{
    // A loss passed over because of Reconnect leaves LostReported false, so a later one can still
    // be shown if Reconnect has been switched off.
    if (error == TBlockSerial::ErrPortLost) {
        // The device may be back before a box would be closed.
        if (LostReported || Owner.Reconnect)
            return;
        LostReported = true;
    } else if (lost) {
        return; // its box came with the first failure of the run
    }
    thread.ShowAndWait(TComPort::ShowMessage, "LastError:" + std::to_string(error));
}
