/*
 * Keeps the list of interfaces and runs connecting, reconnecting, sending and closing over it. An
 * attempt starts with a Begin call and goes on with Continue calls while these return Pending;
 * ConnectTried limits each port to one Connect per attempt. A full connect goes port by port and
 * closes everything on a failure, whereas a reconnect tries the closed ports together, leaves the
 * open ones alone and is followed by StartReopened. Boxes, terminal and connection control are
 * reached through static callbacks, which are tested before each call because they may be unset.
 */
#include "interfaces/uPorts.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "common/uFailures.h"
#include "projects/uFileLoader.h"

std::vector<TIxPort*> PortList;
// Written only by ContinueConnectAll. Disconnecting or reconnecting does not change it, so it does
// not tell whether the ports are open now.
bool AllConnected = false;
std::function<void()> TIxPort::BeforeFreeAll;
std::function<void()> TIxPort::AfterFreeAll;
std::function<void(TIxPort*)> TIxPort::CreateBox;
std::function<void(TIxPort*)> TIxPort::FreeBox;
std::function<void(TIxPort*)> TIxPort::RefreshBox;
std::function<void(std::string_view)> TIxPort::TerminalAddBytes;
std::function<void()> TIxPort::StateChanged;

namespace {
void CollectPorts(std::vector<TFileObject*>& objects)
{
    objects.insert(objects.end(), PortList.begin(), PortList.end());
}

// From program start a project file holds the interfaces, before the instruments.
[[maybe_unused]] const bool PortsJoined = [] {
    JoinProjectFile(TProjectRank::Interfaces,
                    TProjectList{&CollectPorts, &TIxPort::FreeAll, false});
    return true;
}();
} // namespace

TIxPort::TIxPort()
{
    PortList.push_back(this);
}

TIxPort::~TIxPort()
{
    // The failure list knows the entry by this address, which must not stay there once the object
    // is gone.
    TFailureList::Withdraw(this);
    PortList.erase(std::remove(PortList.begin(), PortList.end(), this), PortList.end());
}

void TIxPort::MakeBox()
{
    if (CreateBox)
        CreateBox(this);
}

void TIxPort::DeleteBox()
{
    if (PortBox && FreeBox)
        FreeBox(this);
    PortBox = nullptr;
}

void TIxPort::Destroy()
{
    // Called while the object is still whole, so the override of the derived class runs; from the
    // base destructor it would no longer be reached.
    Disconnect();
    delete this;
}

void TIxPort::ConnectDone(std::string reason)
{
    // Read before the next line moves the text away.
    Connected = reason.empty();
    SetFailureReason(std::move(reason));
}

void TIxPort::SetFailureReason(std::string reason)
{
    FailureReason = std::move(reason);
    TFailureList::Report(this, FailureReason);
}

std::string TIxPort::DropNote() const
{
    if (DroppedCommands == 0)
        return {};
    return "verworfen: " + std::to_string(DroppedCommands) + (DroppedCommands == 1 ? " Befehl" : " Befehle");
}

void TIxPort::CountDropped()
{
    ++DroppedCommands;
    ScheduleBoxRefresh();
}

void TIxPort::ResetDropped()
{
    if (DroppedCommands == 0)
        return;
    DroppedCommands = 0;
    ScheduleBoxRefresh();
}

// Asks for one redraw of the box however many changes come before it runs: while BoxRefreshDue is
// set, further calls return at once.
void TIxPort::ScheduleBoxRefresh()
{
    if (BoxRefreshDue || !RefreshBox)
        return;
    BoxRefreshDue = true;
    // The timer hangs on the application, not on this port, and may fire after the port is
    // deleted. Alive dies with the port, so the expired pointer stops the refresh before it
    // touches any member.
    std::weak_ptr<char> alive = Alive;
    const auto refresh = [this, alive] {
        if (alive.expired())
            return;
        // Cleared before the redraw, so that a change made during it can schedule the next one.
        BoxRefreshDue = false;
        if (RefreshBox)
            RefreshBox(this);
    };
    // Without an application there is no event loop to run a timer, so the box is redrawn at once.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), refresh);
    else
        refresh();
}

void TIxPort::AnnounceStateChange()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Queued even when called on the GUI thread, so StateChanged never runs inside the caller. The
    // function captures no port, so the announcing one may be gone by then.
    QMetaObject::invokeMethod(
        application,
        [] {
            if (StateChanged)
                StateChanged();
        },
        Qt::QueuedConnection);
}

TConnectProgress TIxPort::BeginConnectAll()
{
    // A new attempt: a reason left from an earlier one would blame an interface that this
    // attempt may never reach.
    for (TIxPort* port : PortList) {
        port->SetFailureReason(std::string());
        port->ConnectTried = false;
    }
    return ContinueConnectAll();
}

// Walks the list from the start on each call. With A open and B pending it returns Pending; the
// next call passes A, asks B again without a second Connect, and reaches C only once B is open. An
// empty list counts as connected.
TConnectProgress TIxPort::ContinueConnectAll()
{
    // By index: an interface added or deleted meanwhile (the window stays usable while one is
    // pending) is simply met or missed.
    for (size_t i = 0; i < PortList.size(); ++i) {
        TIxPort* port = PortList[i];
        if (!port->ConnectTried) {
            port->ConnectTried = true;
            port->Connect();
        }
        // Asked before Connected, which is still false while a connect is running and would look
        // like a failure.
        if (port->ConnectPending())
            return TConnectProgress::Pending;
        if (!port->Connected) {
            AllConnected = false;
            DisconnectAll();
            return TConnectProgress::Failed;
        }
    }
    AllConnected = true;
    return TConnectProgress::Connected;
}

