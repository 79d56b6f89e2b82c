#include "interfaces/uUDPPortBox.h"

#include "interfaces/uUDPPort.h"

namespace {
QString AddressLine(const std::string& ip, const std::string& port)
{
    return QString::fromStdString(ip) + " | " + QString::fromStdString(port) + " |";
}
} // namespace

void TPBUdpRecv::UpdateText()
{
    // With no port, or one of another kind, the text stays unchanged.
    if (const auto* port = dynamic_cast<const TUDPRecv*>(Port))
        ShowInfo(AddressLine(port->IP, port->UdpPort));
}

void TPBUdpSend::UpdateText()
{
    if (const auto* port = dynamic_cast<const TUDPSend*>(Port))
        ShowInfo(AddressLine(port->IP, port->UdpPort));
}
