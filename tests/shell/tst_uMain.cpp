// The main window of a started program: layout, captions, the state after start, the manual
// commands, the status box, About and closing.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include "ProgramFixture.h"
#include "interfaces/uPorts.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileLoader.h"
#include "shell/IconButton.h"
#include "shell/uEndQuestion.h"
#include "shell/uRunSheet.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
using MainWindowTest = ProgramFixture;

// Counts the bars of a running animation on a strip. The animation puts a TShape directly on the
// strip and takes it away at its end, so 1 means playing and 0 means finished; shapes nested
// deeper are left out.
int BarsOn(QWidget* strip)
{
    return int(strip->findChildren<TShape*>(QString(), Qt::FindDirectChildrenOnly).size());
}
} // namespace

TEST_F(MainWindowTest, StartsOnTheEditSheetDisconnectedWithTheHeartbeatHidden)
{
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Orvento"));
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_EQ(MainForm->Notebook1->currentWidget(), MainForm->PageEdit);
    EXPECT_TRUE(RunSheet->isVisible());
    EXPECT_EQ(RunSheet->SheetColor(), QColor(236, 234, 210));
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0xC0C0C0u);
    // isHidden() asks for the widget's own flag, so this does not pass merely because a parent is
    // out of sight.
    EXPECT_TRUE(MainForm->Alive->isHidden());
    EXPECT_TRUE(PanelProperties->isHidden());
    EXPECT_FALSE(Connection->Connected);
}