TConnectProgress TIxPort::BeginReconnectLost()
{
    // The failure reasons stay until each attempt replaces them.
    for (TIxPort* port : PortList) {
        // An open port counts as tried already, so ContinueReconnectLost does not call Connect on
        // it.
        port->ConnectTried = port->Connected;
        port->Reopening = !port->Connected;
    }
    return ContinueReconnectLost();
}

TConnectProgress TIxPort::ContinueReconnectLost()
{
    bool pending = false;
    bool failed = false;
    for (size_t i = 0; i < PortList.size(); ++i) {
        TIxPort* port = PortList[i];
        if (!port->ConnectTried) {
            port->ConnectTried = true;
            port->Connect();
        }
        if (port->ConnectPending())
            pending = true;
        else if (!port->Connected)
            failed = true;
    }
    // Pending outranks failed: if one port has failed while another is still connecting, the round
    // goes on until both have an outcome. Only then is the failed one closed, while the other
    // stays open.
    if (pending)
        return TConnectProgress::Pending;
    if (!failed)
        return TConnectProgress::Connected;
    // A failed connect may hold resources (its thread) until it is disconnected.
    for (TIxPort* port : PortList) {
        if (!port->Connected)
            port->Disconnect();
    }
    return TConnectProgress::Failed;
}

// Belongs after each finished round, a failed one included if ports opened in it are to run: the
// next BeginReconnectLost sets Reopening anew, and a port that is open by then would no longer be
// started.
void TIxPort::StartReopened()
{
    for (TIxPort* port : PortList) {
        if (port->Reopening && port->Connected)
            port->Start();
        port->Reopening = false;
    }
}

void TIxPort::CloseLost()
{
    for (TIxPort* port : PortList) {
        if (port->ConnectionLost())
            port->Disconnect();
    }
}

bool TIxPort::ConnectAll()
{
    constexpr auto Round = std::chrono::milliseconds(10);
    TConnectProgress progress = BeginConnectAll();
    while (progress == TConnectProgress::Pending) {
        // Blocks the calling thread in steps of 10 ms, without handling events in between.
        std::this_thread::sleep_for(Round);
        progress = ContinueConnectAll();
    }
    return progress == TConnectProgress::Connected;
}

void TIxPort::DisconnectAll()
{
    for (TIxPort* port : PortList)
        port->Disconnect();
}

void TIxPort::StartAll()
{
    for (TIxPort* port : PortList)
        port->Start();
}

bool TIxPort::AnyConnectionLost(bool* allReconnect)
{
    bool anyLost = false;
    bool allWantReconnect = true;
    for (TIxPort* port : PortList) {
        if (port->ConnectionLost()) {
            // The query also records the loss: the reason goes to the port and to the failure
            // list.
            port->SetFailureReason(port->LossReason());
            anyLost = true;
            allWantReconnect = allWantReconnect && port->MayReconnect();
        }
    }
    // False when nothing is lost, although allWantReconnect is still true then; a single lost port
    // that may not reconnect also makes it false.
    if (allReconnect)
        *allReconnect = anyLost && allWantReconnect;
    return anyLost;
}

void TIxPort::ShowWaiting(bool waiting)
{
    const std::string_view note = WaitingNote;
    for (TIxPort* port : PortList) {
        const std::string& reason = port->FailureReason;
        // The ending itself tells whether the note is there, so repeated calls do not add it
        // twice, and removing it gives back the exact reason. Ports without a reason get no note.
        const bool noted = reason.ends_with(note);
        if (waiting && !reason.empty() && !noted)
            port->SetFailureReason(reason + std::string(note));
        else if (!waiting && noted)
            port->SetFailureReason(reason.substr(0, reason.size() - note.size()));
    }
}

void TIxPort::SendAll(std::string_view command)
{
    for (TIxPort* port : PortList)
        port->Send(command);
}

void TIxPort::SelectTerminalPort(int n)
{
    // Positions count from 1: n = 2 sets the flag at index 1 and clears the others. A number
    // beyond the list clears all, as 0 does.
    for (size_t i = 0; i < PortList.size(); ++i)
        PortList[i]->ShowInTerminal = (static_cast<int>(i) + 1 == n);
}

void TIxPort::ToTerminal(std::string_view bytes) const
{
    if (ShowInTerminal && TerminalAddBytes && !bytes.empty())
        TerminalAddBytes(bytes);
}

TIxPort* TIxPort::TerminalPort()
{
    const auto shown = std::find_if(PortList.begin(), PortList.end(),
                                    [](const TIxPort* port) { return port->ShowInTerminal.load(); });
    if (shown != PortList.end())
        return *shown;
    return PortList.empty() ? nullptr : PortList.front();
}

void TIxPort::FreeAll()
{
    if (BeforeFreeAll)
        BeforeFreeAll();
    // Each Destroy takes the port out of PortList through its destructor, which ends the loop; a
    // range-based loop would be left with invalid iterators.
    while (!PortList.empty())
        PortList.back()->Destroy();
    PortList.clear();
    if (AfterFreeAll)
        AfterFreeAll();
}
