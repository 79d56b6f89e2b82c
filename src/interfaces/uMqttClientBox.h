#pragma once
// The box of an MQTT interface: "MQTT" over the broker's address and port, and how many
// messages were dropped for their length.
#include "interfaces/uPortBox.h"

class TPBMqtt : public TPortBox {
public:
    explicit TPBMqtt(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // Broker | BrokerPort | [übergroß verworfen: n Nachrichten]
};
