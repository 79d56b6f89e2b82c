/*
 * Writes a serial port's settings into its box, such as "COM5 | 115200 |".
 */
#include "interfaces/uComPortBox.h"

#include "interfaces/uComPort.h"

void TPBCom::UpdateText()
{
    if (const auto* port = dynamic_cast<const TComPort*>(Port))
        ShowInfo(QString::fromStdString(port->PortName) + " | " + QString::number(port->Baud) +
                 " |");
}
