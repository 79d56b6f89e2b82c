#pragma once
// The settings page of a TCP client interface: the server's "IP-Adresse" and "Port", taken as
// typed, and "Automatisch neu verbinden".
#include "interfaces/uPortPage.h"

class TTcpClientPage : public TPortPage {
public:
    TTcpClientPage();

    QComboBox* ComboBoxTcpIP = nullptr;
    QLineEdit* EditTcpPort = nullptr;
    QCheckBox* CheckBoxTcpReconnect = nullptr; // "Automatisch neu verbinden"

    // Handlers (GUI thread).
    void SettingUpdate() override; // TcpSettingUpdate
    void ParamsTcpEditingDone();
};
