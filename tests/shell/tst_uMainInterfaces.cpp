// Interfaces, console and terminal inside a started program: the default interface, the add
// and remove buttons, the sheets they live on, their project-file sections, and a whole session
// with a pseudo-terminal and a loopback UDP socket playing the device.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <mutex>

#include "ProgramFixture.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxNumericDisp.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uUDPPortPage.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "shell/IconButton.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSheet.h"
#include "views/uViewLook.h"
#include "widgets/uInputMark.h"

namespace {

// A started program whose serial readers report their "LastError:" messages into a list
// instead of a modal box.
class ProgramInterfacesTest : public ProgramFixture {
protected:
    // The base class starts the program first, then the message hook is replaced. The lock covers
    // just the push: closed() runs after it is released, so nothing that closed() does can meet
    // the held mutex. Calling it stands for the user closing the box.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        TComPort::ShowMessage = [this](const std::string& text, std::function<void()> closed) {
            {
                std::lock_guard lock(Mutex);
                Messages.push_back(text);
            }
            closed();
        };
    }

    // Returns a copy made under the lock, so a test can compare it while readers may still be
    // adding messages.
    std::vector<std::string> Presented()
    {
        std::lock_guard lock(Mutex);
        return Messages;
    }

    // The indexes used by the tests: 0 and 1 show the run sheet, 2 the console, 3 the terminal, 4
    // the interface sheet. A real click takes the user's way through the tab instead of calling
    // SelectTab.
    static void ClickTab(int index)
    {
        QTest::mouseClick(TabBar->Tabs[index], Qt::LeftButton, {}, QPoint(30, 12));
    }

    // Without a point QTest clicks the middle of the widget.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Types into a field as the user would and finishes the edit with Enter.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The selection makes the typed text replace the old content instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static QString InfoOf(const TPortBox* box) { return box->InfoLabel->text(); }

    // The first numeric display in list order, or nullptr if there is none.
    static TIxNumericDisp* StartingDisplay()
    {
        for (TIxElementBase* element : ElementList)
            if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
                return display;
        return nullptr;
    }

    // Keeps the GUI thread's event loop (and with it the connection control) running until the
    // condition holds or the time is up.
    static bool ProcessUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        // Returns as soon as the condition holds, so the long default limit costs time just when a
        // test fails.
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // The project file lines, without their CR LF ends.
    static QStringList FileLines(const QString& path)
    {
        // A file that cannot be opened gives an empty list, which the size checks of the caller
        // catch. Empty parts are skipped, so "a\r\nb\r\n" gives two lines and not a third empty
        // one; blank lines in the file are therefore not seen.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Guards Messages, which the message hook fills and Presented() reads.
    std::mutex Mutex;
    std::vector<std::string> Messages;
};

TEST_F(ProgramInterfacesTest, AFreshProgramHasExactlyOneDefaultSerialInterfaceWithItsBox)
{
    ASSERT_EQ(PortList.size(), 1u);
    auto* com = dynamic_cast<TComPort*>(PortList[0]);
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->FileSet, TComPort::ClassFileSet);
    ASSERT_EQ(BoxList.size(), 1u);
    EXPECT_EQ(com->PortBox, BoxList[0]);
    EXPECT_EQ(BoxList[0]->TitleLabel->text(), QStringLiteral("Serielle Schnittstelle"));
    EXPECT_EQ(InfoOf(BoxList[0]), QStringLiteral("ttyUSB0 | 115200 |"));
    // The pages belong to a marked box, and at the start none is marked.
    EXPECT_TRUE(InterfaceSheet->Notebook1->isHidden());
    // The casts give the list one common element type, without which the braces could not be
    // looped over.
    for (QWidget* sheet : {static_cast<QWidget*>(InterfaceSheet), static_cast<QWidget*>(TerminalSheet),
                           static_cast<QWidget*>(ConsoleSheet)}) {
        EXPECT_EQ(sheet->parentWidget(), MainForm->Panel1);
        // isHidden asks for the widget's own state; isVisible would also be false if just a parent
        // were hidden.
        EXPECT_TRUE(sheet->isHidden());
    }
}

