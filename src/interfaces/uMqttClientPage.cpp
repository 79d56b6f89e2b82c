/*
 * Moves the settings of an MQTT interface between the port object and its input fields.
 * SettingUpdate fills the widgets from the port and ParamsEditingDone writes them back; both do
 * nothing when ShownPort yields no MQTT port. Both run MarkFields, which judges the text in the
 * widgets and holds nothing back, so a marked value is stored all the same.
 */
#include "interfaces/uMqttClientPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "interfaces/uHostResolver.h"
#include "interfaces/uMqttClient.h"
#include "widgets/uInputMark.h"

namespace {
// The edit becomes a child of the panel, so Qt deletes it together with the panel.
QLineEdit* AddEdit(QFormLayout* form, const QString& caption)
{
    auto* edit = new QLineEdit(form->parentWidget());
    form->addRow(caption, edit);
    return edit;
}

void Mark(QLineEdit* edit, const std::string& reason)
{
    MarkInvalid(edit, QString::fromStdString(reason));
}
} // namespace

TMqttClientPage::TMqttClientPage()
{
    QFormLayout* form = SettingsPanel(QStringLiteral("MQTT"));
    // Topics are longer than an address: the panel takes the room the page has no other use for.
    form->parentWidget()->setFixedWidth(PanelWidth);
    EditBroker = AddEdit(form, QStringLiteral("Broker"));
    EditPort = AddEdit(form, QStringLiteral("Port"));
    EditSubscribe = AddEdit(form, QStringLiteral("Empfangen von"));
    EditPublish = AddEdit(form, QStringLiteral("Senden an"));
    ComboBoxQos = new QComboBox(form->parentWidget());
    ComboBoxQos->addItems({QStringLiteral("0"), QStringLiteral("1")});
    form->addRow(QStringLiteral("QoS"), ComboBoxQos);
    EditClientId = AddEdit(form, QStringLiteral("Client-ID"));
    EditClientId->setPlaceholderText(QStringLiteral("zufällig"));
    CheckBoxReconnect = ReconnectBox(form->parentWidget());
    form->addRow(CheckBoxReconnect);
    // editingFinished and activated come from the user's input, not from setText or
    // setCurrentIndex, so SettingUpdate can fill field after field without ParamsEditingDone
    // writing a half-filled page back.
    for (QLineEdit* edit : {EditBroker, EditPort, EditSubscribe, EditPublish, EditClientId})
        connect(edit, &QLineEdit::editingFinished, this, &TMqttClientPage::ParamsEditingDone);
    connect(ComboBoxQos, &QComboBox::activated, this, &TMqttClientPage::ParamsEditingDone);
}

void TMqttClientPage::SettingUpdate()
{
    if (TMqttClient* port = ShownPort<TMqttClient>()) {
        EditBroker->setText(QString::fromStdString(port->Broker));
        EditPort->setText(QString::fromStdString(port->BrokerPort));
        EditSubscribe->setText(QString::fromStdString(port->Subscribe));
        EditPublish->setText(QString::fromStdString(port->Publish));
        // A QoS from a file that is neither 0 nor 1 shows no choice until one is made.
        ComboBoxQos->setCurrentIndex(port->Qos == 0 || port->Qos == 1 ? port->Qos : -1);
        EditClientId->setText(QString::fromStdString(port->ClientId));
        CheckBoxReconnect->setChecked(port->Reconnect);
        MarkFields();
    }
}

void TMqttClientPage::ParamsEditingDone()
{
    if (TMqttClient* port = ShownPort<TMqttClient>()) {
        port->Broker = EditBroker->text().toStdString();
        port->BrokerPort = EditPort->text().toStdString();
        port->Subscribe = EditSubscribe->text().toStdString();
        port->Publish = EditPublish->text().toStdString();
        // Index -1 means no choice was made: a port loaded with QoS 2 keeps that 2 while, say,
        // only its broker is edited.
        if (ComboBoxQos->currentIndex() >= 0)
            port->Qos = ComboBoxQos->currentIndex();
        port->ClientId = EditClientId->text().toStdString();
        MarkFields();
        UpdateShownBox();
    }
}

void TMqttClientPage::MarkFields()
{
    // Blanks alone count as no address here, though ParamsEditingDone stores the text untrimmed.
    // An empty reason stands for a usable field.
    Mark(EditBroker, EditBroker->text().trimmed().isEmpty() ? "keine Adresse angegeben" : "");
    Mark(EditPort, PortNumber(EditPort->text().toStdString()) >= 1
                       ? ""
                       : "Kein gültiger Port: eine Zahl von 1 bis 65535");
    Mark(EditSubscribe, TMqttClient::FilterError(EditSubscribe->text().toStdString()));
    Mark(EditPublish, TMqttClient::TopicError(EditPublish->text().toStdString()));
}