TEST_F(MainWindowTest, LaysOutTheTopBarToolAreaAndSheetArea)
{
    EXPECT_EQ(MainForm->size(), QSize(954, 463));
    // Bounds are relative to each widget's parent. Down the window they add up without a gap: 30
    // for the top bar with its line, 90 for the tool area and 343 for the sheet area make 463. The
    // property area starts at 554 and ends at 954, over the right part of a run sheet that keeps
    // the full width.
    const struct {
        const char* name;
        QWidget* widget;
        QRect bounds;
    } cases[] = {
        {"New", MainForm->IconButton1, {0, 0, 29, 29}},
        {"Open", MainForm->IconButton2, {30, 0, 29, 29}},
        {"Save as", MainForm->IconButton3, {60, 0, 29, 29}},
        {"Save", MainForm->IconButton4, {90, 0, 29, 29}},
        {"About", MainForm->IconButton5, {924, 0, 29, 29}},
        {"tab bar", TabBar, {120, 0, 699, 30}},
        {"status box", MainForm->ConnectStatus3, {821, 4, 100, 22}},
        {"status label", MainForm->StatusLabel, {821, 5, 100, 20}},
        {"line", MainForm->TopLine, {0, 29, 954, 1}},
        {"tool area", MainForm->Notebook1, {0, 30, 954, 90}},
        {"sheet area", MainForm->Panel1, {0, 120, 954, 343}},
        {"property area", PanelProperties, {554, 120, 400, 343}},
        {"run sheet", RunSheet, {0, 0, 954, 343}},
        {"receive strip", MainForm->PanelRecvSimu, {324, 4, 125, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->geometry(), c.bounds);
    }
    EXPECT_EQ(MainForm->Alive->size(), QSize(5, 5));
    // 128 pixels wide, wider where the font needs more room for the check box it holds.
    EXPECT_EQ(MainForm->StatusFrame1->height(), 26);
    // Only a lower limit, since the width depends on the font of the system; the containment check
    // below is what catches a check box that is cut off.
    EXPECT_GE(MainForm->StatusFrame1->width(), 128);
    EXPECT_TRUE(MainForm->StatusFrame1->geometry().contains(MainForm->CheckBoxConsole->geometry()));
    EXPECT_EQ(MainForm->StatusFrame->BrushColor, 15000804u);
    EXPECT_EQ(MainForm->StatusFrame->PenColor, 8553090u);
    EXPECT_EQ(MainForm->Notebook1->count(), 5);
}

TEST_F(MainWindowTest, WideningTheWindowStretchesTheTabBarAndMovesTheStatusBox)
{
    // The window grows by 246 pixels, from 954 to 1200. The tab bar takes them up (699 + 246 =
    // 945), while the status box and About keep their distance from the right edge: 954 - 821 =
    // 133 and 954 - 924 = 30. The property area stays 400 wide at the right and gets the new
    // height, 500 - 120 = 380.
    MainForm->resize(1200, 500);
    EXPECT_EQ(TabBar->geometry(), QRect(120, 0, 945, 30));
    EXPECT_EQ(TabBar->Background.width(), 945);
    // The last column and last row of the 945 by 30 background, so the picture was painted anew
    // out to its corner and not just made larger.
    EXPECT_EQ(TabBar->Background.toImage().pixel(944, 29), qRgb(143, 143, 143));
    EXPECT_EQ(TabBar->Tabs[4]->geometry(), QRect(406, 4, 100, 26));
    EXPECT_EQ(MainForm->ConnectStatus3->x(), 1200 - 133);
    EXPECT_EQ(MainForm->IconButton5->x(), 1200 - 30);
    EXPECT_EQ(PanelProperties->geometry(), QRect(800, 120, 400, 380));
}

// Made as small as it goes, the window still shows every tab whole, left of the status box,
// and the status box and About inside the window.
TEST_F(MainWindowTest, AWindowMadeSmallKeepsEveryTabAndTheStatusBoxVisible)
{
    // Asks for less than the window allows; the size read back after the event loop has run is the
    // least one.
    MainForm->resize(200, 100);
    QTest::qWait(1);
    const QSize least = MainForm->size();
    EXPECT_GT(least.width(), 200);
    // Panel1 begins where the tool area ends, so the top bar and the tool area are never cut off
    // at the bottom.
    EXPECT_GE(least.height(), MainForm->Panel1->y());
    // The first and the last tab are selected in turn, so the result does not rest on one
    // selection.
    for (int selected : {0, 4}) {
        SCOPED_TRACE(selected);
        TabBar->SelectTab(selected);
        for (TTabElement* tab : TabBar->Tabs) {
            // Moved from the tab bar's coordinates into those of the window, in which the bar's
            // own edges are given.
            const QRect onWindow = tab->geometry().translated(TabBar->pos());
            EXPECT_GE(onWindow.left(), TabBar->x());
            EXPECT_LE(onWindow.right(), TabBar->geometry().right());
        }
    }
    EXPECT_LT(TabBar->geometry().right(), MainForm->ConnectStatus3->x());
    EXPECT_TRUE(MainForm->rect().contains(MainForm->ConnectStatus3->geometry()));
    EXPECT_TRUE(MainForm->rect().contains(MainForm->IconButton5->geometry()));
}

TEST_F(MainWindowTest, CarriesEveryControlWithItsCaption)
{
    // QAbstractButton is the common base of the push buttons and check boxes. The add buttons for
    // instruments are taken by index, so their order is tested along with their captions; those
    // for interfaces are looked up by kind code, so their order is not.
    const struct {
        QAbstractButton* button;
        const char* caption;
    } cases[] = {
        {MainForm->ButtonConnect, "Verbinden"},       {MainForm->ButtonDisconnect, "Trennen"},
        {MainForm->ButtonValReset, "Werte löschen"},  {MainForm->ButtonDelete, "Entfernen"},
        // The add buttons, column by column, each from top to bottom.
        {MainForm->AddButtons[0], "+ Analoganzeige"},
        {MainForm->AddButtons[1], "+ Digitalanzeige"},
        {MainForm->AddButtons[2], "+ Zeitdiagramm"},
        {MainForm->AddButtons[3], "+ Mehrfachzeitdia"},
        {MainForm->AddButtons[4], "+ Fernanzeige"},
        {MainForm->AddButtons[5], "+ Zeichenausgabe"},
        {MainForm->AddButtons[6], "+ Taster"},
        {MainForm->AddButtons[7], "+ Leuchtdiode"},
        {MainForm->AddButtons[8], "+ Dateischreiber"},
        {MainForm->CheckBoxConsole, "Konsole aktiv"}, {MainForm->ButtonClear1, "Anzeige Löschen"},
        {MainForm->ButtonConnect2, "Verbinden"},      {MainForm->ButtonDisconnect2, "Trennen"},
        {MainForm->CheckBoxTerminal, "Terminal aktiv"}, {MainForm->ButtonClear, "Anzeige Löschen"},
        {MainForm->ButtonConnect1, "Verbinden"},      {MainForm->ButtonDisconnect1, "Trennen"},
        {MainForm->BitBtnEntf, "Entfernen"},
        {MainForm->PortAddButtonOf("IXCOMPORT"), "Serielle"},
        {MainForm->PortAddButtonOf("IXUDPRECV"), "UDP-Empfang"},
        {MainForm->PortAddButtonOf("IXUDPSEND"), "UDP-Senden"},
        {MainForm->PortAddButtonOf("IXTCPCLIENT"), "TCP-Client"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The captions are UTF-8 in the source; read as Latin-1, a caption such as "Werte löschen"
        // would not match.
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
    }
    // The tests of the manual commands click without typing first and so depend on these preset
    // texts.
    EXPECT_EQ(MainForm->EditSimulateRecv->text(), QStringLiteral("#1F10;"));
    EXPECT_EQ(MainForm->EditSimulateSend->text(), QStringLiteral("#25STest;"));
    // toPlainText() breaks only at real line ends, not where the field wraps, so the count does
    // not change with the width.
    const QStringList consoleHelp = MainForm->MemoConsoleHelp->toPlainText().split('\n');
    ASSERT_EQ(consoleHelp.size(), 4);
    EXPECT_EQ(consoleHelp[2], QStringLiteral("Zeilenumbrüche werden mit \"\\n\" erzeugt."));
    EXPECT_EQ(consoleHelp[3],
              QStringLiteral("Bsp: \"#0F12,3;\" (=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch)"));
    EXPECT_EQ(MainForm->MemoInterfaceHelp->toPlainText().split('\n').size(), 3);
    EXPECT_FALSE(MainForm->MemoInterfaceHelp->isEnabled());
    EXPECT_TRUE(MainForm->MemoInterfaceHelp->isReadOnly());
}

TEST_F(MainWindowTest, TheHelpTextsStayWithinTheWindowAndWrapWhereALineIsTooLong)
{
    TabBar->SelectTab(4);
    for (int width : {200, 954, 1400}) {
        SCOPED_TRACE(width);
        MainForm->resize(width, 500);
        QTest::qWait(1);
        for (QPlainTextEdit* help : {MainForm->MemoConsoleHelp, MainForm->MemoInterfaceHelp}) {
            // The field lies deeper in the window, so its edge is mapped up to the window first.
            // The point is one past the last pixel: in a window 954 wide, 954 is still allowed.
            const QPoint right = help->mapTo(MainForm, QPoint(help->width(), 0));
            EXPECT_LE(right.x(), MainForm->width());
            // Nothing lies beyond the right edge: the text has no room to scroll sideways.
            EXPECT_EQ(help->horizontalScrollBar()->maximum(), 0);
        }
    }
}

TEST_F(MainWindowTest, ManualReceiveDecodesRefreshesAndAnimatesAlsoWhileDisconnected)
{
    // The state flips with each tick, so it can only be compared with its value before; an even
    // number of ticks would go unnoticed.
    const bool aliveBefore = Connection->AliveState;
    QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);
    // The preset "#1F10;" puts 10 into channel 1: the number after the # picks the channel, the
    // text after the F is the value.
    EXPECT_DOUBLE_EQ(Terminal->Kanal[1].Value, 10.0);
    EXPECT_NE(Connection->AliveState, aliveBefore); // one alive tick ran
    EXPECT_EQ(BarsOn(MainForm->PanelRecvSimu), 1);
    // The bar is removed from the event loop, which this wait keeps running; the long limit only
    // matters on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([] { return BarsOn(MainForm->PanelRecvSimu) == 0; }, 20000));
}

TEST_F(MainWindowTest, EnterInTheManualFieldsActsAndIsConsumed)
{
    // QLineEdit emits returnPressed when it handles the key itself. A count of 0 together with the
    // new channel value shows that the key was acted on before the field got it.
    QSignalSpy recvReturn(MainForm->EditSimulateRecv, &QLineEdit::returnPressed);
    MainForm->EditSimulateRecv->setText(QStringLiteral("#3F4,5;"));
    QTest::keyClick(MainForm->EditSimulateRecv, Qt::Key_Return);
    // The decimal sign is a comma: "4,5" is read as 4.5.
    EXPECT_DOUBLE_EQ(Terminal->Kanal[3].Value, 4.5);
    EXPECT_EQ(recvReturn.count(), 0);
    // The text stays in the field, so the same command can be sent again.
    EXPECT_EQ(MainForm->EditSimulateRecv->text(), QStringLiteral("#3F4,5;"));

    QSignalSpy sendReturn(MainForm->EditSimulateSend, &QLineEdit::returnPressed);
    // Qt has separate codes for the main Return key and the Enter of the number pad; the receive
    // field is tested with the one, the send field with the other.
    QTest::keyClick(MainForm->EditSimulateSend, Qt::Key_Enter);
    EXPECT_EQ(sendReturn.count(), 0);
    EXPECT_EQ(BarsOn(MainForm->PanelSendSimu), 1);
}

TEST_F(MainWindowTest, SendAnimationPlaysWhileDisconnected)
{
    ASSERT_FALSE(Connection->Connected);
    QTest::mouseClick(MainForm->BitBtnSendSimu, Qt::LeftButton);
    ASSERT_EQ(BarsOn(MainForm->PanelSendSimu), 1);
    TShape* bar = MainForm->PanelSendSimu->findChild<TShape*>();
    // Read before the event loop runs again, so this is the place where the bar starts; any wait
    // before this line would let it move on.
    EXPECT_EQ(bar->geometry(), QRect(41, 0, 41, 6));
    EXPECT_TRUE(QTest::qWaitFor([] { return BarsOn(MainForm->PanelSendSimu) == 0; }, 20000));
}

TEST_F(MainWindowTest, StatusBoxFollowsConnectAndDisconnect)
{
    TIxPort::FreeAll(); // no interface that cannot be opened: connecting succeeds
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(Connection->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Verbunden"));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0x00FF00u);
    EXPECT_TRUE(MainForm->Alive->isVisible());
    // Toggled twice, so both colours are seen whatever state the heartbeat had after connecting.
    Connection->ToggleAlive();
    EXPECT_EQ(MainForm->Alive->BrushColor, Connection->AliveState ? 0xFFFFFFu : 0x000000u);
    Connection->ToggleAlive();
    EXPECT_EQ(MainForm->Alive->BrushColor, Connection->AliveState ? 0xFFFFFFu : 0x000000u);

    // There are three pairs of these buttons. Connecting with one and disconnecting with another
    // shows that they act on the same connection.
    QTest::mouseClick(MainForm->ButtonDisconnect1, Qt::LeftButton);
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0xC0C0C0u);
    EXPECT_TRUE(MainForm->Alive->isHidden());

    // The click above came back with the connection already made, so the state in between is
    // handed to the display directly.
    MainForm->ShowConnectionState(TConnectionState::Connecting);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Verbinden..."));
    EXPECT_EQ(MainForm->ConnectStatus3->BrushColor, 0x00FFFFu);
}

TEST_F(MainWindowTest, AboutButtonShowsTheAboutBox)
{
    QTest::mouseClick(MainForm->IconButton5, Qt::LeftButton, {}, QPoint(10, 10));
    // The click has returned while the box is open, so it does not block the main window's code as
    // a message box does.
    EXPECT_TRUE(FormAbout->isVisible());
    EXPECT_EQ(FormAbout->windowTitle(), QStringLiteral("Über Orvento"));
    EXPECT_EQ(FormAbout->size(), QSize(700, 437));
    const QStringList lines = FormAbout->findChild<QPlainTextEdit*>()->toPlainText().split('\n');
    // Only the first two lines are compared; the text may go on below them.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Version: V0.32"));
    EXPECT_EQ(lines[1], QStringLiteral("Datum: 29.02.2016"));
    QPushButton* close = FormAbout->findChild<QPushButton*>();
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(FormAbout->isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowDisconnectsWithoutAsking)
{
    TIxPort::FreeAll(); // no interface that cannot be opened: connecting succeeds
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(Connection->Connected);
    // A question here would block the test, as nothing is set up to answer it. close() only hides
    // the window, so the connection and the label can still be read afterwards.
    EXPECT_TRUE(MainForm->close());
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
}

namespace {
// Has the form of the system's write() and fails as a full disk does: -1 with ENOSPC in errno. Put
// in place of TRecordFile::WriteFile, it makes the recorder keep its lines waiting.
ssize_t DiskWithoutRoom(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

// Answers the next modal message box with the button and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text)
{
    // Has to be started before the call that opens the box: that call does not return until the
    // box is answered, but the box's own event loop lets this timer run. The string must live
    // until then.
    auto* poll = new QTimer(MainForm);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, text] {
        // While no modal box is open the cast gives null, and the next tick tries again 10 ms
        // later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->text();
        box->button(button)->click();
        // The timer is still inside its own signal here, so it is deleted later and not at once.
        // With it gone, a further box is left unanswered.
        poll->deleteLater();
    });
    poll->start(10);
}
} // namespace

TEST_F(MainWindowTest, ClosingWhileRecordedLinesWaitForRoomAsksFirst)
{
    QTemporaryDir dir;
    ProjectFolder = dir.path().toStdString() + "/";
    // These are static or global and would reach into the next test. A destructor puts them back
    // even when an ASSERT leaves the test early, and being declared after dir it runs before the
    // folder is removed.
    struct Restore {
        ~Restore()
        {
            TRecordFile::WriteFile = nullptr;
            TMainForm::RecordingsLost = false;
            ProjectFolder.clear();
        }
    } restore;
    TIxPort::FreeAll();
    // The source names channel 1, the one the command "#1F10;" below writes to, so that value
    // becomes a recorded line.
    TIxFileRec::CreateOnSheet()->SetSource("#1");
    TabBar->SelectTab(TSheetSelect::TabRun);
    // Set before connecting, because the recorder writes its start line then. That line and the
    // one value received make the 2 lines of the question.
    TRecordFile::WriteFile = &DiskWithoutRoom;
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(Connection->Connected);
    MainForm->EditSimulateRecv->setText(QStringLiteral("#1F10;"));
    QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);

    // The start line and the value wait. "Nein" keeps the window, and the connection, so the
    // recorder goes on trying.
    MainForm->AskEndWithWaitingLines = [](int64_t lines) { return AskLoseWaitingLines(MainForm, lines); };
    QString question;
    AnswerNextBox(QMessageBox::No, &question);
    // The timer presses "Nein" while close() is still waiting inside the question, so the result
    // is already the user's answer.
    EXPECT_FALSE(MainForm->close());
    EXPECT_EQ(question, QStringLiteral("2 Zeilen konnten noch nicht geschrieben werden. Trotzdem beenden?"));
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(Connection->Connected);

    // The first timer has ended with its one answer, so the second question needs a new one.
    AnswerNextBox(QMessageBox::Yes, &question);
    EXPECT_TRUE(MainForm->close());
    EXPECT_FALSE(Connection->Connected);
    EXPECT_TRUE(TMainForm::RecordingsLost) << "the lines given up are told";

    // Given up once, they are not asked about again.
    MainForm->show();
    // Being called at all is the failure. It still returns true, so the window closes and the test
    // runs to its end.
    MainForm->AskEndWithWaitingLines = [](int64_t lines) {
        ADD_FAILURE() << "asked about " << lines << " lines";
        return true;
    };
    EXPECT_TRUE(MainForm->close());
}

TEST_F(MainWindowTest, NewIconButtonClosesTheProjectAndReturnsToTheEditSheet)
{
    // Leaves the edit sheet first; otherwise tab 1 would be active without the button doing
    // anything. In the same way, the list must hold something before it can be seen to become
    // empty.
    TabBar->SelectTab(0);
    ASSERT_FALSE(ElementList.empty());
    QTest::mouseClick(MainForm->IconButton1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ElementList.empty());
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_EQ(MainForm->Notebook1->currentIndex(), 1);
}