TEST_F(ProgramInterfacesTest, TheAddButtonsAddAnInterfaceOfTheirKindBelowTheOthers)
{
    // The sheet has to be shown first, because the new boxes are checked with isVisible, which
    // needs visible parents.
    ClickTab(4);
    const struct {
        QToolButton* button;
        int kind;
        const char* info;
    } cases[] = {{MainForm->PortAddButtonOf("IXCOMPORT"), 1, "ttyUSB0 | 115200 |"},
                 {MainForm->PortAddButtonOf("IXUDPRECV"), 2, "192.168.2.8 | 15005 |"},
                 {MainForm->PortAddButtonOf("IXUDPSEND"), 3, "192.168.2.7 | 15005 |"},
                 {MainForm->PortAddButtonOf("IXTCPCLIENT"), 4, "127.0.0.1 | 15005 |"}};
    // Starts at 1, the default serial interface, and is raised in the size check after each click.
    size_t count = PortList.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Click(c.button);
        ASSERT_EQ(PortList.size(), ++count);
        ASSERT_EQ(BoxList.size(), count);
        TPortBox* box = BoxList.back();
        EXPECT_EQ(box->Port, PortList.back());
        EXPECT_EQ(box->BoxKind, c.kind);
        EXPECT_EQ(InfoOf(box), QString::fromUtf8(c.info));
        // Boxes stand 56 pixels apart and begin at 1: after the first click count is 2 and the new
        // box is at 57, after the fourth it is 5 and the box is at 225.
        EXPECT_EQ(box->y(), 1 + 56 * int(count - 1));
        EXPECT_TRUE(box->isVisible());
    }
}

TEST_F(ProgramInterfacesTest, EachTabShowsExactlyItsOwnSheet)
{
    // Neighbouring rows name different sheets, so each click has to hide one sheet and show
    // another. Tabs 0 and 1 share the run sheet, and the interface sheet is entered twice, from
    // the terminal and from the run sheet.
    const struct {
        int tab;
        QWidget* shown;
    } cases[] = {{2, ConsoleSheet}, {3, TerminalSheet}, {4, InterfaceSheet},
                 {0, RunSheet},     {4, InterfaceSheet}, {1, RunSheet}};
    const QWidget* sheets[] = {RunSheet, ConsoleSheet, TerminalSheet, InterfaceSheet};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ClickTab(c.tab);
        // Checks the hidden sheets as well as the shown one, so two sheets visible at once would
        // fail.
        for (const QWidget* sheet : sheets)
            EXPECT_EQ(sheet->isVisible(), sheet == c.shown) << sheet->metaObject()->className();
    }
}

TEST_F(ProgramInterfacesTest, ShowingTheInterfaceSheetRefreshesTheBoxesAndThePortList)
{
    // The hook is static and outlives this test, so the real one is kept and put back.
    const auto saved = TComPortPage::ListSerialPorts;
    TComPortPage::ListSerialPorts = [] { return QStringLiteral("ttyS0,ttyUSB0"); };
    auto* com = static_cast<TComPort*>(PortList[0]);
    com->PortName = "ttyUSB0";
    // Set on the port itself, past the fields of the page, so the new rate can reach the box text
    // through the refresh alone.
    com->Baud = 9600;
    ClickTab(4);
    // The click has already read the list, so the real hook can return before the checks.
    TComPortPage::ListSerialPorts = saved;
    EXPECT_EQ(InfoOf(BoxList[0]), QStringLiteral("ttyUSB0 | 9600 |"));
    // The hook's comma-separated names appear one per line.
    EXPECT_EQ(InterfaceSheet->Page<TComPortPage>()->Memo1->toPlainText(),
              QStringLiteral("ttyS0\nttyUSB0"));
}

