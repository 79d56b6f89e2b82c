// The sheet switch of a started program: pages, sheets, colours, edit mode, the connection,
// formulas compiled on "Ausführen", the starting layout and the run sheet's key preview.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "ProgramFixture.h"
#include "interfaces/uPorts.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxStringSend.h"
#include "protocol/uTerminal.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"

namespace {
using SheetSwitchTest = ProgramFixture;

// The click takes the mouse path and not SelectTab, so a click on the tab that is already selected
// switches nothing.
void ClickTab(int index)
{
    QTest::mouseClick(TabBar->Tabs[index], Qt::LeftButton, {}, QPoint(30, 12));
}

// The starting layout's numeric display, the first on the sheet.
TIxNumericDisp* StartingDisplay()
{
    // The search depends on the list order: the starting layout puts the gauge at 0 and the
    // numeric display at 1, so it ends at the second element. Without any numeric display the
    // result is null.
    for (TIxElementBase* element : ElementList)
        if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
            return display;
    return nullptr;
}

void Receive(const QString& command)
{
    // The command goes in through the simulated-receive field and its button, so the text is
    // parsed on its way to the channels and instruments instead of being written into
    // Terminal->Kanal.
    MainForm->EditSimulateRecv->setText(command);
    QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);
}
} // namespace

