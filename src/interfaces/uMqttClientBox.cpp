/*
 * Joins broker and port with bars and appends OversizeNote when it has text; a port of another
 * class leaves the box untouched.
 */
#include "interfaces/uMqttClientBox.h"

#include "interfaces/uMqttClient.h"

void TPBMqtt::UpdateText()
{
    if (const auto* port = dynamic_cast<const TMqttClient*>(Port)) {
        QString settings = QString::fromStdString(port->Broker) + " | " + QString::fromStdString(port->BrokerPort) + " |";
        if (const std::string note = port->OversizeNote(); !note.empty())
            settings += " " + QString::fromStdString(note);
        ShowInfo(settings);
    }
}
