#pragma once
// The box of a serial interface: "Serielle Schnittstelle" over the port name and baud rate.
#include "interfaces/uPortBox.h"

class TPBCom : public TPortBox {
public:
    explicit TPBCom(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // PortName | Baud |
};
