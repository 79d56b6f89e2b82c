#pragma once
// The boxes of the two UDP interfaces: their title over the address and port.
#include "interfaces/uPortBox.h"

class TPBUdpRecv : public TPortBox {
public:
    explicit TPBUdpRecv(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // IP | UdpPort |
};

class TPBUdpSend : public TPortBox {
public:
    explicit TPBUdpSend(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // IP | UdpPort |
};
