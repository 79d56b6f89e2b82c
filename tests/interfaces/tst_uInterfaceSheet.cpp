// The interface sheet: the box column, marking and deleting, the settings pages and the rules
// by which they write into the interfaces, and the list of serial ports present.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "PortTestSupport.h"
#include "interfaces/InterfaceSheetHost.h"
#include "interfaces/uComPort.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPortPage.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPBlockSocket.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uUDPPortPage.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

using namespace uInterfaceSheet;

namespace {

// A settings page with more rows than the settings area has room for.
class TTallPage : public TPortPage {
public:
    // Twenty rows are enough to overflow the 320 pixel high settings area, so the scroll test can
    // look for the last field outside the viewport. The fields are created on the form's own
    // parent widget, which owns them; Rows only points to them.
    TTallPage()
    {
        QFormLayout* form = SettingsPanel(QStringLiteral("Viele Zeilen"));
        for (int i = 1; i <= 20; ++i) {
            Rows.push_back(new QLineEdit(form->parentWidget()));
            form->addRow(QStringLiteral("Zeile %1").arg(i), Rows.back());
        }
    }
    // Empty because no interface stands behind this page, so there is nothing to write back.
    void SettingUpdate() override {}
    std::vector<QLineEdit*> Rows;
};

// Gives each test its own open interface sheet. Constructing an interface enters it in PortList
// and gives it a box in BoxList, so the tests create interfaces with new and keep no owner for
// them. Clicking a box then marks it, shows the page of its kind and lets the page's fields write
// into that interface.
class InterfaceSheetTest : public ::testing::Test {
protected:
    TInterfaceSheet* Sheet = nullptr;

    void SetUp() override
    {
        Sheet = OpenInterfaceSheet();
    }

    void TearDown() override { CloseInterfaceSheet(Sheet); }

    // A default-constructed point makes QTest click the centre of the widget; tests that need a
    // blank spot pass their own position, in the widget's coordinates.
    static void Click(QWidget* widget, QPoint at = QPoint())
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Types text into a field as the user would and finishes with Enter.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The old text has to go first, or the keys would be added to it. With an empty text only
        // the clearing and Enter remain, which is how the tests enter an empty field.
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static uint32_t ColourOf(const QWidget* box) { return BackgroundOf(box); }

    // Pages are looked up by their class, so these helpers don't depend on the order of the pages
    // in the notebook.
    TComPortPage* ComPage() const { return Sheet->Page<TComPortPage>(); }
    TUDPRecvPage* RecvPage() const { return Sheet->Page<TUDPRecvPage>(); }
    TUDPSendPage* SendPage() const { return Sheet->Page<TUDPSendPage>(); }
};

TEST_F(InterfaceSheetTest, ThreeBoxesStackWithOnePixelLinesAndCloseUpWhenOneIsDeleted)
{
    auto* com = new TComPort();
    auto* recv = new TUDPRecv();
    auto* send = new TUDPSend();
    ASSERT_EQ(BoxList.size(), 3u);
    struct Expected {
        TIxPort* Port;
        int Kind, Top;
        const char *Title, *Info;
    };
    // Boxes are 55 pixels high with a one pixel line above each, so box n, counted from 0, starts
    // at 1 + 56 * n: 1, 57 and 113. The info texts are the settings a newly constructed interface
    // starts with.
    const Expected expected[] = {
        {com, 1, 1, "Serielle Schnittstelle", "COM5 | 115200 |"},
        {recv, 2, 57, "IP/UDP Socket für Empfang", "192.168.2.8 | 15005 |"},
        {send, 3, 113, "IP/UDP Socket zum Senden", "192.168.2.7 | 15005 |"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.Title);
        TPortBox* box = e.Port->PortBox;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Port, e.Port);
        EXPECT_EQ(box->BoxKind, e.Kind);
        EXPECT_EQ(box->geometry(), QRect(0, e.Top, 352, 55));
        EXPECT_EQ(box->TitleLabel->text(), QString::fromUtf8(e.Title));
        EXPECT_EQ(box->InfoLabel->text(), e.Info);
        EXPECT_EQ(ColourOf(box), 0x00DEDEDEu);
        EXPECT_EQ(box->BoxImage->pixmap().size(), QSize(44, 12));
    }
    // Three boxes of 56 pixels with their lines, plus the closing line at the bottom: 3 * 56 + 1 =
    // 169.
    EXPECT_EQ(Sheet->Frame->height(), 169);