TEST_F(ProgramInterfacesTest, RemoveDeletesTheMarkedInterfaceAndClosesUpTheColumn)
{
    ClickTab(4);
    Click(MainForm->PortAddButtonOf("IXUDPSEND"));
    ASSERT_EQ(PortList.size(), 2u);
    // Kept to show below that the remaining interface is the same object and not a new one.
    TIxPort* send = PortList[1];
    Click(MainForm->BitBtnEntf); // nothing marked: nothing happens
    EXPECT_EQ(PortList.size(), 2u);

    // A click on a box marks it and opens its page; BitBtnEntf acts on the marked box.
    Click(BoxList[0]);
    EXPECT_TRUE(InterfaceSheet->Notebook1->isVisible());
    Click(MainForm->BitBtnEntf);
    ASSERT_EQ(PortList.size(), 1u);
    EXPECT_EQ(PortList[0], send);
    // The remaining box moves up from 57 to 1, the place of the deleted one.
    EXPECT_EQ(BoxList[0]->y(), 1);
    // The mark goes with the deleted box and does not pass to the next one, so a second click on
    // the button would again have nothing to remove.
    EXPECT_TRUE(InterfaceSheet->Notebook1->isHidden());
}

TEST_F(ProgramInterfacesTest, SavingWritesTheInterfaceSectionsInCreationOrderBeforeTheInstruments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Click(MainForm->PortAddButtonOf("IXCOMPORT"));
    Click(MainForm->PortAddButtonOf("IXUDPSEND"));
    // Index 1, since the default interface is at 0. The values set here differ from the defaults,
    // for instance 9600 against 115200 and 7 data bits against 8, so a setting lost in saving or
    // loading shows up.
    auto* second = static_cast<TComPort*>(PortList[1]);
    second->PortName = "ttyUSB1";
    second->Baud = 9600;
    second->DataBits = 7;
    second->Parity = 'E';
    second->StopBits = 2;
    auto* send = static_cast<TUDPSend*>(PortList[2]);
    send->IP = "127.0.0.1";
    send->UdpPort = "4711";

    const QString path = dir.filePath(QStringLiteral("project.orvp"));
    FileName = path.toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);

    const QStringList lines = FileLines(path);
    // Each section is its type name followed by its settings, texts in quotes and numbers without.
    // The first is the untouched default interface.
    const QStringList expectedStart = {
        "IXCOMPORT", "port \"ttyUSB0\"", "baudrate 115200", "databit 8", "parity \"N\"", "stopbit 0",
        "IXCOMPORT", "port \"ttyUSB1\"", "baudrate 9600",   "databit 7", "parity \"E\"", "stopbit 2",
        "IXUDPSEND", "ip \"127.0.0.1\"", "port \"4711\""};
    ASSERT_GT(lines.size(), expectedStart.size());
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    // The instruments follow, and no interface section comes after them.
    EXPECT_TRUE(lines[expectedStart.size()].startsWith(QStringLiteral("IX")));
    for (const QString& line : lines.mid(expectedStart.size()))
        EXPECT_FALSE(line == "IXCOMPORT" || line == "IXUDPRECV" || line == "IXUDPSEND") << line.toStdString();

    // Opening the file replaces the interfaces of the program by those of the file.
    FileHandling->RunDialog = [&path](QFileDialog&) { return path; };
    // RunDialog has to be replaced before this click; otherwise a real file dialog would wait for
    // a user.
    QTest::mouseClick(MainForm->IconButton2, Qt::LeftButton, {}, QPoint(10, 10));
    // Three and not six: the interfaces from before the opening are gone.
    ASSERT_EQ(PortList.size(), 3u);
    auto* first = dynamic_cast<TComPort*>(PortList[0]);
    auto* loaded = dynamic_cast<TComPort*>(PortList[1]);
    auto* loadedSend = dynamic_cast<TUDPSend*>(PortList[2]);
    ASSERT_TRUE(first && loaded && loadedSend);
    EXPECT_EQ(first->PortName, "ttyUSB0");
    EXPECT_EQ(loaded->PortName, "ttyUSB1");
    EXPECT_EQ(loaded->Baud, 9600);
    EXPECT_EQ(loaded->DataBits, 7);
    EXPECT_EQ(loaded->Parity, 'E');
    EXPECT_EQ(loaded->StopBits, 2);
    EXPECT_EQ(loadedSend->IP, "127.0.0.1");
    EXPECT_EQ(loadedSend->UdpPort, "4711");
    ASSERT_EQ(BoxList.size(), 3u);
    // Showing the sheet refreshes the box texts that are checked next.
    ClickTab(4);
    EXPECT_EQ(InfoOf(BoxList[1]), QStringLiteral("ttyUSB1 | 9600 |"));
    EXPECT_EQ(InfoOf(BoxList[2]), QStringLiteral("127.0.0.1 | 4711 |"));
}

