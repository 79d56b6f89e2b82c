#pragma once
// The box of a TCP client interface: "TCP-Client" over the server's address and port.
#include "interfaces/uPortBox.h"

class TPBTcp : public TPortBox {
public:
    explicit TPBTcp(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // IP | TcpPort |
};