    // DeleteMarked works on MarkedBox, so the middle box has to be clicked first. Deleting the
    // middle one shows that the box below moves up from 113 to 57 while the one above stays.
    Click(recv->PortBox);
    EXPECT_EQ(MarkedBox, recv->PortBox);
    DeleteMarked();
    EXPECT_EQ(PortList, (std::vector<TIxPort*>{com, send}));
    EXPECT_EQ(send->PortBox->y(), 57);
    EXPECT_EQ(Sheet->Frame->height(), 113);
    EXPECT_EQ(MarkedBox, nullptr);
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
}

TEST_F(InterfaceSheetTest, BaudTextIsTakenOnlyWhenItIsDigitsAlone)
{
    auto* com = new TComPort();
    Click(com->PortBox);
    ASSERT_TRUE(Sheet->Notebook1->isVisible());
    // Page indices are one less than the box kind: the serial box has kind 1 and its page index 0.
    ASSERT_EQ(Sheet->Notebook1->currentIndex(), 0);
    EXPECT_EQ(ComPage()->ComboBoxBaudrate->currentText(), "115200");
    QLineEdit* baud = ComPage()->ComboBoxBaudrate->lineEdit();
    struct Case {
        const char* Typed;
        int Baud;
    };
    // The cases build on each other. The first moves the rate from 115200 to 9600; the four texts
    // after it are refused, so 9600 has to stand each time. The last one, 1200, shows that a good
    // text is taken again after refused ones.
    for (const Case& c : {Case{"9600", 9600}, Case{"96a0", 9600}, Case{"+9600", 9600},
                          Case{"-300", 9600}, Case{"", 9600}, Case{"1200", 1200}}) {
        SCOPED_TRACE(c.Typed);
        Type(baud, c.Typed);
        EXPECT_EQ(com->Baud, c.Baud);
        EXPECT_EQ(ComPage()->ComboBoxBaudrate->currentText(), c.Typed); // stays as typed
        EXPECT_EQ(com->PortBox->InfoLabel->text(), QString("COM5 | %1 |").arg(c.Baud));
    }
    EXPECT_EQ(ComPage()->ComboBoxBaudrate->count(), 15); // typed texts are not added to the list

    // The port name has no such digit test, and the box line keeps the 1200 left by the last baud
    // case.
    Type(ComPage()->ComboBoxPort->lineEdit(), "ttyUSB0");
    EXPECT_EQ(com->PortName, "ttyUSB0");
    EXPECT_EQ(com->PortBox->InfoLabel->text(), "ttyUSB0 | 1200 |");
}

TEST_F(InterfaceSheetTest, ListChoicesStoreTheirCodesAndTheBoxLineShowsOnlyPortAndBaud)
{
    auto* com = new TComPort();
    com->PortBox->UpdateText();
    Click(com->PortBox);
    EXPECT_EQ(ComPage()->ComboBoxParity->currentText(), "Keine");
    EXPECT_EQ(ComPage()->ComboBoxDatenbit->currentText(), "8");
    EXPECT_EQ(ComPage()->ComboBoxStoppbit->currentText(), "1");

    // The codes in list order after the first entry "Keine". Each Down key moves one entry on and
    // has to store that entry's code at once, without Enter.
    const char expectedParity[] = {'E', 'O', 'M', 'S'};
    for (char parity : expectedParity) {
        QTest::keyClick(ComPage()->ComboBoxParity, Qt::Key_Down);
        EXPECT_EQ(com->Parity, parity);
    }
    // From the last entry, 'S', one step up leads back to 'M', so the caption and the stored code
    // are checked against each other.
    QTest::keyClick(ComPage()->ComboBoxParity, Qt::Key_Up);
    EXPECT_EQ(ComPage()->ComboBoxParity->currentText(), "Markierung");
    EXPECT_EQ(com->Parity, 'M');

    // Data bits go up the list from 8 to 7 and stop bits down from 1 to 2; neither may appear in
    // the box line.
    QTest::keyClick(ComPage()->ComboBoxDatenbit, Qt::Key_Up);
    EXPECT_EQ(com->DataBits, 7);
    QTest::keyClick(ComPage()->ComboBoxStoppbit, Qt::Key_Down);
    EXPECT_EQ(com->StopBits, 2);
    EXPECT_EQ(com->PortBox->InfoLabel->text(), "COM5 | 115200 |");

    // Reopening the box shows what was stored.
    Sheet->BackgroundClick();
    // The background click before this unmarked the box, so this click fills the page anew from
    // the interface.
    Click(com->PortBox);
    EXPECT_EQ(ComPage()->ComboBoxParity->currentText(), "Markierung");
    EXPECT_EQ(ComPage()->ComboBoxDatenbit->currentText(), "7");
    EXPECT_EQ(ComPage()->ComboBoxStoppbit->currentText(), "2");
}