TEST_F(ProgramInterfacesTest, LoadingTakesTheParityFromTheFirstLetterAndKeepsItForAnEmptyText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("parity.orvp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first section has a parity word and a malformed baud rate. The second has an empty
    // parity and no port line. The third shows that reading goes on into a section of another
    // kind.
    file.write("IXCOMPORT\r\nport \"ttyACM0\"\r\nparity \"Odd\"\r\nbaudrate 9x6\r\n"
               "IXCOMPORT\r\nparity \"\"\r\nstopbit 2\r\n"
               "IXUDPRECV\r\nip \"127.0.0.1\"\r\nport \"15010\"\r\n");
    // Closing writes out the buffered text before the loader opens the same file.
    file.close();

    // LoadFile is called directly here, not through the open button, so the default interface is
    // removed by hand; otherwise the file's three sections would not be the whole list.
    TIxPort::FreeAll();
    FileName = path.toStdString();
    bool ok = false;
    TFileLoad::LoadFile(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PortList.size(), 3u);
    auto* odd = dynamic_cast<TComPort*>(PortList[0]);
    auto* kept = dynamic_cast<TComPort*>(PortList[1]);
    auto* recv = dynamic_cast<TUDPRecv*>(PortList[2]);
    ASSERT_TRUE(odd && kept && recv);
    EXPECT_EQ(odd->PortName, "ttyACM0");
    EXPECT_EQ(odd->Parity, 'O');
    EXPECT_EQ(odd->Baud, 115200); // not a plain number: the default stays
    EXPECT_EQ(kept->Parity, 'N');
    // The line after the empty parity still counts: the empty text does not end the section.
    EXPECT_EQ(kept->StopBits, 2);
    EXPECT_EQ(recv->IP, "127.0.0.1");
    EXPECT_EQ(recv->UdpPort, "15010");
}

TEST_F(ProgramInterfacesTest, TheSerialButtonProposesThePortPresentAndAFileKeepsItsOwnByteForByte)
{
    const auto saved = TComPort::ListPorts;
    // The usual ttyUSB0 is left out on purpose, so the first name of this list can be told from
    // the built-in default.
    TComPort::ListPorts = [] { return std::vector<std::string>{"ttyACM0", "ttyS0"}; };
    Click(MainForm->PortAddButtonOf("IXCOMPORT"));
    ASSERT_EQ(PortList.size(), 2u);
    EXPECT_EQ(static_cast<TComPort*>(PortList[1])->PortName, "ttyACM0");
    EXPECT_EQ(InfoOf(BoxList[1]), QStringLiteral("ttyACM0 | 115200 |"));

    // Files name their port, or none (the default of the section): both load and save back
    // exactly as written, whatever ports are present.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither name is in the replaced port list, and the second carries a full device path; a
    // loader that swapped in a present port or shortened the path would change the saved bytes.
    const QByteArray written = "IXCOMPORT\r\nport \"COM5\"\r\nbaudrate 115200\r\ndatabit 8\r\n"
                               "parity \"N\"\r\nstopbit 0\r\n"
                               "IXCOMPORT\r\nport \"/dev/ttyUSB7\"\r\nbaudrate 9600\r\ndatabit 8\r\n"
                               "parity \"N\"\r\nstopbit 0\r\n";
    // No port line at all, so the loader has to fall back on a default of its own.
    const QByteArray noPort = "IXCOMPORT\r\nbaudrate 115200\r\n";
    for (const QByteArray& bytes : {written, noPort}) {
        // Both rounds use the same path, and Truncate keeps the shorter second text from leaving a
        // rest of the file before it.
        const QString path = dir.filePath(QStringLiteral("serial.orvp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Clears the interfaces of the program or of the previous round, so PortList[0] is the
        // first section of this file.
        TIxPort::FreeAll();
        FileName = path.toStdString();
        bool ok = false;
        TFileLoad::LoadFile(ok);
        ASSERT_TRUE(ok);
        // COM5 in both rounds, for different reasons: the first file names it, and a section
        // without a port line falls back on it. It is not the ttyACM0 that the button proposes.
        EXPECT_EQ(static_cast<TComPort*>(PortList[0])->PortName, "COM5");
        TFileLoad::SaveFile(ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray back = file.readAll();
        file.close();
        // Just the beginning is compared, since other sections may follow. In the second round the
        // saved file has a port line that the written one lacked, so the expected text is spelled
        // out with COM5.
        EXPECT_TRUE(back.startsWith(bytes == written ? written : QByteArray("IXCOMPORT\r\nport \"COM5\"\r\n")))
            << back.toStdString();
    }
    TComPort::ListPorts = saved;
}

TEST_F(ProgramInterfacesTest, StatusFramesShowActiveAndConnectedAndTheClearButtonsEmptyTheViews)
{
    TIxPort::FreeAll(); // nothing that cannot be opened: connecting succeeds
    // A frame has three states: off while its box is unchecked, active while it is checked without
    // a connection, connected when both hold. StatusFrame1 belongs to the console and StatusFrame
    // to the terminal.
    const struct {
        QCheckBox* check;
        TShape* frame;
    } pages[] = {{MainForm->CheckBoxConsole, MainForm->StatusFrame1},
                 {MainForm->CheckBoxTerminal, MainForm->StatusFrame}};
    for (const auto& p : pages) {
        p.check->setChecked(true);
        EXPECT_EQ(p.frame->BrushColor, StatusActiveColor);
    }
    ASSERT_TRUE(ClickConnect());
    for (const auto& p : pages)
        EXPECT_EQ(p.frame->BrushColor, StatusConnectedColor);
    // Unchecking during a connection turns off the terminal's frame and leaves the console's
    // alone.
    MainForm->CheckBoxTerminal->setChecked(false);
    EXPECT_EQ(MainForm->StatusFrame->BrushColor, StatusOffColor);
    EXPECT_EQ(MainForm->StatusFrame1->BrushColor, StatusConnectedColor);
    Click(MainForm->ButtonDisconnect);
    // The console's box is still checked, so its frame falls back to active and not to off.
    EXPECT_EQ(MainForm->StatusFrame1->BrushColor, StatusActiveColor);
    EXPECT_EQ(MainForm->StatusFrame->BrushColor, StatusOffColor);

    // The terminal view follows the ring only while the terminal is switched on, and shows what
    // arrived meanwhile when it is switched on.
    Term->AddChar('x');
    // Waits until no update is pending; without this the empty view below could just mean that the
    // update had not come yet.
    ASSERT_TRUE(QTest::qWaitFor([] { return !Term->UpdatePending(); }, 20000));
    EXPECT_EQ(TerminalSheet->Memo1->toPlainText(), QString());
    // Checking the box brings the view up to date at once, so the next line needs no waiting.
    MainForm->CheckBoxTerminal->setChecked(true);
    EXPECT_EQ(TerminalSheet->Memo1->toPlainText(), QStringLiteral("x"));
    Term->AddChar('y');
    // With the terminal on, a new character reaches the view through the event loop, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([] { return TerminalSheet->Memo1->toPlainText() == QStringLiteral("xy"); }, 20000));
    Click(MainForm->ButtonClear);
    EXPECT_EQ(TerminalSheet->Memo1->toPlainText(), QString());

    Cons->AppendToLastLine(QStringLiteral("Eins"));
    Click(MainForm->ButtonClear1);
    EXPECT_EQ(ConsoleSheet->Memo1->toPlainText(), QString());
}

// The whole road: the user points the default serial interface at a pseudo-terminal and adds a
// UDP receive interface on loopback, connects on the run sheet, and the device's values reach
// the display, the console and the terminal; a manual send reaches the device; pulling the
// cable ends the connection.
TEST_F(ProgramInterfacesTest, ASessionWithASerialAndAUdpDeviceEndsWhenTheCableIsPulled)
{
    // The test holds the master end and plays the device; the program opens the slave path like a
    // serial port.
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    PortTest::TLoopbackUdp device;
    const int udpPort = PortTest::FreeUdpPort();

    ClickTab(4);
    Click(BoxList[0]);
    // The marked box selects the page: index 0 is the serial page, 1 the UDP receive page.
    ASSERT_EQ(InterfaceSheet->Notebook1->currentIndex(), 0);
    Type(InterfaceSheet->Page<TComPortPage>()->ComboBoxPort->lineEdit(),
         QString::fromStdString(pty.SlavePath));
    auto* com = static_cast<TComPort*>(PortList[0]);
    // Enter must have carried the text from the page to the port itself, from which the connection
    // will be made.
    EXPECT_EQ(com->PortName, pty.SlavePath);
    EXPECT_EQ(InfoOf(BoxList[0]), QString::fromStdString(pty.SlavePath + " | 115200 |"));

    Click(MainForm->PortAddButtonOf("IXUDPRECV"));
    Click(BoxList[1]);
    ASSERT_EQ(InterfaceSheet->Notebook1->currentIndex(), 1);
    auto* recvPage = InterfaceSheet->Page<TUDPRecvPage>();
    Type(recvPage->ComboBoxUdpRecvIP->lineEdit(), QStringLiteral("127.0.0.1"));
    Type(recvPage->EditUDPRecvPort, QString::number(udpPort));
    auto* recv = static_cast<TUDPRecv*>(PortList[1]);
    ASSERT_EQ(recv->IP, "127.0.0.1");
    ASSERT_EQ(recv->UdpPort, std::to_string(udpPort));

    ClickTab(2);
    Click(MainForm->CheckBoxConsole);
    ClickTab(3);
    Click(MainForm->CheckBoxTerminal);
    EXPECT_TRUE(com->ShowInTerminal);
    // The terminal belongs to the first interface in the list, so switching it on leaves the UDP
    // receiver out.
    EXPECT_FALSE(recv->ShowInTerminal);

    ClickTab(0);
    ASSERT_TRUE(ClickConnect());
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Verbunden"));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0x00FF00u);
    EXPECT_EQ(MainForm->StatusFrame->BrushColor, StatusConnectedColor);

    pty.Write("#5F12,3;");
    // The doubled backslash sends a backslash and the letter n as two characters; the console
    // turns them into a line break, as the expected "Hallo\n" below shows.
    device.SendTo(udpPort, "#0SHallo\\n;");
    TIxNumericDisp* display = StartingDisplay();
    ASSERT_NE(display, nullptr);
    // The values come in while the event loop runs, so each view is waited for and not read at
    // once.
    EXPECT_TRUE(ProcessUntil([display] { return display->ValueLabel->text() == QStringLiteral("12,3"); }));
    EXPECT_TRUE(ProcessUntil([] { return ConsoleSheet->Memo1->toPlainText() == QStringLiteral("Hallo\n"); }))
        << ConsoleSheet->Memo1->toPlainText().toStdString();
    // The terminal shows the serial text as it came, command characters included, and nothing of
    // the UDP message.
    EXPECT_TRUE(ProcessUntil([] { return TerminalSheet->Memo1->toPlainText() == QStringLiteral("#5F12,3;"); }))
        << TerminalSheet->Memo1->toPlainText().toStdString();

    MainForm->EditSimulateSend->setText(QStringLiteral("#25STest;"));
    Click(MainForm->BitBtnSendSimu);
    // Nine bytes are the whole command "#25STest;", so the next read can show that nothing follows
    // it.
    EXPECT_EQ(pty.Read(9), "#25STest;");
    EXPECT_EQ(pty.Read(1, 100), ""); // nothing more than the command

    // Closing the master end is the pulled cable; the loop then has to run until the connection
    // control notices.
    pty.CloseMaster();
    EXPECT_TRUE(ProcessUntil([] { return !Connection->Connected; }));
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0xC0C0C0u);
    EXPECT_EQ(MainForm->StatusFrame->BrushColor, StatusActiveColor);
    EXPECT_EQ(com->Thread, nullptr);
    // The UDP receiver is stopped too, although just the serial line failed: one lost interface
    // ends the whole connection.
    EXPECT_EQ(recv->Thread, nullptr);
    // The whole list is compared, so a second report of the same failure would be noticed.
    EXPECT_EQ(Presented(), std::vector<std::string>{"LastError:5"});
}

TEST_F(ProgramInterfacesTest, DeletingTheMarkedSerialBoxWhileConnectedKeepsTheOtherInterfaceRunning)
{
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    PortTest::TLoopbackUdp device;
    const int udpPort = PortTest::FreeUdpPort();
    // Set before connecting, so that the connection is made to the pseudo-terminal.
    static_cast<TComPort*>(PortList[0])->PortName = pty.SlavePath;
    Click(MainForm->PortAddButtonOf("IXUDPRECV"));
    auto* recv = static_cast<TUDPRecv*>(PortList[1]);
    recv->IP = "127.0.0.1";
    recv->UdpPort = std::to_string(udpPort);
    MainForm->CheckBoxTerminal->setChecked(true);

    ClickTab(0);
    ASSERT_TRUE(ClickConnect());
    pty.Write("#5F1;");
    TIxNumericDisp* display = StartingDisplay();
    // The value proves that the serial reader is at work; deleting the box before that would test
    // less than a running connection.
    ASSERT_TRUE(ProcessUntil([display] { return display->ValueLabel->text() == QStringLiteral("1"); }));

    pollfd line{pty.Master, POLLIN, 0};
    // A timeout of 0 just asks for the present state. POLLHUP is reported without being requested,
    // and on the master end it means that nobody holds the slave open.
    poll(&line, 1, 0);
    ASSERT_FALSE(line.revents & POLLHUP); // the program holds the port open

    ClickTab(4);
    Click(BoxList[0]);
    // Removes the serial interface while its reader is running, with the connection left on.
    Click(MainForm->BitBtnEntf);
    ASSERT_EQ(PortList.size(), 1u);
    EXPECT_EQ(PortList[0], recv);
    EXPECT_FALSE(recv->ShowInTerminal); // the new first interface waits for the check box again
    // The serial port was closed with its reader gone: the device side sees the line hang up.
    pollfd hangUp{pty.Master, POLLIN, 0};
    // Waits up to a second for an event on the line.
    EXPECT_EQ(poll(&hangUp, 1, 1000), 1);
    // poll also returns 1 for readable data, so the hang-up bit has to be checked by itself.
    EXPECT_TRUE(hangUp.revents & POLLHUP);

    EXPECT_TRUE(Connection->Connected);
    ClickTab(0);
    device.SendTo(udpPort, "#5F7;");
    // The UDP interface feeds the same display: it goes from the 1 of the serial line to 7, so the
    // old value cannot pass for the new one.
    EXPECT_TRUE(ProcessUntil([display] { return display->ValueLabel->text() == QStringLiteral("7"); }));
    EXPECT_TRUE(Connection->Connected);
    // Deleting an interface is not a lost line: no "LastError:" message may come from the closed
    // port.
    EXPECT_TRUE(Presented().empty());
    Click(MainForm->ButtonDisconnect);
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(recv->Thread, nullptr);
}

// The terminal page with "Hex": the device's bytes appear as rows of 16 that fit the view at
// the window's default size, and "Senden (hex)" sends typed bytes on the serial line by Enter
// or its button, while a malformed text is marked and sends nothing.
TEST_F(ProgramInterfacesTest, TheTerminalShowsTheDeviceInHexAndSendsBytesTypedByTheirValues)
{
    // The width check below holds for this window size, so it is made sure of first.
    ASSERT_EQ(MainForm->size(), QSize(954, 463));
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    static_cast<TComPort*>(PortList[0])->PortName = pty.SlavePath;
    ClickTab(3);
    // "Hex" stands right of the terminal's status frame, in the same group.
    EXPECT_GE(MainForm->CheckBoxHex->x(), MainForm->StatusFrame->geometry().right());
    EXPECT_EQ(MainForm->CheckBoxHex->y(), MainForm->CheckBoxTerminal->y());
    Click(MainForm->CheckBoxTerminal);
    Click(MainForm->CheckBoxHex);
    EXPECT_TRUE(TerminalSheet->HexView->isVisible());
    EXPECT_FALSE(TerminalSheet->Memo1->isVisible());
    // Connects with the terminal page's own button, since tab 3 is open.
    ASSERT_TRUE(ClickConnect(MainForm->ButtonConnect1));

    // The length is given because the text contains a zero byte, at which a plain literal would
    // end. 5 characters, the zero, CR, LF and 8 letters make exactly one row of 16.
    pty.Write(std::string("#5F1;\0\r\nABCDEFGH", 16));
    pty.Write("xyz");
    // Offset in hex, 16 byte values, then the text, where the zero, CR and LF appear as dots.
    const QString full = QStringLiteral("00000000  23 35 46 31 3B 00 0D 0A 41 42 43 44 45 46 47 48  #5F1;...ABCDEFGH");
    // The second row starts at offset 16, hex 10. Its 13 missing bytes are filled with 3 blanks
    // each, 39 in all, so that "xyz" stands in the same column as the text above.
    const QString last = QStringLiteral("00000010  78 79 7A ") + QString(13 * 3, ' ') + QStringLiteral(" xyz");
    EXPECT_TRUE(ProcessUntil([&] { return TerminalSheet->HexView->toPlainText() == full + '\n' + last; }))
        << TerminalSheet->HexView->toPlainText().toStdString();
    // A full row fits the view beside its scroll bar: nothing of it is hidden to the right.
    QPlainTextEdit* view = TerminalSheet->HexView;
    // The document's margin lies on both sides of the text and takes width from the row.
    const int margins = 2 * static_cast<int>(view->document()->documentMargin());
    EXPECT_LE(view->fontMetrics().horizontalAdvance(full) + margins, view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    QLineEdit* field = MainForm->EditHexSend;
    // The 0x prefix, bytes written together and a blank between bytes are all accepted: 23 35 46
    // 31 3B are the characters "#5F1;".
    Type(field, QStringLiteral("0x23354631 3B"));
    EXPECT_EQ(pty.Read(5), "#5F1;");
    EXPECT_FALSE(IsMarkedInvalid(field));
    field->selectAll();
    // The last byte has one digit, so the text is malformed; no Enter is typed, because this time
    // the button sends.
    QTest::keyClicks(field, QStringLiteral("23 3"));
    Click(MainForm->BitBtnHexSend);
    EXPECT_TRUE(IsMarkedInvalid(field));
    // Completes the text to "23 35"; the mark goes on typing, before anything is sent.
    QTest::keyClicks(field, QStringLiteral("5"));
    EXPECT_FALSE(IsMarkedInvalid(field)) << "corrected: the mark goes";
    Click(MainForm->BitBtnHexSend);
    // Hex 23 is "#", so a first byte sent from the malformed text would make this read give "##".
    EXPECT_EQ(pty.Read(2), "#5") << "the malformed text sent nothing before";
    Click(MainForm->CheckBoxHex);
    // Leaving hex shows the same received bytes as text, with one blank each for the zero, CR and
    // LF. The bytes sent from the field do not appear.
    EXPECT_EQ(TerminalSheet->Memo1->toPlainText(), QStringLiteral("#5F1;   ABCDEFGHxyz"));
}

} // namespace
