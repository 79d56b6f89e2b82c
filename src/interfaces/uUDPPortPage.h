#pragma once
// The settings pages of the two UDP interfaces: "IP-Adresse" and "Port", taken as typed. Each
// page also carries a "Verfügbare Schnittstellen" panel that stays hidden and empty.
#include "interfaces/uPortPage.h"

class TUDPRecvPage : public TPortPage {
public:
    TUDPRecvPage();

    QComboBox* ComboBoxUdpRecvIP = nullptr;
    QLineEdit* EditUDPRecvPort = nullptr;
    QPlainTextEdit* Memo2 = nullptr; // on a hidden panel, never filled

    // Handlers (GUI thread).
    void SettingUpdate() override; // UDPRecvSettingUpdate
    void ParamsUDPRecvEditingDone();
};

class TUDPSendPage : public TPortPage {
public:
    TUDPSendPage();

    QComboBox* ComboBoxUdpSendIP = nullptr;
    QLineEdit* EditUDPSendPort = nullptr;
    QPlainTextEdit* Memo3 = nullptr; // on a hidden panel, never filled

    // Handlers (GUI thread).
    void SettingUpdate() override; // UdpSendSettingUpdate
    void ParamsUdpSendEditingDone();
};