TEST_F(InterfaceSheetTest, UnknownSettingsLeaveTheirFieldAndUnchosenFieldsLeaveTheSetting)
{
    auto* first = new TComPort();
    auto* second = new TComPort();
    // 5 data bits and parity 'X' are expected to find no entry in their lists, so showing this
    // interface can't select anything for them.
    second->DataBits = 5;
    second->Parity = 'X';
    second->StopBits = 1;
    Click(first->PortBox);
    // Leaves "Gerade" in the parity field, a value that differs from the default, so that a field
    // left alone can be told from one that was reset.
    QTest::keyClick(ComPage()->ComboBoxParity, Qt::Key_Down); // first: 'E'
    Click(second->PortBox);
    // Both fields still show what the first interface put there: "Gerade" from its 'E' and its 8
    // data bits. The second interface itself keeps 'X' and 5, as the checks at the end show.
    EXPECT_EQ(ComPage()->ComboBoxParity->currentText(), "Gerade");
    EXPECT_EQ(ComPage()->ComboBoxDatenbit->currentText(), "8");

    // Nothing chosen at all: a fresh sheet's list fields are empty and keep the settings.
    ComPage()->ComboBoxDatenbit->setCurrentIndex(-1);
    // Index -1 is Qt's "no entry selected" for a combo box.
    ComPage()->ComboBoxParity->setCurrentIndex(-1);
    ComPage()->ComboBoxStoppbit->setCurrentIndex(-1);
    // Typing a baud rate makes the page write its settings. Only the rate may change; the three
    // lists without a choice must not overwrite 5, 'X' and 1.
    Type(ComPage()->ComboBoxBaudrate->lineEdit(), "300");
    EXPECT_EQ(second->Baud, 300);
    EXPECT_EQ(second->DataBits, 5);
    EXPECT_EQ(second->Parity, 'X');
    EXPECT_EQ(second->StopBits, 1);
}

TEST_F(InterfaceSheetTest, ClickingAUdpSendBoxAfterASerialBoxSwitchesAndFillsThePage)
{
    auto* com = new TComPort();
    auto* send = new TUDPSend();
    // Set directly on the interface before its box is clicked, so the page can show these values
    // only by reading them from the interface at the click.
    send->IP = "127.0.0.1";
    send->UdpPort = "15007";
    Click(com->PortBox);
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), ComPage());
    EXPECT_EQ(ColourOf(com->PortBox), 0x00E1DEC4u);

    Click(send->PortBox);
    EXPECT_EQ(MarkedBox, send->PortBox);
    EXPECT_EQ(CurrentBox, send->PortBox);
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), SendPage());
    EXPECT_TRUE(Sheet->Notebook1->isVisible());
    EXPECT_EQ(SendPage()->ComboBoxUdpSendIP->currentText(), "127.0.0.1");
    EXPECT_EQ(SendPage()->EditUDPSendPort->text(), "15007");
    // Only one box is marked at a time: the serial box returns to the plain colour when the send
    // box takes the marked one.
    EXPECT_EQ(ColourOf(com->PortBox), 0x00DEDEDEu);
    EXPECT_EQ(ColourOf(send->PortBox), 0x00E1DEC4u);
    EXPECT_TRUE(send->PortBox->hasFocus()); // so that the Delete key reaches it

    // Address and port are taken as typed, without any test.
    Type(SendPage()->EditUDPSendPort, "abc");
    // Neither "abc" as a port nor an IPv6 address is turned away here; both reach the interface
    // and its box line. The serial interface shown before must stay untouched, which the last
    // check covers.
    Type(SendPage()->ComboBoxUdpSendIP->lineEdit(), "::1");
    EXPECT_EQ(send->UdpPort, "abc");
    EXPECT_EQ(send->IP, "::1");
    EXPECT_EQ(send->PortBox->InfoLabel->text(), "::1 | abc |");
    EXPECT_EQ(com->PortName, "COM5");
}

