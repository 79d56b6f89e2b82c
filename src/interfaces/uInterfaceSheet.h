#pragma once
// The interface sheet: every interface of PortList as a box in a column on the left; a click
// on a box marks it and opens the settings of its kind on the right, which are written back
// into the interface when the user finishes editing a field. For serial interfaces the sheet
// also lists the serial ports present on this computer.
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TIxPort;
class TShape;

// The box of one interface. Created by the box factory of the interface constructors and
// destroyed with its interface; always a child of the sheet's box column. GUI thread.
class TPortBox : public QFrame {
public:
    explicit TPortBox(QWidget* owner);
    ~TPortBox() override; // leaves BoxList

    int BoxKind = 0;                 // 1 serial, 2 UDP receive, 3 UDP send, 4 TCP client; page = BoxKind - 1
    QLabel* TitleLabel = nullptr;
    QLabel* InfoLabel = nullptr;
    TIxPort* Port = nullptr;         // not owned: the interface owns the box
    QLabel* BoxImage = nullptr;      // the kind's 44 x 12 picture

    // Shows the interface's settings in InfoLabel, and after them why its last connect failed.
    virtual void UpdateText() {}

    // Box colours (0x00BBGGRR).
    static constexpr uint32_t UnmarkedColor = 0x00DEDEDE;
    static constexpr uint32_t MarkedColor = 0x00E1DEC4;

protected:
    void SetPicture(const QString& resourceName);
    // The end of every UpdateText: the settings text, followed in red by the interface's
    // failure reason while it has one (the whole reason in the box's tooltip).
    void ShowInfo(const QString& settings);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TPBCom : public TPortBox {
public:
    explicit TPBCom(QWidget* owner);
    void UpdateText() override; // PortName | Baud |
};

class TPBUdpRecv : public TPortBox {
public:
    explicit TPBUdpRecv(QWidget* owner);
    void UpdateText() override; // IP | UdpPort |
};

class TPBUdpSend : public TPortBox {
public:
    explicit TPBUdpSend(QWidget* owner);
    void UpdateText() override; // IP | UdpPort |
};

class TPBTcp : public TPortBox {
public:
    explicit TPBTcp(QWidget* owner);
    void UpdateText() override; // IP | TcpPort |
};

// All boxes in creation order, the highlighted one and the one whose settings are shown.
extern std::vector<TPortBox*> BoxList;
extern TPortBox* MarkedBox;
extern TPortBox* CurrentBox;

// Box column (GUI thread).
// The unit procedures of the sheet; a namespace of their own, since edit mode has a
// DeleteMarked of its own.
namespace uInterfaceSheet {
int BoxTop(TPortBox* box); // also makes Frame end one pixel below the box
void ArrangeBoxes();
void UpdateAllBoxes();
void UnmarkBox();
void DeleteMarked();
void PortBoxClick(TPortBox* box);
void PortBoxKeyDown(TPortBox* box, int& key);
} // namespace uInterfaceSheet

class TInterfaceSheet : public QWidget {
public:
    explicit TInterfaceSheet(QWidget* parent = nullptr);
    ~TInterfaceSheet() override;
    TInterfaceSheet(const TInterfaceSheet&) = delete;
    TInterfaceSheet& operator=(const TInterfaceSheet&) = delete;

    QScrollArea* Background = nullptr;
    QWidget* BackgroundArea = nullptr; // the scrolled content of Background
    QFrame* PanelPB = nullptr;
    QScrollArea* ScrollBoxPB = nullptr;
    QWidget* BoxColumn = nullptr;      // the scrolled content of ScrollBoxPB: boxes and Frame
    TShape* Frame = nullptr;
    QStackedWidget* Notebook1 = nullptr;

    QWidget* PageComPort = nullptr;
    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxBaudrate = nullptr;
    QComboBox* ComboBoxDatenbit = nullptr;
    QComboBox* ComboBoxParity = nullptr;
    QComboBox* ComboBoxStoppbit = nullptr;
    QCheckBox* CheckBoxComReconnect = nullptr; // "Automatisch neu verbinden"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* ButtonRefresh = nullptr;

    QWidget* PageUDPRecv = nullptr;
    QComboBox* ComboBoxUdpRecvIP = nullptr;
    QLineEdit* EditUDPRecvPort = nullptr;
    QPlainTextEdit* Memo2 = nullptr; // on a hidden panel, never filled

    QWidget* PageUDPSend = nullptr;
    QComboBox* ComboBoxUdpSendIP = nullptr;
    QLineEdit* EditUDPSendPort = nullptr;
    QPlainTextEdit* Memo3 = nullptr; // on a hidden panel, never filled

    QWidget* PageTcpClient = nullptr;
    QComboBox* ComboBoxTcpIP = nullptr;
    QLineEdit* EditTcpPort = nullptr;
    QCheckBox* CheckBoxTcpReconnect = nullptr; // "Automatisch neu verbinden"

    // Handlers (GUI thread).
    void BackgroundClick();
    void ComboBoxEditingDone();
    void ComPortSettingUpdate();
    void UpdatePorts();
    void ButtonRefreshClick();
    void ParamsUDPRecvEditingDone();
    void UDPRecvSettingUpdate();
    void ParamsUdpSendEditingDone();
    void UdpSendSettingUpdate();
    void ParamsTcpEditingDone();
    void TcpSettingUpdate();
    // A click on a page's "Automatisch neu verbinden" sets the flag of the shown interface.
    void ReconnectClicked(bool on);
    void Init() {}
    // A settings field still being edited finishes and writes to its interface, as when the
    // user leaves it: the focus moves to the settings area. GUI thread.
    void FinishEditing();

    // Frame's height; the box column scrolls over it.
    void SetFrameHeight(int height);

    // The names of the serial ports present, separated by commas; empty when there are none.
    // Replaceable (tests); GUI thread.
    static std::function<QString()> ListSerialPorts;
    static QString PresentSerialPorts();

    // The port names the "Port" field offers before the ports present.
    static QStringList StandardPortNames();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildComPage();
    QWidget* BuildUdpPage(const QString& title, QComboBox*& ipBox, QLineEdit*& portEdit,
                          QPlainTextEdit*& memo);
    QWidget* BuildTcpPage();
    // The titled settings panel of a network page with its "IP-Adresse" and "Port" rows.
    QFormLayout* AddressPanel(QWidget* page, const QString& title, QComboBox*& ipBox, QLineEdit*& portEdit);
    QCheckBox* ReconnectBox(QWidget* parent);
    void OfferPortNames(const QStringList& present);

    int FailureWatch = 0; // the boxes follow the failure reasons of their interfaces
};

// The program's interface sheet, created by the start-up routine before any interface.
extern TInterfaceSheet* InterfaceSheet;

// Lets the interfaces get their boxes on InterfaceSheet, and FreeAll hide the settings and
// re-arrange the column. GUI thread, once the sheet exists.
void InstallInterfaceSheetHooks();
