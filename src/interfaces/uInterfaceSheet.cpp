#include "interfaces/uInterfaceSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "common/uConvert.h"
#include "common/uFailures.h"
#include "interfaces/uComPort.h"
#include "interfaces/uPorts.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uUDPPort.h"
#include "widgets/uAnchorArea.h"
#include "widgets/uInputMark.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

using namespace uInterfaceSheet;

std::vector<TPortBox*> BoxList;
TPortBox* MarkedBox = nullptr;
TPortBox* CurrentBox = nullptr;
TInterfaceSheet* InterfaceSheet = nullptr;
std::function<QString()> TInterfaceSheet::ListSerialPorts = &TInterfaceSheet::PresentSerialPorts;

// The program's pictures live in the widget library; a static library registers them only
// when asked to.
static void RegisterPictures()
{
    // Outside any namespace: the macro declares the registration function of the library.
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvento);
        return true;
    }();
    (void)registered;
}

namespace {
constexpr uint32_t SheetColor = 0x00D2EAEC;
constexpr uint32_t FrameGray = 0x00808080;
constexpr int BoxHeight = 55;
const QColor FailureTextColor(0xB0, 0x00, 0x00);
constexpr int MaxListedPorts = 100;

const char* const Parities = "NEOMS"; // by ComboBoxParity index

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

TComPort* ComPortOf(TPortBox* box)
{
    return box ? dynamic_cast<TComPort*>(box->Port) : nullptr;
}
TUDPRecv* UdpRecvOf(TPortBox* box)
{
    return box ? dynamic_cast<TUDPRecv*>(box->Port) : nullptr;
}
TUDPSend* UdpSendOf(TPortBox* box)
{
    return box ? dynamic_cast<TUDPSend*>(box->Port) : nullptr;
}
TTcpClient* TcpClientOf(TPortBox* box)
{
    return box ? dynamic_cast<TTcpClient*>(box->Port) : nullptr;
}

// A picture resource by name, ignoring case; a null pixmap when there is none.
QPixmap PictureResource(const QString& name)
{
    RegisterPictures();
    const QStringList entries = QDir(QStringLiteral(":/")).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QPixmap(QStringLiteral(":/") + entry);
    return QPixmap();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Boxes

TPortBox::TPortBox(QWidget* owner)
    : QFrame(InterfaceSheet ? InterfaceSheet->BoxColumn : owner)
{
    BoxList.push_back(this);
    setFrameShape(QFrame::NoFrame);
    SetBackground(this, UnmarkedColor);
    setFocusPolicy(Qt::ClickFocus);
    const int width = InterfaceSheet ? InterfaceSheet->PanelPB->width() : 352;
    setGeometry(0, 0, width, BoxHeight);
    move(0, BoxTop(this));

    // The pictures and labels let clicks through to the box.
    BoxImage = new QLabel(this);
    BoxImage->setGeometry(5, 20, 44, 12);
    TitleLabel = new QLabel(this);
    TitleLabel->move(55, 5);
    InfoLabel = new QLabel(this);
    InfoLabel->move(55, 30);
    for (QLabel* label : {BoxImage, TitleLabel, InfoLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

TPortBox::~TPortBox()
{
    BoxList.erase(std::remove(BoxList.begin(), BoxList.end(), this), BoxList.end());
    if (MarkedBox == this)
        MarkedBox = nullptr;
    if (CurrentBox == this)
        CurrentBox = nullptr;
}

void TPortBox::SetPicture(const QString& resourceName)
{
    BoxImage->setPixmap(PictureResource(resourceName));
}

void TPortBox::ShowInfo(const QString& shownSettings)
{
    QString settings = shownSettings;
    if (Port && Port->GetDroppedCommands() > 0)
        settings += " " + Text(Port->DropNote());
    const QString reason = Port ? Text(Port->GetFailureReason()) : QString();
    setToolTip(reason);
    if (reason.isEmpty()) {
        InfoLabel->setPalette(QPalette()); // the box's own colours again
        InfoLabel->setText(settings);
    } else {
        QPalette palette = InfoLabel->palette();
        palette.setColor(QPalette::WindowText, FailureTextColor);
        InfoLabel->setPalette(palette);
        const int room = std::max(0, width() - InfoLabel->x() - 4);
        const QString text = settings + QStringLiteral(" Fehler: ") + reason;
        InfoLabel->setText(InfoLabel->fontMetrics().elidedText(text, Qt::ElideRight, room));
    }
    InfoLabel->adjustSize();
}

void TPortBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TPortBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        PortBoxClick(this);
}

void TPortBox::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    PortBoxKeyDown(this, key);
    if (key == 0)
        event->accept();
    else
        QFrame::keyPressEvent(event);
}

TPBCom::TPBCom(QWidget* owner) : TPortBox(owner)
{
    BoxKind = 1;
    TitleLabel->setText(QStringLiteral("Serielle Schnittstelle"));
    TitleLabel->adjustSize();
    SetPicture(QStringLiteral("44x12_COM"));
}

void TPBCom::UpdateText()
{
    if (const TComPort* port = dynamic_cast<TComPort*>(Port)) {
        ShowInfo(Text(port->PortName) + " | " + QString::number(port->Baud) + " |");
    }
}

TPBUdpRecv::TPBUdpRecv(QWidget* owner) : TPortBox(owner)
{
    BoxKind = 2;
    TitleLabel->setText(QStringLiteral("IP/UDP Socket für Empfang"));
    TitleLabel->adjustSize();
    SetPicture(QStringLiteral("44x12_UdpRecv"));
}

void TPBUdpRecv::UpdateText()
{
    if (const TUDPRecv* port = dynamic_cast<TUDPRecv*>(Port)) {
        ShowInfo(Text(port->IP) + " | " + Text(port->UdpPort) + " |");
    }
}

TPBUdpSend::TPBUdpSend(QWidget* owner) : TPortBox(owner)
{
    BoxKind = 3;
    TitleLabel->setText(QStringLiteral("IP/UDP Socket zum Senden"));
    TitleLabel->adjustSize();
    SetPicture(QStringLiteral("44x12_UdpSend"));
}

void TPBUdpSend::UpdateText()
{
    if (const TUDPSend* port = dynamic_cast<TUDPSend*>(Port)) {
        ShowInfo(Text(port->IP) + " | " + Text(port->UdpPort) + " |");
    }
}

TPBTcp::TPBTcp(QWidget* owner) : TPortBox(owner)
{
    BoxKind = 4;
    TitleLabel->setText(QStringLiteral("TCP-Client"));
    TitleLabel->adjustSize();
    SetPicture(QStringLiteral("44x12_TCP"));
}

void TPBTcp::UpdateText()
{
    if (const TTcpClient* port = dynamic_cast<TTcpClient*>(Port)) {
        ShowInfo(Text(port->IP) + " | " + Text(port->TcpPort) + " |");
    }
}

// ---------------------------------------------------------------------------------------------
// Box column

int uInterfaceSheet::BoxTop(TPortBox* box)
{
    const auto it = std::find(BoxList.begin(), BoxList.end(), box);
    if (it == BoxList.end())
        return 0;
    int top = 1;
    if (it != BoxList.begin()) {
        const TPortBox* previous = *(it - 1);
        top = previous->y() + previous->height() + 1;
    }
    if (InterfaceSheet)
        InterfaceSheet->SetFrameHeight(top + box->height() + 1);
    return top;
}

void uInterfaceSheet::ArrangeBoxes()
{
    if (BoxList.empty() && InterfaceSheet)
        InterfaceSheet->SetFrameHeight(1);
    for (TPortBox* box : BoxList)
        box->move(box->x(), BoxTop(box));
}

void uInterfaceSheet::UpdateAllBoxes()
{
    for (TPortBox* box : BoxList)
        box->UpdateText();
}

void uInterfaceSheet::UnmarkBox()
{
    if (MarkedBox)
        SetBackground(MarkedBox, TPortBox::UnmarkedColor);
    MarkedBox = nullptr;
    if (InterfaceSheet)
        InterfaceSheet->Notebook1->hide();
}

void uInterfaceSheet::DeleteMarked()
{
    if (!MarkedBox)
        return;
    if (InterfaceSheet)
        InterfaceSheet->Notebook1->hide();
    // Destroy disconnects the interface first; its destructor takes the box off the sheet.
    if (TIxPort* port = MarkedBox->Port)
        port->Destroy();
    MarkedBox = nullptr;
    ArrangeBoxes();
}

void uInterfaceSheet::PortBoxClick(TPortBox* box)
{
    if (MarkedBox)
        SetBackground(MarkedBox, TPortBox::UnmarkedColor);
    MarkedBox = box;
    SetBackground(box, TPortBox::MarkedColor);
    box->setFocus(Qt::MouseFocusReason);
    if (!InterfaceSheet)
        return;
    InterfaceSheet->Notebook1->setCurrentIndex(box->BoxKind - 1);
    CurrentBox = box;
    switch (box->BoxKind) {
    case 1: InterfaceSheet->ComPortSettingUpdate(); break;
    case 2: InterfaceSheet->UDPRecvSettingUpdate(); break;
    case 3: InterfaceSheet->UdpSendSettingUpdate(); break;
    case 4: InterfaceSheet->TcpSettingUpdate(); break;
    default: break;
    }
    InterfaceSheet->Notebook1->show();
}

void uInterfaceSheet::PortBoxKeyDown(TPortBox* /*box*/, int& key)
{
    if (key != Qt::Key_Delete)
        return;
    key = 0;
    DeleteMarked();
}

// ---------------------------------------------------------------------------------------------
// Sheet

TInterfaceSheet::TInterfaceSheet(QWidget* parent) : QWidget(parent)
{
    SetBackground(this, SheetColor);
    auto* area = new TAnchorArea(QSize(906, 498));
    SetBackground(area, SheetColor);
    BackgroundArea = area;
    Background = TAnchorArea::MakeScrollBox(this, area);
    area->installEventFilter(this);
    FailureWatch = TFailureList::Watch([] { UpdateAllBoxes(); });

    PanelPB = new QFrame(area);
    PanelPB->setGeometry(16, 16, 352, 466);
    area->Anchor(PanelPB, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    ScrollBoxPB = new QScrollArea(PanelPB);
    ScrollBoxPB->setFrameShape(QFrame::NoFrame);
    ScrollBoxPB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxPB->setWidgetResizable(true);
    auto* panelLayout = new QVBoxLayout(PanelPB);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ScrollBoxPB);
    BoxColumn = new QWidget;
    SetBackground(BoxColumn, SheetColor);
    ScrollBoxPB->setWidget(BoxColumn);
    BoxColumn->installEventFilter(this);

    Frame = new TShape(BoxColumn);
    Frame->SetBrushColor(FrameGray);
    Frame->SetPenColor(FrameGray);
    Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    Frame->setGeometry(0, 0, PanelPB->width(), 1);

    Notebook1 = new QStackedWidget(area);
    Notebook1->setGeometry(376, 16, 514, 320);
    SetBackground(Notebook1, SheetColor);
    PageComPort = BuildComPage();
    PageUDPRecv = BuildUdpPage(QStringLiteral("UDP Socket für Empfang"), ComboBoxUdpRecvIP,
                               EditUDPRecvPort, Memo2);
    PageUDPSend = BuildUdpPage(QStringLiteral("UDP Socket zum Senden"), ComboBoxUdpSendIP,
                               EditUDPSendPort, Memo3);
    PageTcpClient = BuildTcpPage();
    Notebook1->addWidget(PageComPort);
    Notebook1->addWidget(PageUDPRecv);
    Notebook1->addWidget(PageUDPSend);
    Notebook1->addWidget(PageTcpClient);
    Notebook1->hide();

    connect(EditUDPRecvPort, &QLineEdit::editingFinished, this,
            &TInterfaceSheet::ParamsUDPRecvEditingDone);
    connect(ComboBoxUdpRecvIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TInterfaceSheet::ParamsUDPRecvEditingDone);
    connect(EditUDPSendPort, &QLineEdit::editingFinished, this,
            &TInterfaceSheet::ParamsUdpSendEditingDone);
    connect(ComboBoxUdpSendIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TInterfaceSheet::ParamsUdpSendEditingDone);
    connect(EditTcpPort, &QLineEdit::editingFinished, this, &TInterfaceSheet::ParamsTcpEditingDone);
    connect(ComboBoxTcpIP->lineEdit(), &QLineEdit::editingFinished, this,
            &TInterfaceSheet::ParamsTcpEditingDone);
}

TInterfaceSheet::~TInterfaceSheet()
{
    TFailureList::Unwatch(FailureWatch);
    // The boxes die with the column; interfaces that outlive the sheet lose their box.
    for (TPortBox* box : std::vector<TPortBox*>(BoxList))
        if (box->Port)
            box->Port->PortBox = nullptr;
    if (InterfaceSheet == this)
        InterfaceSheet = nullptr;
}

QStringList TInterfaceSheet::StandardPortNames()
{
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
}

QWidget* TInterfaceSheet::BuildComPage()
{
    auto* page = new QWidget;
    auto* settings = new QGroupBox(QStringLiteral("Serielle Schnittstelle"), page);
    settings->setGeometry(0, 0, 250, 320);
    auto* form = new QFormLayout(settings);
    const auto combo = [&](const QString& caption, const QStringList& items, bool editable) {
        auto* box = new QComboBox(settings);
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        form->addRow(caption, box);
        // A list choice and, for editable boxes, the end of typing finish the edit.
        connect(box, &QComboBox::activated, this, &TInterfaceSheet::ComboBoxEditingDone);
        if (editable)
            connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                    &TInterfaceSheet::ComboBoxEditingDone);
        return box;
    };
    ComboBoxPort = combo(QStringLiteral("Port"), StandardPortNames(), true);
    ComboBoxBaudrate = combo(QStringLiteral("Baudrate"),
                             {"300", "600", "1200", "2400", "4800", "7200", "9600", "14400",
                              "19200", "38400", "57600", "115200", "230400", "460800", "921600"},
                             true);
    ComboBoxDatenbit = combo(QStringLiteral("Datenbit"), {"7", "8"}, false);
    ComboBoxParity = combo(QStringLiteral("Parität"),
                           {"Keine", "Gerade", "Ungerade", "Markierung", "Leerzeichen"}, false);
    ComboBoxStoppbit = combo(QStringLiteral("Stoppbit"), {"1", "2"}, false);
    for (QComboBox* box : {ComboBoxDatenbit, ComboBoxParity, ComboBoxStoppbit})
        box->setCurrentIndex(-1);
    OfferPortNames({});
    CheckBoxComReconnect = ReconnectBox(settings);
    form->addRow(CheckBoxComReconnect);

    auto* available = new QGroupBox(QStringLiteral("Verfügbare Schnittstellen"), page);
    available->setGeometry(258, 0, 256, 320);
    auto* column = new QVBoxLayout(available);
    Memo1 = new QPlainTextEdit(available);
    Memo1->setReadOnly(true);
    ButtonRefresh = new QPushButton(QStringLiteral("Aktualisieren"), available);
    column->addWidget(Memo1);
    column->addWidget(ButtonRefresh);
    connect(ButtonRefresh, &QPushButton::clicked, this, &TInterfaceSheet::ButtonRefreshClick);
    return page;
}

QFormLayout* TInterfaceSheet::AddressPanel(QWidget* page, const QString& title, QComboBox*& ipBox,
                                           QLineEdit*& portEdit)
{
    auto* settings = new QGroupBox(title, page);
    settings->setGeometry(0, 0, 250, 320);
    auto* form = new QFormLayout(settings);
    ipBox = new QComboBox(settings);
    ipBox->setEditable(true);
    ipBox->setInsertPolicy(QComboBox::NoInsert);
    portEdit = new QLineEdit(settings);
    form->addRow(QStringLiteral("IP-Adresse"), ipBox);
    form->addRow(QStringLiteral("Port"), portEdit);
    return form;
}

QCheckBox* TInterfaceSheet::ReconnectBox(QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Automatisch neu verbinden"), parent);
    box->setToolTip(QStringLiteral("Geht die Verbindung verloren, wird etwa jede Sekunde neu "
                                   "verbunden, bis das Gerät wieder da ist oder \"Trennen\" "
                                   "gedrückt wird."));
    connect(box, &QCheckBox::clicked, this, &TInterfaceSheet::ReconnectClicked);
    return box;
}

QWidget* TInterfaceSheet::BuildUdpPage(const QString& title, QComboBox*& ipBox,
                                       QLineEdit*& portEdit, QPlainTextEdit*& memo)
{
    auto* page = new QWidget;
    AddressPanel(page, title, ipBox, portEdit);

    // Kept for the layout of the page; never shown or filled.
    auto* available = new QGroupBox(QStringLiteral("Verfügbare Schnittstellen"), page);
    available->setGeometry(258, 0, 256, 320);
    auto* column = new QVBoxLayout(available);
    memo = new QPlainTextEdit(available);
    memo->setReadOnly(true);
    auto* refresh = new QPushButton(QStringLiteral("Aktualisieren"), available);
    column->addWidget(memo);
    column->addWidget(refresh);
    connect(refresh, &QPushButton::clicked, this, &TInterfaceSheet::ButtonRefreshClick);
    available->hide();
    return page;
}

QWidget* TInterfaceSheet::BuildTcpPage()
{
    auto* page = new QWidget;
    QFormLayout* form = AddressPanel(page, QStringLiteral("TCP-Client"), ComboBoxTcpIP, EditTcpPort);
    CheckBoxTcpReconnect = ReconnectBox(form->parentWidget());
    form->addRow(CheckBoxTcpReconnect);
    return page;
}

void TInterfaceSheet::SetFrameHeight(int height)
{
    Frame->resize(BoxColumn->width(), height);
    BoxColumn->setMinimumHeight(height);
}

bool TInterfaceSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == BoxColumn)
        Frame->resize(BoxColumn->width(), Frame->height());
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    // Presses that a control of the sheet passed on to its parent are not background clicks.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool onBackground =
        (watched == BoxColumn) ||
        (watched == BackgroundArea && !BackgroundArea->childAt(mouse->position().toPoint()));
    if (onBackground && mouse->button() == Qt::LeftButton) {
        BackgroundClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TInterfaceSheet::FinishEditing()
{
    QWidget* field = QApplication::focusWidget();
    if (field && Notebook1->isAncestorOf(field))
        Notebook1->setFocus(Qt::OtherFocusReason);
}

void TInterfaceSheet::BackgroundClick()
{
    UnmarkBox();
}

namespace {
// A baud rate is taken from the digits 0-9 alone; the interface keeps its rate otherwise.
void MarkBaud(QLineEdit* edit)
{
    int32_t baud = 0;
    const bool valid = TextToInt(edit->text().toStdString(), baud);
    MarkInvalid(edit, valid ? QString()
                            : QStringLiteral("Keine gültige Baudrate: nur die Ziffern 0 bis 9"));
}

// A UDP port is a number from 1 to 65535; another one makes the connect fail.
void MarkUdpPort(QLineEdit* edit)
{
    int32_t port = 0;
    const bool valid = TextToInt(edit->text().toStdString(), port) && port >= 1 && port <= 65535;
    MarkInvalid(edit, valid ? QString()
                            : QStringLiteral("Kein gültiger Port: eine Zahl von 1 bis 65535"));
}
} // namespace

void TInterfaceSheet::ComPortSettingUpdate()
{
    TComPort* port = ComPortOf(CurrentBox);
    if (!port)
        return;
    ComboBoxPort->setEditText(Text(port->PortName));
    ComboBoxBaudrate->setEditText(QString::number(port->Baud));
    MarkBaud(ComboBoxBaudrate->lineEdit());
    if (port->DataBits == 7 || port->DataBits == 8)
        ComboBoxDatenbit->setCurrentIndex(port->DataBits - 7);
    if (const char* p = std::strchr(Parities, port->Parity); p && port->Parity != '\0')
        ComboBoxParity->setCurrentIndex(int(p - Parities));
    if (port->StopBits == 0 || port->StopBits == 2)
        ComboBoxStoppbit->setCurrentIndex(port->StopBits / 2);
    CheckBoxComReconnect->setChecked(port->Reconnect);
}

void TInterfaceSheet::ComboBoxEditingDone()
{
    TComPort* port = ComPortOf(CurrentBox);
    if (!port)
        return;
    port->PortName = ComboBoxPort->currentText().toStdString();
    int32_t baud;
    if (TextToInt(ComboBoxBaudrate->currentText().toStdString(), baud))
        port->Baud = baud;
    MarkBaud(ComboBoxBaudrate->lineEdit());
    if (const int i = ComboBoxDatenbit->currentIndex(); i >= 0)
        port->DataBits = 7 + i;
    if (const int i = ComboBoxParity->currentIndex(); i >= 0)
        port->Parity = Parities[i];
    if (const int i = ComboBoxStoppbit->currentIndex(); i >= 0)
        port->StopBits = 2 * i;
    CurrentBox->UpdateText();
}

QString TInterfaceSheet::PresentSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names.join(QLatin1Char(','));
}

void TInterfaceSheet::OfferPortNames(const QStringList& present)
{
    // Refilling the list must not change what the user typed.
    const QString typed = ComboBoxPort->currentText();
    QStringList names = StandardPortNames();
    for (const QString& name : present)
        if (!names.contains(name))
            names << name;
    ComboBoxPort->clear();
    ComboBoxPort->addItems(names);
    ComboBoxPort->setEditText(typed);
}

void TInterfaceSheet::UpdatePorts()
{
    const QString text = ListSerialPorts ? ListSerialPorts() : QString();
    Memo1->clear();
    if (text.isEmpty()) {
        Memo1->appendPlainText(QStringLiteral("Keine Schnittstellen verfügbar"));
        OfferPortNames({});
        return;
    }
    const QStringList names = text.split(QLatin1Char(',')).mid(0, MaxListedPorts);
    for (const QString& name : names)
        Memo1->appendPlainText(name);
    OfferPortNames(names);
}

void TInterfaceSheet::ButtonRefreshClick()
{
    UpdatePorts();
}

void TInterfaceSheet::UDPRecvSettingUpdate()
{
    if (TUDPRecv* port = UdpRecvOf(CurrentBox)) {
        ComboBoxUdpRecvIP->setEditText(Text(port->IP));
        EditUDPRecvPort->setText(Text(port->UdpPort));
        MarkUdpPort(EditUDPRecvPort);
    }
}

void TInterfaceSheet::ParamsUDPRecvEditingDone()
{
    if (TUDPRecv* port = UdpRecvOf(CurrentBox)) {
        port->IP = ComboBoxUdpRecvIP->currentText().toStdString();
        port->UdpPort = EditUDPRecvPort->text().toStdString();
        MarkUdpPort(EditUDPRecvPort);
        CurrentBox->UpdateText();
    }
}

void TInterfaceSheet::UdpSendSettingUpdate()
{
    if (TUDPSend* port = UdpSendOf(CurrentBox)) {
        ComboBoxUdpSendIP->setEditText(Text(port->IP));
        EditUDPSendPort->setText(Text(port->UdpPort));
        MarkUdpPort(EditUDPSendPort);
    }
}

void TInterfaceSheet::ParamsUdpSendEditingDone()
{
    if (TUDPSend* port = UdpSendOf(CurrentBox)) {
        port->IP = ComboBoxUdpSendIP->currentText().toStdString();
        port->UdpPort = EditUDPSendPort->text().toStdString();
        MarkUdpPort(EditUDPSendPort);
        CurrentBox->UpdateText();
    }
}

void TInterfaceSheet::TcpSettingUpdate()
{
    if (TTcpClient* port = TcpClientOf(CurrentBox)) {
        ComboBoxTcpIP->setEditText(Text(port->IP));
        EditTcpPort->setText(Text(port->TcpPort));
        CheckBoxTcpReconnect->setChecked(port->Reconnect);
    }
}

void TInterfaceSheet::ParamsTcpEditingDone()
{
    if (TTcpClient* port = TcpClientOf(CurrentBox)) {
        port->IP = ComboBoxTcpIP->currentText().toStdString();
        port->TcpPort = EditTcpPort->text().toStdString();
        CurrentBox->UpdateText();
    }
}

void TInterfaceSheet::ReconnectClicked(bool on)
{
    if (CurrentBox && CurrentBox->Port)
        CurrentBox->Port->Reconnect = on;
}

// ---------------------------------------------------------------------------------------------
// Hooks

namespace {
TPortBox* MakeBoxFor(TIxPort* port)
{
    if (dynamic_cast<TComPort*>(port))
        return new TPBCom(InterfaceSheet->BoxColumn);
    if (dynamic_cast<TUDPRecv*>(port))
        return new TPBUdpRecv(InterfaceSheet->BoxColumn);
    if (dynamic_cast<TUDPSend*>(port))
        return new TPBUdpSend(InterfaceSheet->BoxColumn);
    if (dynamic_cast<TTcpClient*>(port))
        return new TPBTcp(InterfaceSheet->BoxColumn);
    return nullptr;
}
} // namespace

void InstallInterfaceSheetHooks()
{
    TIxPort::CreateBox = [](TIxPort* port) {
        if (!InterfaceSheet)
            return;
        TPortBox* box = MakeBoxFor(port);
        if (!box)
            return;
        box->Port = port;
        box->UpdateText();
        box->show();
        port->PortBox = box;
    };
    TIxPort::FreeBox = [](TIxPort* port) {
        TPortBox* box = port->PortBox;
        // The box leaves the column at once; the widget goes once the event that led here
        // (a key press on the box itself) has been handled.
        BoxList.erase(std::remove(BoxList.begin(), BoxList.end(), box), BoxList.end());
        if (MarkedBox == box)
            MarkedBox = nullptr;
        if (CurrentBox == box)
            CurrentBox = nullptr;
        box->Port = nullptr;
        box->hide();
        box->deleteLater();
    };
    TIxPort::RefreshBox = [](TIxPort* port) {
        if (port->PortBox)
            port->PortBox->UpdateText();
    };
    TIxPort::BeforeFreeAll = [] {
        if (InterfaceSheet)
            InterfaceSheet->Notebook1->hide();
        MarkedBox = nullptr;
    };
    TIxPort::AfterFreeAll = [] { ArrangeBoxes(); };
}