// A baud rate or UDP port that is not in effect stays in its field, marked with a red frame
// and the reason, until it is corrected or another interface is shown.
TEST_F(InterfaceSheetTest, ABadBaudRateOrPortIsMarkedWithItsReasonUntilCorrected)
{
    auto* com = new TComPort();
    auto* send = new TUDPSend();
    // The frame of the field, or of the combo box that holds it.
    const auto redFrame = [](QLineEdit* edit) {
        // An editable combo box draws the frame around its line edit, so the combo box is the
        // widget to look at; a plain field has its own frame. The pixel is taken at the left edge,
        // halfway up, clear of the corners.
        QWidget* framed = qobject_cast<QComboBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
        const QColor left = framed->grab().toImage().pixelColor(0, framed->height() / 2);
        return left.red() > 150 && left.green() < 80 && left.blue() < 80;
    };
    // The bad values lie just outside what is accepted: 65536 is one above the highest UDP port
    // and 0 one below the lowest. The good value of the last case, 1, is the lowest port itself.
    const struct {
        const char* Name;
        TPortBox* Box;
        QLineEdit* Edit;
        const char* Bad;
        const char* Good;
    } cases[] = {
        {"baud", com->PortBox, ComPage()->ComboBoxBaudrate->lineEdit(), "96a0", "9600"},
        {"port", send->PortBox, SendPage()->EditUDPSendPort, "65536", "15007"},
        {"port zero", send->PortBox, SendPage()->EditUDPSendPort, "0", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(c.Box);
        // The field has to start unmarked. In the last case this also shows that the correction to
        // 15007 in the case before removed the mark.
        EXPECT_FALSE(redFrame(c.Edit));
        Type(c.Edit, c.Bad);
        EXPECT_EQ(c.Edit->text(), c.Bad);
        EXPECT_TRUE(redFrame(c.Edit));
        EXPECT_FALSE(c.Edit->toolTip().isEmpty());
        Type(c.Edit, c.Good);
        EXPECT_FALSE(redFrame(c.Edit));
        EXPECT_TRUE(c.Edit->toolTip().isEmpty());
    }
    // The values left by the last correction of each field: 9600 for the rate and "1", not 15007,
    // for the port.
    EXPECT_EQ(com->Baud, 9600);
    EXPECT_EQ(send->UdpPort, "1");

    // Shown again, an interface whose stored port is out of range is marked at once.
    Type(SendPage()->EditUDPSendPort, "70000");
    // Going to the serial box and back makes the send page fill itself from the stored "70000", so
    // the mark comes from showing the interface and not from typing.
    Click(com->PortBox);
    Click(send->PortBox);
    EXPECT_TRUE(redFrame(SendPage()->EditUDPSendPort));
}

TEST_F(InterfaceSheetTest, UdpReceivePageWritesItsInterface)
{
    auto* recv = new TUDPRecv();
    Click(recv->PortBox);
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), RecvPage());
    // The address the interface was constructed with, read before typing replaces it.
    EXPECT_EQ(RecvPage()->ComboBoxUdpRecvIP->currentText(), "192.168.2.8");
    Type(RecvPage()->ComboBoxUdpRecvIP->lineEdit(), "127.0.0.1");
    Type(RecvPage()->EditUDPRecvPort, "15009");
    EXPECT_EQ(recv->IP, "127.0.0.1");
    EXPECT_EQ(recv->UdpPort, "15009");
    EXPECT_EQ(recv->PortBox->InfoLabel->text(), "127.0.0.1 | 15009 |");
}