TEST_F(SheetSwitchTest, EachTabShowsItsPageAndSheetInItsMode)
{
    const QColor run(209, 220, 233), edit(236, 234, 210);
    // The rows are one sequence and their order matters, because a row starts in the mode the
    // previous one left. The program starts in edit mode, so tab 2 comes first and keeps it; tab 3
    // follows tab 0 and stays in run mode; tab 4 follows tab 1 and stays in edit mode.
    const struct {
        int tab;
        bool runSheetVisible;
        QColor color;
        bool editModeAfter; // the sheets other than run and edit keep the mode
    } cases[] = {
        {2, false, edit, true}, {0, true, run, false},  {3, false, run, false},
        {1, true, edit, true},  {4, false, edit, true}, {0, true, run, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Shown again in each round, so that finding it hidden afterwards proves that this switch
        // closed it.
        PanelProperties->show();
        ClickTab(c.tab);
        EXPECT_EQ(TabBar->ActiveTab, c.tab);
        EXPECT_EQ(MainForm->Notebook1->currentIndex(), c.tab);
        EXPECT_EQ(RunSheet->isVisible(), c.runSheetVisible);
        EXPECT_EQ(RunSheet->SheetColor(), c.color);
        EXPECT_EQ(InEditMode(), c.editModeAfter);
        // Both conditions are needed: tab 0 shows the sheet but leaves edit mode, and tab 2 keeps
        // edit mode but hides the sheet. Of these tabs only 1 meets both.
        EXPECT_EQ(EditPanel->isVisible(), c.runSheetVisible && c.editModeAfter);
        EXPECT_EQ(PanelProperties->isVisible(), c.tab == 1); // every other switch closes it
    }
}

TEST_F(SheetSwitchTest, OnlyBearbeitenDisconnects)
{
    TIxPort::FreeAll(); // no interface that cannot be opened: connecting succeeds
    // The program starts on the edit sheet, so the test moves to the run sheet before it connects.
    ClickTab(0);
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(Connection->Connected);
    // Ending with 0 also covers the way back from another page to the run sheet while connected.
    for (int tab : {2, 3, 4, 0}) {
        SCOPED_TRACE(tab);
        ClickTab(tab);
        EXPECT_TRUE(Connection->Connected);
    }
    ClickTab(1);
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
}

TEST_F(SheetSwitchTest, ClickOnTheSelectedTabRunsNoSwitchButSelectTabDoes)
{
    // The page is moved without telling the tab bar, whose selected tab is still 1. If a switch
    // ran, it would bring page 1 back, so page 4 staying in front shows that the click did
    // nothing.
    MainForm->Notebook1->setCurrentIndex(4);
    ClickTab(1);
    EXPECT_EQ(MainForm->Notebook1->currentIndex(), 4);
    TabBar->SelectTab(1);
    EXPECT_EQ(MainForm->Notebook1->currentIndex(), 1);
}

TEST_F(SheetSwitchTest, StartingLayoutHasItsFiveInstrumentsInOrderOnTheirChannels)
{
    ASSERT_EQ(ElementList.size(), 5u);
    auto* gauge = dynamic_cast<TIxAnalogDisp*>(ElementList[0]);
    TIxNumericDisp* display = dynamic_cast<TIxNumericDisp*>(ElementList[1]);
    auto* label = dynamic_cast<TIxRemoteLabel*>(ElementList[2]);
    auto* send = dynamic_cast<TIxStringSend*>(ElementList[3]);
    auto* button = dynamic_cast<TIxButton*>(ElementList[4]);
    // A failed cast gives null, so an instrument of the wrong kind or in the wrong place stops the
    // test here, before the pointers are used.
    ASSERT_TRUE(gauge && display && label && send && button);
    EXPECT_EQ(gauge->geometry(), QRect(50, 50, 100, 40));
    EXPECT_EQ(display->pos(), QPoint(50, 0));
    EXPECT_EQ(label->geometry(), QRect(200, 50, 200, 40));
    EXPECT_EQ(send->geometry(), QRect(270, 5, 130, 40));
    EXPECT_EQ(button->geometry(), QRect(50, 110, 100, 50));
    const std::vector<std::string> sources{"#5", "#5", "#7", "#9", "#13"};
    for (size_t i = 0; i < sources.size(); ++i) {
        auto* instrument = dynamic_cast<TIxElement*>(ElementList[i]);
        EXPECT_EQ(instrument->Source, sources[i]) << i;
        EXPECT_EQ(instrument->parentWidget(), RunSheet->Sheet()) << i;
        EXPECT_FALSE(instrument->SourceValid) << "compiled only by the first switch to the run sheet: " << i;
        ASSERT_NE(instrument->EditComp, nullptr) << i;
        // In edit mode the mouse meets EditComp and not the instrument, so the two must cover the
        // same rectangle.
        EXPECT_EQ(instrument->EditComp->geometry(), instrument->geometry()) << i;
    }
    // No value has been received yet; 30 is the needle's place in the starting layout.
    EXPECT_DOUBLE_EQ(gauge->Gauge->NeedleValue, 30.0);
    EXPECT_EQ(gauge->GetDivisions(), 3);
    EXPECT_EQ(gauge->GetSubDivisions(), 2);
    EXPECT_DOUBLE_EQ(gauge->GetThickness(), 3.0);
    EXPECT_TRUE(display->isVisible());

    // This switch compiles the sources, so it has to come before the commands. Gauge and display
    // both read "#5", so the one value 12,3 must reach both, while the text sent to channel 7
    // reaches only the label.
    ClickTab(0);
    Receive(QStringLiteral("#5F12,3;"));
    Receive(QStringLiteral("#7SHallo;"));
    Connection->AliveTick();
    EXPECT_DOUBLE_EQ(gauge->Gauge->NeedleValue, 12.3);
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("12,3"));
    EXPECT_EQ(label->ValueLabel->text(), QStringLiteral("Hallo"));
}

TEST_F(SheetSwitchTest, FormulasReactOnlyAfterAusfuehrenWasShown)
{
    TIxNumericDisp* display = StartingDisplay();
    ASSERT_NE(display, nullptr);
    // Assigning the field only stores the text. Nothing is compiled until the run sheet is
    // selected.
    display->Source = "#1";
    Receive(QStringLiteral("#1F10;"));
    // The channel takes the value although no formula uses it yet, so the "0" in the display comes
    // from the uncompiled formula and not from a lost command.
    EXPECT_DOUBLE_EQ(Terminal->Kanal[1].Value, 10.0);
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("0"));

    ClickTab(0);
    // Sent again after the switch, so the display is checked against a command that arrives once
    // its formula is compiled.
    Receive(QStringLiteral("#1F10;"));
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("10"));

    // An edit on the edit sheet takes effect with the next switch to "Ausführen".
    ClickTab(1);
    display->Source = "#1*2";
    ClickTab(0);
    Receive(QStringLiteral("#1F10;"));
    // The channel gets 10 as before, so 20 can only come from the new formula, 10 * 2. The old one
    // would have left "10".
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("20"));
}

