/*
 * Carries address and port both ways between the page's fields and the shown TCP client:
 * SettingUpdate fills the fields, and leaving a field writes them back.
 */
#include "interfaces/uTcpClientPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "interfaces/uTcpClient.h"

TTcpClientPage::TTcpClientPage()
{
    QFormLayout* form = AddressPanel(QStringLiteral("TCP-Client"), ComboBoxTcpIP, EditTcpPort);
    CheckBoxTcpReconnect = ReconnectBox(form->parentWidget());
    form->addRow(CheckBoxTcpReconnect);
    // editingFinished comes from the user's input, not from setText, so SettingUpdate can fill the
    // fields without triggering a write-back.
    connect(EditTcpPort, &QLineEdit::editingFinished, this, &TTcpClientPage::ParamsTcpEditingDone);
    connect(ComboBoxTcpIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TTcpClientPage::ParamsTcpEditingDone);
}

void TTcpClientPage::SettingUpdate()
{
    if (TTcpClient* port = ShownPort<TTcpClient>()) {
        ComboBoxTcpIP->setEditText(QString::fromStdString(port->IP));
        EditTcpPort->setText(QString::fromStdString(port->TcpPort));
        CheckBoxTcpReconnect->setChecked(port->Reconnect);
    }
}

void TTcpClientPage::ParamsTcpEditingDone()
{
    if (TTcpClient* port = ShownPort<TTcpClient>()) {
        // Both texts are stored unchecked, whichever field was left; a bad port shows when the
        // link opens.
        port->IP = ComboBoxTcpIP->currentText().toStdString();
        port->TcpPort = EditTcpPort->text().toStdString();
        UpdateShownBox();
    }
}