TEST_F(InterfaceSheetTest, ClickOnTheBackgroundUnmarksButClicksOnTheSettingsDoNot)
{
    auto* com = new TComPort();
    Click(com->PortBox);
    // The notebook is 514 by 320 pixels, so this point lies near its lower right corner.
    Click(Sheet->Notebook1, QPoint(500, 300)); // blank part of the settings page
    EXPECT_EQ(MarkedBox, com->PortBox);
    EXPECT_TRUE(Sheet->Notebook1->isVisible());

    // With a single box the frame ends at 57 pixels, so a click at a height of 300 meets the empty
    // column.
    Click(Sheet->BoxColumn, QPoint(100, 300)); // below the last box
    EXPECT_EQ(MarkedBox, nullptr);
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
    EXPECT_EQ(ColourOf(com->PortBox), 0x00DEDEDEu);

    // The click before removed the mark, so the box is marked again to give the next click
    // something to undo.
    Click(com->PortBox);
    // The box panel ends at x = 368 and the settings area at y = 336, so (600, 450) is right of
    // the one and below the other.
    Click(Sheet->BackgroundArea, QPoint(600, 450)); // the sheet itself, beside the panels
    EXPECT_EQ(MarkedBox, nullptr);
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
}

TEST_F(InterfaceSheetTest, DeleteKeyOnTheMarkedBoxDeletesItsInterface)
{
    auto* first = new TComPort();
    auto* second = new TUDPSend();
    // A QPointer turns null when its widget is destroyed, so the box can be checked after the
    // deletion without touching freed memory.
    QPointer<TPortBox> box = second->PortBox;
    Click(box);
    QTest::keyClick(box, Qt::Key_A); // other keys are left alone
    ASSERT_EQ(PortList.size(), 2u);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(PortList, (std::vector<TIxPort*>{first}));
    EXPECT_EQ(BoxList, (std::vector<TPortBox*>{first->PortBox}));
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
    // Deletions asked for with deleteLater wait for the event loop. They are delivered here by
    // hand, so that the box is gone before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(Sheet->Frame->height(), 57);
}

TEST_F(InterfaceSheetTest, DeletingAConnectedInterfaceDisconnectsItFirst)
{
    auto* recv = new TUDPRecv();
    recv->IP = "127.0.0.1";
    {
        TUDPBlockSocket probe; // a port that is free now
        // Port "0" lets the system pick a free port. The block ends the probe's life before the
        // receiver connects, as the two would otherwise compete for the same address and port.
        probe.Bind("127.0.0.1", "0");
        recv->UdpPort = std::to_string(probe.LocalPort());
    }
    ASSERT_TRUE(PortTest::ConnectNow(recv));
    recv->Start();
    // Read while the interface still exists; after DeleteMarked the recv pointer must not be used.
    const int localPort = recv->LocalPort();
    Click(recv->PortBox);
    DeleteMarked();
    EXPECT_TRUE(PortList.empty());
    // Without boxes only the single frame line remains: 0 * 56 + 1.
    EXPECT_EQ(Sheet->Frame->height(), 1);
    TUDPBlockSocket again; // the port is free: the socket was closed and the reader joined
    again.Bind("127.0.0.1", std::to_string(localPort));
    EXPECT_EQ(again.LastError, 0);
}

