#include "interfaces/uComPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "common/uThreadName.h"
#include "interfaces/uBlockSerial.h"
#include "protocol/uCutters.h"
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

std::function<std::vector<std::string>()> TComPort::ListPorts = [] { return PresentPorts(); };

std::vector<std::string> TComPort::PresentPorts(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
            names.push_back(name);
    }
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
    Disconnect();
    DeleteBox();
}

void TComPort::SetParity(const std::string& parity)
{
    if (!parity.empty())
        Parity = parity[0];
}

void TComPort::Connect()
{
    if (Connected)
        return;
    // A failed Connect keeps thread and port until Disconnect; a second try starts afresh.
    Disconnect();
    Thread = new TComThread(this);
    Thread->Serial = new TBlockSerial();
    TBlockSerial* serial = Thread->Serial;
    serial->Connect(PortName);
    if (serial->LastError == 0)
        serial->Config(Baud, DataBits, Parity, StopBits, false, false);
    if (serial->LastError == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
    ConnectDone(serial->LastError == 0
                    ? ""
                    : OpenFailureText(PortName, serial->LastError, serial->LastErrorDesc()));
}

std::string TComPort::OpenFailureText(const std::string& portName, int error,
                                      const std::string& description)
{
    std::string reason = "Port " + portName + ": " + description;
    if (error == EACCES)
        reason += " (serielle Ports dürfen Mitglieder der Gruppe \"dialout\" öffnen)";
    return reason;
}

std::string TComPort::LossReason() const
{
    return "Port " + PortName + ": Verbindung verloren (Gerät getrennt?)";
}

void TComPort::Start()
{
    if (Thread && Connected)
        Thread->Start();
}

void TComPort::Disconnect()
{
    if (!Thread)
        return;
    TBlockSerial* serial = Thread->Serial;
    if (serial) {
        Thread->Terminate();
        if (Connected)
            Thread->CloseSerial();
        Connected = false;
    }
    // Deleting the thread waits until its Execute has returned; no fixed pause is needed.
    delete Thread;
    Thread = nullptr;
    delete serial;
}

bool TComPort::ConnectionLost()
{
    return Connected && Thread && Thread->Serial &&
           Thread->Serial->LastError == TBlockSerial::ErrPortLost;
}

void TComPort::Send(std::string_view command)
{
    if (Connected && Thread)
        Thread->SendText(command);
}

// ---------------------------------------------------------------------------------------------
// TComThread

TComThread::TComThread(TComPort* owner) : Owner(owner) {}

TComThread::~TComThread()
{
    Terminate();
    if (Worker.joinable())
        Worker.join();
}

void TComThread::Start()
{
    if (!Worker.joinable() && !Terminated())
        Worker = std::thread([this] {
            NameThisThread("serial reader");
            Execute();
        });
}

void TComThread::Terminate()
{
    StopRequested = true;
    std::lock_guard lock(Wake->Mutex);
    Wake->Stop = true;
    Wake->Changed.notify_all();
}

bool TComThread::WaitForStop(int ms)
{
    std::unique_lock lock(Wake->Mutex);
    return Wake->Changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Wake->Stop; });
}

void TComThread::LockForReading()
{
    std::unique_lock lock(PortMutex);
    PortFree.wait(lock, [this] { return !Reading && !Writing && WritersWaiting == 0; });
    Reading = true;
}

void TComThread::LockForWriting()
{
    std::unique_lock lock(PortMutex);
    ++WritersWaiting;
    PortFree.wait(lock, [this] { return !Reading && !Writing; });
    --WritersWaiting;
    Writing = true;
}

void TComThread::UnlockPort()
{
    {
        std::lock_guard lock(PortMutex);
        Reading = false;
        Writing = false;
    }
    PortFree.notify_all();
}

void TComThread::Execute()
{
    TStreamCutter cutter;
    char c;
    // Once asked to stop, ReadChar still hands out what the port delivered before and then
    // reports the end. A command still being collected then is dropped with the cutter: the
    // part that came ("#5F2076" of "#5F2076620;") is no value and must not be recorded as one.
    uint8_t held;
    while (ReadChar(c)) {
        if (!cutter.Feed(c))
            continue;
        Terminal->LockDecoder(this);
        Terminal->Decode(cutter.Command());
        // The further commands of the same read from the device go under the same lock.
        while (Serial->TakeHeld(held))
            if (cutter.Feed(Deliver(held)))
                Terminal->Decode(cutter.Command());
        Terminal->UnlockDecoder();
    }
}

char TComThread::Deliver(uint8_t byte)
{
    const char c = BlankControl(static_cast<char>(byte));
    if (Owner->ShowInTerminal && TIxPort::TerminalAddChar)
        TIxPort::TerminalAddChar(c);
    return c;
}

bool TComThread::ReadChar(char& c)
{
    uint8_t held;
    while (!Terminated()) {
        // Bytes already read from the device come from the port's own buffer, which only this
        // thread touches: no need to hold the port against a writer for them.
        if (Serial->TakeHeld(held)) {
            c = Deliver(held);
            return true;
        }
        LockForReading();
        const uint8_t byte = Serial->RecvByte(10);
        const int error = Serial->LastError;
        UnlockPort();
        if (error == 0) {
            c = Deliver(byte);
            return true;
        }
        if (error == TBlockSerial::ErrTimeout)
            continue;
        if (Terminated())
            break; // the port was closed by Disconnect
        ReportError(error);
    }
    if (!Serial->TakeHeld(held))
        return false;
    c = Deliver(held);
    return true;
}

void TComThread::ReportError(int code)
{
    ++ErrorCount;
    // A lost port fails every receive at once: one box per connection, and no busy loop
    // while the connection control notices the loss and disconnects.
    const bool repeatedLoss = code == TBlockSerial::ErrPortLost && LostReported;
    if (code == TBlockSerial::ErrPortLost)
        LostReported = true;
    const bool waitsForReplug = code == TBlockSerial::ErrPortLost && Owner->Reconnect;
    if (!repeatedLoss && !waitsForReplug && TComPort::ShowMessage) {
        {
            std::lock_guard lock(Wake->Mutex);
            Wake->BoxOpen = true;
        }
        std::shared_ptr<TWakeState> wake = Wake;
        TComPort::ShowMessage("LastError:" + std::to_string(code), [wake] {
            std::lock_guard lock(wake->Mutex);
            wake->BoxOpen = false;
            wake->Changed.notify_all();
        });
        // Wait for the box, but never past a stop request: Disconnect waits for this thread.
        std::unique_lock lock(Wake->Mutex);
        Wake->Changed.wait(lock, [this] { return !Wake->BoxOpen || Wake->Stop; });
    }
    WaitForStop(10);
}

void TComThread::SendText(std::string_view text)
{
    if (Terminated())
        return;
    LockForWriting();
    for (char c : text) {
        Serial->SendByte(static_cast<uint8_t>(c));
        if (Serial->LastError != 0)
            break; // the rest of a command cut short would only arrive corrupted
    }
    UnlockPort();
}

void TComThread::CloseSerial()
{
    LockForWriting();
    Serial->CloseSocket();
    UnlockPort();
}
