#pragma once
// The settings page of a serial interface: port, baud rate, data bits, parity, stop bits and
// "Automatisch neu verbinden", and beside them the serial ports present on this computer.
#include <QString>
#include <QStringList>
#include <functional>

#include "interfaces/uPortPage.h"

class TComPortPage : public TPortPage {
public:
    TComPortPage();

    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxBaudrate = nullptr;
    QComboBox* ComboBoxDatenbit = nullptr;
    QComboBox* ComboBoxParity = nullptr;
    QComboBox* ComboBoxStoppbit = nullptr;
    QCheckBox* CheckBoxComReconnect = nullptr; // "Automatisch neu verbinden"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* ButtonRefresh = nullptr;

    // Handlers (GUI thread).
    void SettingUpdate() override; // ComPortSettingUpdate
    // Any of the five combo boxes: writes all five into the shown serial interface.
    void ComboBoxEditingDone();
    // Lists the serial ports present in Memo1 and offers them in "Port".
    void UpdatePorts() override;

    // The names of the serial ports present, separated by commas; empty when there are none.
    // Replaceable (tests); GUI thread.
    static std::function<QString()> ListSerialPorts;
    static QString PresentSerialPorts();

    // The port names the "Port" field offers before the ports present.
    static QStringList StandardPortNames();

private:
    void OfferPortNames(const QStringList& present);
};