TEST_F(InterfaceSheetTest, ABoxCountsTheCommandsItsDeviceDidNotTakeUntilTheNextConnect)
{
    // Since nobody reads the other end, what is sent piles up until the port has no room left and
    // starts to drop commands.
    PortTest::TPty pty; // the device never reads
    ASSERT_TRUE(pty.Ok());
    auto* com = new TComPort();
    com->PortName = pty.SlavePath;
    ASSERT_TRUE(PortTest::ConnectNow(com));
    com->Start();
    UpdateAllBoxes(); // the port name set above
    const QString settings = QString::fromStdString(pty.SlavePath) + " | 115200 |";
    EXPECT_EQ(com->PortBox->InfoLabel->text(), settings);
    char command[16];
    // How much is taken before the first drop depends on the system's buffers, so the loop sends
    // until three commands are dropped. The upper limit ends it if none ever are, and the check
    // after the loop then fails.
    for (int i = 0; i < 1000000 && com->GetDroppedCommands() < 3; ++i) {
        // Six digits hold every i up to 999999, so a command is 10 characters plus the terminating
        // zero and fits the 16 bytes.
        std::snprintf(command, sizeof command, "#1F%06d;", i);
        com->Send(command);
    }
    const size_t dropped = com->GetDroppedCommands();
    ASSERT_GE(dropped, 3u);
    const QString shown = settings + QString(" verworfen: %1 Befehle").arg(dropped);
    // The note appears without any call from the test, so the event loop has to run until the
    // label shows the count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->PortBox->InfoLabel->text() == shown; }, 20000))
        << com->PortBox->InfoLabel->text().toStdString();
    const QRect label = com->PortBox->InfoLabel->geometry();
    EXPECT_LE(label.right(), com->PortBox->width()) << "the whole note is in the box";

    com->Disconnect();
    // The same interface is connected again, so the note can only vanish because its count starts
    // anew. The label must return to exactly the settings text.
    ASSERT_TRUE(PortTest::ConnectNow(com));
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->PortBox->InfoLabel->text() == settings; }, 20000))
        << "a new connect counts afresh";
}

TEST_F(InterfaceSheetTest, FreeAllHidesTheSettingsAndLeavesTheFrameLine)
{
    new TComPort();
    auto* send = new TUDPSend();
    // Marks a box and opens the settings, so that FreeAll has both to clear.
    Click(send->PortBox);
    TIxPort::FreeAll();
    EXPECT_TRUE(PortList.empty());
    EXPECT_TRUE(BoxList.empty());
    EXPECT_EQ(MarkedBox, nullptr);
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
    EXPECT_EQ(Sheet->Frame->height(), 1);
}

