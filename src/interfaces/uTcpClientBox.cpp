/*
 * Writes its TCP client's address and port into the box, joined by bars.
 */
#include "interfaces/uTcpClientBox.h"

#include "interfaces/uTcpClient.h"

void TPBTcp::UpdateText()
{
    if (const auto* port = dynamic_cast<const TTcpClient*>(Port))
        ShowInfo(QString::fromStdString(port->IP) + " | " + QString::fromStdString(port->TcpPort) +
                 " |");
}
