#include "interfaces/uPorts.h"

#include <algorithm>

#include "common/uFailures.h"

std::vector<TIxPort*> PortList;
bool AllConnected = false;
std::function<void()> TIxPort::BeforeFreeAll;
std::function<void()> TIxPort::AfterFreeAll;
std::function<void(TIxPort*)> TIxPort::CreateBox;
std::function<void(TIxPort*)> TIxPort::FreeBox;
std::function<void(char)> TIxPort::TerminalAddChar;

TIxPort::TIxPort()
{
    PortList.push_back(this);
}

TIxPort::~TIxPort()
{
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
    Disconnect();
    delete this;
}

void TIxPort::ConnectDone(std::string reason)
{
    Connected = reason.empty();
    SetFailureReason(std::move(reason));
}

void TIxPort::SetFailureReason(std::string reason)
{
    FailureReason = std::move(reason);
    TFailureList::Report(this, FailureReason);
}

bool TIxPort::ConnectAll()
{
    // A new attempt: a reason left from an earlier one would blame an interface that this
    // attempt may never reach.
    for (TIxPort* port : PortList)
        port->SetFailureReason(std::string());
    AllConnected = true;
    for (TIxPort* port : PortList) {
        port->Connect();
        AllConnected = AllConnected && port->Connected;
        if (!AllConnected)
            break;
    }
    if (!AllConnected)
        DisconnectAll();
    return AllConnected;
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

bool TIxPort::AnyConnectionLost()
{
    bool anyLost = false;
    for (TIxPort* port : PortList) {
        if (port->ConnectionLost()) {
            port->SetFailureReason(port->LossReason());
            anyLost = true;
        }
    }
    return anyLost;
}

void TIxPort::SendAll(std::string_view command)
{
    for (TIxPort* port : PortList)
        port->Send(command);
}

void TIxPort::SelectTerminalPort(int n)
{
    for (size_t i = 0; i < PortList.size(); ++i)
        PortList[i]->ShowInTerminal = (static_cast<int>(i) + 1 == n);
}

void TIxPort::FreeAll()
{
    if (BeforeFreeAll)
        BeforeFreeAll();
    while (!PortList.empty())
        PortList.back()->Destroy();
    PortList.clear();
    if (AfterFreeAll)
        AfterFreeAll();
}
