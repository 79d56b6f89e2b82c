/*
 * Lets the user edit the shown serial interface and see which ports are present. SettingUpdate
 * copies the interface's settings into the boxes, and ComboBoxEditingDone writes the five combo
 * boxes back as soon as an edit is finished. Data bits, parity and stop bits travel as list
 * indexes, so both methods must use the same mapping as the lists built in the constructor.
 * UpdatePorts fills the memo and extends the port list without touching the chosen name.
 */
#include "interfaces/uComPortPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSerialPortInfo>
#include <cstring>

#include "common/uConvert.h"
#include "interfaces/uComPort.h"
#include "widgets/uInputMark.h"

std::function<QString()> TComPortPage::ListSerialPorts = &TComPortPage::PresentSerialPorts;

namespace {
constexpr int MaxListedPorts = 100;

const char* const Parities = "NEOMS"; // by ComboBoxParity index

// A baud rate is taken from the digits 0-9 alone; the interface keeps its rate otherwise.
void MarkBaud(QLineEdit* edit)
{
    // Only whether the text parses matters here; the number itself is not used.
    int32_t baud = 0;
    const bool valid = TextToInt(edit->text().toStdString(), baud);
    MarkInvalid(edit, valid ? QString()
                            : QStringLiteral("Keine gültige Baudrate: nur die Ziffern 0 bis 9"));
}
} // namespace

TComPortPage::TComPortPage()
{
    QFormLayout* form = SettingsPanel(QStringLiteral("Serielle Schnittstelle"));
    QWidget* settings = form->parentWidget();
    // Both signals below come from the user's actions, not from setCurrentIndex or setEditText, so
    // SettingUpdate can fill the boxes one by one without half of them being written back.
    const auto combo = [&](const QString& caption, const QStringList& items, bool editable) {
        auto* box = new QComboBox(settings);
        box->setEditable(editable);
        // Otherwise pressing Return would add the typed text to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        form->addRow(caption, box);
        // A list choice and, for editable boxes, the end of typing finish the edit.
        connect(box, &QComboBox::activated, this, &TComPortPage::ComboBoxEditingDone);
        if (editable)
            connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                    &TComPortPage::ComboBoxEditingDone);
        return box;
    };
    ComboBoxPort = combo(QStringLiteral("Port"), StandardPortNames(), true);
    ComboBoxBaudrate = combo(QStringLiteral("Baudrate"),
                             {"300", "600", "1200", "2400", "4800", "7200", "9600", "14400",
                              "19200", "38400", "57600", "115200", "230400", "460800", "921600"},
                             true);
    ComboBoxDatenbit = combo(QStringLiteral("Datenbit"), {"7", "8"}, false);
    // The order must match Parities: "Ungerade" has index 2 and stores 'O'.
    ComboBoxParity = combo(QStringLiteral("Parität"),
                           {"Keine", "Gerade", "Ungerade", "Markierung", "Leerzeichen"}, false);
    ComboBoxStoppbit = combo(QStringLiteral("Stoppbit"), {"1", "2"}, false);
    // Adding items selects the first one. Index -1 undoes that, and ComboBoxEditingDone leaves a
    // setting alone while its box has no choice.
    for (QComboBox* box : {ComboBoxDatenbit, ComboBoxParity, ComboBoxStoppbit})
        box->setCurrentIndex(-1);
    OfferPortNames({});
    CheckBoxComReconnect = ReconnectBox(settings);
    form->addRow(CheckBoxComReconnect);

    AvailablePanel(Memo1, ButtonRefresh);
}

QStringList TComPortPage::StandardPortNames()
{
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
}

void TComPortPage::SettingUpdate()
{
    TComPort* port = ShownPort<TComPort>();
    if (!port)
        return;
    ComboBoxPort->setEditText(QString::fromStdString(port->PortName));
    ComboBoxBaudrate->setEditText(QString::number(port->Baud));
    // Setting the text from code does not send editingFinished, so the mark is brought up to date
    // by hand.
    MarkBaud(ComboBoxBaudrate->lineEdit());
    if (port->DataBits == 7 || port->DataBits == 8)
        ComboBoxDatenbit->setCurrentIndex(port->DataBits - 7);
    // strchr also finds the terminating zero, which would give index 5, past the last entry; hence
    // the test for '\0'.
    if (const char* p = std::strchr(Parities, port->Parity); p && port->Parity != '\0')
        ComboBoxParity->setCurrentIndex(int(p - Parities));
    // Code 0 selects "1" at index 0 and code 2 selects "2" at index 1; ComboBoxEditingDone
    // reverses this with 2 * i.
    if (port->StopBits == 0 || port->StopBits == 2)
        ComboBoxStoppbit->setCurrentIndex(port->StopBits / 2);
    CheckBoxComReconnect->setChecked(port->Reconnect);
}

void TComPortPage::ComboBoxEditingDone()
{
    TComPort* port = ShownPort<TComPort>();
    if (!port)
        return;
    port->PortName = ComboBoxPort->currentText().toStdString();
    int32_t baud;
    // Text that does not parse leaves the old rate in place, and baud, which has no initial value,
    // is then never read.
    if (TextToInt(ComboBoxBaudrate->currentText().toStdString(), baud))
        port->Baud = baud;
    MarkBaud(ComboBoxBaudrate->lineEdit());
    if (const int i = ComboBoxDatenbit->currentIndex(); i >= 0)
        port->DataBits = 7 + i;
    if (const int i = ComboBoxParity->currentIndex(); i >= 0)
        port->Parity = Parities[i];
    if (const int i = ComboBoxStoppbit->currentIndex(); i >= 0)
        port->StopBits = 2 * i;
    UpdateShownBox();
}

QString TComPortPage::PresentSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names.join(QLatin1Char(','));
}

void TComPortPage::OfferPortNames(const QStringList& present)
{
    // Refilling the list must not change what the user typed.
    const QString typed = ComboBoxPort->currentText();
    QStringList names = StandardPortNames();
    // A present "COM3" is already among the standard names and is not added again, while "ttyUSB0"
    // follows after "COM20".
    for (const QString& name : present)
        if (!names.contains(name))
            names << name;
    ComboBoxPort->clear();
    ComboBoxPort->addItems(names);
    // Has to come last, because clearing and refilling the list replace the text in the field.
    ComboBoxPort->setEditText(typed);
}

void TComPortPage::UpdatePorts()
{
    const QString text = ListSerialPorts ? ListSerialPorts() : QString();
    Memo1->clear();
    // Handled before the split, since splitting an empty text would give one empty name rather
    // than none.
    if (text.isEmpty()) {
        Memo1->appendPlainText(QStringLiteral("Keine Schnittstellen verfügbar"));
        OfferPortNames({});
        return;
    }
    // The limit applies to the memo and the "Port" list alike, so that list holds at most 20 + 100
    // names.
    const QStringList names = text.split(QLatin1Char(',')).mid(0, MaxListedPorts);
    for (const QString& name : names)
        Memo1->appendPlainText(name);
    OfferPortNames(names);
}