TEST_F(InterfaceSheetTest, ListsTheSerialPortsPresent)
{
    // ListSerialPorts is a replaceable function shared by all pages; it is kept here and put back
    // at the end, so later tests see the real one.
    const auto saved = TComPortPage::ListSerialPorts;
    struct Case {
        QString Present;
        QStringList Shown;
    };
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << QString("ttyS%1").arg(i);
    // The names arrive as one comma-separated text. An empty text gives a notice instead of an
    // empty list, and of 150 names only the first 100, ttyS0 to ttyS99, are shown.
    const Case cases[] = {
        {"", {"Keine Schnittstellen verfügbar"}},
        {"ttyUSB0", {"ttyUSB0"}},
        {"ttyS0,ttyUSB0,ttyACM1", {"ttyS0", "ttyUSB0", "ttyACM1"}},
        {many.join(','), many.mid(0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Present.left(40).toStdString());
        // The function refers to c, which lives for one pass of the loop only; it is replaced in
        // each pass and again right after the loop.
        TComPortPage::ListSerialPorts = [&c] { return c.Present; };
        Click(ComPage()->ButtonRefresh, ComPage()->ButtonRefresh->rect().center());
        EXPECT_EQ(ComPage()->Memo1->toPlainText().split('\n'), c.Shown);
    }
    TComPortPage::ListSerialPorts = [] { return QString("ttyUSB0"); };
    // A text typed by the user must survive when UpdatePorts fills the list again.
    ComPage()->ComboBoxPort->setEditText("COM7");
    Sheet->UpdatePorts();
    // The fixed names COM1 to COM20 take the indices 0 to 19, so the first port found present
    // follows at index 20.
    EXPECT_EQ(ComPage()->ComboBoxPort->itemText(0), "COM1");
    EXPECT_EQ(ComPage()->ComboBoxPort->itemText(19), "COM20");
    EXPECT_EQ(ComPage()->ComboBoxPort->itemText(20), "ttyUSB0");
    EXPECT_EQ(ComPage()->ComboBoxPort->currentText(), "COM7");
    TComPortPage::ListSerialPorts = saved;
}

TEST_F(InterfaceSheetTest, UpdateAllBoxesShowsSettingsChangedBehindTheSheet)
{
    auto* com = new TComPort();
    auto* recv = new TUDPRecv();
    com->PortName = "ttyACM0";
    com->Baud = 57600;
    recv->IP = "127.0.0.1";
    // Writing to the interfaces directly doesn't go through a page, so the box lines are brought
    // up to date by this call. The receiver's port was not changed and still reads 15005.
    UpdateAllBoxes();
    EXPECT_EQ(com->PortBox->InfoLabel->text(), "ttyACM0 | 57600 |");
    EXPECT_EQ(recv->PortBox->InfoLabel->text(), "127.0.0.1 | 15005 |");
}

TEST_F(InterfaceSheetTest, SheetLayout)
{
    EXPECT_EQ(BackgroundOf(Sheet->BackgroundArea), 0x00D2EAECu);
    EXPECT_EQ(Sheet->PanelPB->geometry(), QRect(16, 16, 352, 466));
    EXPECT_EQ(Sheet->Notebook1->geometry(), QRect(376, 16, 514, 320));
    EXPECT_EQ(Sheet->Frame->height(), 1);
    EXPECT_EQ(QColorToColor(Sheet->Frame->BrushColor), 0x00808080u);
    EXPECT_FALSE(Sheet->Notebook1->isVisible());
    // The panel keeps 16 pixels above and below: 598 - 32 = 566 high. The settings area must keep
    // its size and place.
    Sheet->resize(906, 598); // the box panel follows the sheet's bottom edge
    // Lets the pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Sheet->PanelPB->geometry(), QRect(16, 16, 352, 566));
    EXPECT_EQ(Sheet->Notebook1->geometry(), QRect(376, 16, 514, 320));
}

// The pages of the kinds fit the settings area; a page with more rows scrolls to its last row
// and keeps its width.
TEST_F(InterfaceSheetTest, ASettingsPageScrollsOnlyWhenItsRowsNeedMoreRoomThanTheArea)
{
    // No box is marked, so the notebook is still hidden, and a scroll bar inside a hidden parent
    // would report itself invisible whatever the page needs.
    Sheet->Notebook1->show();
    for (TPortPage* page : Sheet->Pages) {
        SCOPED_TRACE(page->Content->findChild<QGroupBox*>()->title().toStdString());
        Sheet->Notebook1->setCurrentWidget(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->size(), Sheet->Notebook1->size());
        EXPECT_FALSE(page->verticalScrollBar()->isVisible());
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
    }

    auto* tall = new TTallPage;
    // The notebook takes ownership of the page, so the test doesn't delete it.
    Sheet->Notebook1->addWidget(tall);
    Sheet->Notebook1->setCurrentWidget(tall);
    QCoreApplication::processEvents();
    EXPECT_EQ(tall->size(), Sheet->Notebook1->size());
    EXPECT_TRUE(tall->verticalScrollBar()->isVisible());
    // The vertical bar takes room from the rows, which must not bring up a horizontal one.
    EXPECT_FALSE(tall->horizontalScrollBar()->isVisible());
    QLineEdit* last = tall->Rows.back();
    // Moves the last field's rectangle into the viewport's coordinates and asks for all of it to
    // be inside, so a partly visible row doesn't count.
    const auto shown = [&] {
        const QRect onViewport(last->mapTo(tall->viewport(), QPoint()), last->size());
        return tall->viewport()->rect().contains(onViewport);
    };
    // Checked before scrolling, since otherwise the check at the maximum would also hold for a
    // page that needs no scrolling.
    EXPECT_FALSE(shown());
    tall->verticalScrollBar()->setValue(tall->verticalScrollBar()->maximum());
    EXPECT_TRUE(shown());
}

} // namespace
