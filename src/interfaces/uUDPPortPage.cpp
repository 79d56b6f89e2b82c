/*
 * Joins the two UDP settings pages to the interface each one shows. SettingUpdate copies the
 * interface's address and port into the fields; finishing an edit in either field copies both back
 * and then refreshes the interface's box. Receive and send share the same two templates, which
 * also renew the mark on the port field. The mark is only a hint: an invalid port is stored all
 * the same.
 */
#include "interfaces/uUDPPortPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "common/uConvert.h"
#include "interfaces/uUDPPort.h"
#include "widgets/uInputMark.h"

namespace {
// A UDP port is a number from 1 to 65535; another one makes the connect fail.
void MarkUdpPort(QLineEdit* edit)
{
    int32_t port = 0;
    // The range is tested only if the text is a number: "15005" passes, "0" and "65536" are
    // marked.
    const bool valid = TextToInt(edit->text().toStdString(), port) && port >= 1 && port <= 65535;
    MarkInvalid(edit, valid ? QString()
                            : QStringLiteral("Kein gültiger Port: eine Zahl von 1 bis 65535"));
}

// The address and port of a UDP interface shown in the page's fields.
template <class T>
void ShowAddress(const T& port, QComboBox* ipBox, QLineEdit* portEdit)
{
    // Setting the texts from code does not emit editingFinished, so showing an interface does not
    // write back into it.
    ipBox->setEditText(QString::fromStdString(port.IP));
    portEdit->setText(QString::fromStdString(port.UdpPort));
    MarkUdpPort(portEdit);
}

// The fields written into the interface, both as typed, without any test.
template <class T>
void TakeAddress(T& port, const QComboBox* ipBox, QLineEdit* portEdit)
{
    port.IP = ipBox->currentText().toStdString();
    port.UdpPort = portEdit->text().toStdString();
    MarkUdpPort(portEdit);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// UDP receive

TUDPRecvPage::TUDPRecvPage()
{
    // Must come before the connects below, which need the panel's fields.
    AddressPanel(QStringLiteral("UDP Socket für Empfang"), ComboBoxUdpRecvIP, EditUDPRecvPort);
    QPushButton* refresh = nullptr;
    AvailablePanel(Memo2, refresh)->hide();
    connect(EditUDPRecvPort, &QLineEdit::editingFinished, this,
            &TUDPRecvPage::ParamsUDPRecvEditingDone);
    // The combo box has no editingFinished of its own; its inner line edit sends it.
    connect(ComboBoxUdpRecvIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TUDPRecvPage::ParamsUDPRecvEditingDone);
}

void TUDPRecvPage::SettingUpdate()
{
    if (TUDPRecv* port = ShownPort<TUDPRecv>())
        ShowAddress(*port, ComboBoxUdpRecvIP, EditUDPRecvPort);
}

void TUDPRecvPage::ParamsUDPRecvEditingDone()
{
    if (TUDPRecv* port = ShownPort<TUDPRecv>()) {
        TakeAddress(*port, ComboBoxUdpRecvIP, EditUDPRecvPort);
        // Comes after TakeAddress, so that the box shows the new values.
        UpdateShownBox();
    }
}

// ---------------------------------------------------------------------------------------------
// UDP send

TUDPSendPage::TUDPSendPage()
{
    AddressPanel(QStringLiteral("UDP Socket zum Senden"), ComboBoxUdpSendIP, EditUDPSendPort);
    QPushButton* refresh = nullptr;
    AvailablePanel(Memo3, refresh)->hide();
    connect(EditUDPSendPort, &QLineEdit::editingFinished, this,
            &TUDPSendPage::ParamsUdpSendEditingDone);
    connect(ComboBoxUdpSendIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TUDPSendPage::ParamsUdpSendEditingDone);
}

void TUDPSendPage::SettingUpdate()
{
    if (TUDPSend* port = ShownPort<TUDPSend>())
        ShowAddress(*port, ComboBoxUdpSendIP, EditUDPSendPort);
}

void TUDPSendPage::ParamsUdpSendEditingDone()
{
    // Without a shown send interface the edit is dropped.
    if (TUDPSend* port = ShownPort<TUDPSend>()) {
        TakeAddress(*port, ComboBoxUdpSendIP, EditUDPSendPort);
        UpdateShownBox();
    }
}