TEST_F(SheetSwitchTest, WerteLoeschenResetsTheDisplaysButKeepsChannelValues)
{
    TIxNumericDisp* display = StartingDisplay();
    ClickTab(0);
    Receive(QStringLiteral("#5F12,5;"));
    // Makes sure the display has left its "0" first; otherwise the check after the reset would
    // pass even if the button did nothing.
    ASSERT_EQ(display->ValueLabel->text(), QStringLiteral("12,5"));
    QTest::mouseClick(MainForm->ButtonValReset, Qt::LeftButton);
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Terminal->Kanal[5].Value, 12.5);
}

TEST_F(SheetSwitchTest, InstrumentsHiddenInRunModeFollowTheSheet)
{
    TIxNumericDisp* display = StartingDisplay();
    display->HideInRunMode = true;
    ClickTab(0);
    // isHidden reads the widget's own flag. isVisible would also be false whenever the sheet
    // around it is hidden, as on tab 2, and would prove nothing there.
    EXPECT_TRUE(display->isHidden());
    // Tab 2 keeps the run mode, so the display must stay hidden; only the return to edit mode
    // shows it again.
    ClickTab(2);
    EXPECT_TRUE(display->isHidden());
    ClickTab(1);
    EXPECT_FALSE(display->isHidden());
}

TEST_F(SheetSwitchTest, AddAndRemoveButtonsOfTheEditPage)
{
    const size_t before = ElementList.size();
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    ASSERT_EQ(ElementList.size(), before + 1);
    // New instruments are appended, so the last element is the one the button made.
    auto* added = dynamic_cast<TIxNumericDisp*>(ElementList.back());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parentWidget(), RunSheet->Sheet());

    // The click goes to EditComp, which takes the mouse in edit mode. It must leave exactly one
    // instrument marked, since the delete button works on the marked ones.
    QTest::mouseClick(added->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QtyMarked, 1);
    QTest::mouseClick(MainForm->ButtonDelete, Qt::LeftButton);
    EXPECT_EQ(ElementList.size(), before);
    EXPECT_EQ(QtyMarked, 0);
}

TEST_F(SheetSwitchTest, ArrowKeysOnTheSheetReachTheEditMode)
{
    TIxNumericDisp* display = StartingDisplay();
    QTest::mouseClick(display->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QtyMarked, 1);
    // Keys go to whichever widget has the focus after the click, as they would for a user, and
    // from there they must find their way to the edit mode.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Right);
    // One key press moves the display by 10: from its starting place (50, 0) to x = 60, then down
    // to y = 10.
    EXPECT_EQ(display->x(), 60);
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(display->y(), 10);
}

TEST_F(SheetSwitchTest, SheetGrowsToCoverItsInstruments)
{
    TIxNumericDisp* display = StartingDisplay();
    // The right edge lies at 1500 plus the display's width and the bottom edge at 900 plus its
    // height, and the sheet must reach both.
    display->SetLeft(1500);
    display->SetTop(900);
    QWidget* sheet = RunSheet->Sheet();
    EXPECT_GE(sheet->width(), 1500 + display->width());
    EXPECT_GE(sheet->height(), 900 + display->height());
    display->SetLeft(10);
    display->SetTop(10);
    // Growth is not permanent: once the instruments fit again, the sheet shrinks to exactly the
    // visible area of the scroll box.
    EXPECT_EQ(sheet->size(), RunSheet->ScrollBox1->viewport()->size());
}
