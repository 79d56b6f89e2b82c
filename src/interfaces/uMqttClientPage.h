#pragma once
// The settings page of an MQTT interface: "Broker", "Port", "Empfangen von" (a topic filter),
// "Senden an" (a topic), "QoS", "Client-ID" and "Automatisch neu verbinden". Every field is
// taken as typed; one that a connect could not use is marked with the reason.
#include "interfaces/uPortPage.h"

class TMqttClientPage : public TPortPage {
public:
    TMqttClientPage();

    QLineEdit* EditBroker = nullptr;
    QLineEdit* EditPort = nullptr;
    QLineEdit* EditSubscribe = nullptr; // "Empfangen von"
    QLineEdit* EditPublish = nullptr;   // "Senden an"
    QComboBox* ComboBoxQos = nullptr;   // 0 or 1
    QLineEdit* EditClientId = nullptr;  // empty: a random one
    QCheckBox* CheckBoxReconnect = nullptr;

    static constexpr int PanelWidth = 400;

    // Handlers (GUI thread).
    void SettingUpdate() override;
    void ParamsEditingDone();

private:
    void MarkFields();
};
