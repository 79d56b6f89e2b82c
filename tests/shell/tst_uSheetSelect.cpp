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
#include "instruments/uIxNumericDisp.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"

namespace {
using SheetSwitchTest = ProgramFixture;

void ClickTab(int index)
{
    QTest::mouseClick(TabBar->Tabs[index], Qt::LeftButton, {}, QPoint(30, 12));
}

TIxNumericDisp* StartingDisplay()
{
    return ElementList.empty() ? nullptr : dynamic_cast<TIxNumericDisp*>(ElementList.front());
}

void Receive(const QString& command)
{
    MainForm->EditSimulateRecv->setText(command);
    QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);
}
} // namespace

TEST_F(SheetSwitchTest, EachTabShowsItsPageAndSheetInItsMode)
{
    const QColor run(209, 220, 233), edit(236, 234, 210);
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
        PanelProperties->show();
        ClickTab(c.tab);
        EXPECT_EQ(TabBar->ActiveTab, c.tab);
        EXPECT_EQ(MainForm->Notebook1->currentIndex(), c.tab);
        EXPECT_EQ(RunSheet->isVisible(), c.runSheetVisible);
        EXPECT_EQ(RunSheet->SheetColor(), c.color);
        EXPECT_EQ(InEditMode(), c.editModeAfter);
        EXPECT_EQ(EditPanel->isVisible(), c.runSheetVisible && c.editModeAfter);
        EXPECT_EQ(PanelProperties->isVisible(), c.tab == 1); // every other switch closes it
    }
}

TEST_F(SheetSwitchTest, OnlyBearbeitenDisconnects)
{
    TIxPort::FreeAll(); // no interface that cannot be opened: connecting succeeds
    ClickTab(0);
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(Terminal->Connected);
    for (int tab : {2, 3, 4, 0}) {
        SCOPED_TRACE(tab);
        ClickTab(tab);
        EXPECT_TRUE(Terminal->Connected);
    }
    ClickTab(1);
    EXPECT_FALSE(Terminal->Connected);
    EXPECT_EQ(MainForm->StatusLabel->text(), QStringLiteral("Getrennt"));
}

TEST_F(SheetSwitchTest, ClickOnTheSelectedTabRunsNoSwitchButSelectTabDoes)
{
    MainForm->Notebook1->setCurrentIndex(4);
    ClickTab(1);
    EXPECT_EQ(MainForm->Notebook1->currentIndex(), 4);
    TabBar->SelectTab(1);
    EXPECT_EQ(MainForm->Notebook1->currentIndex(), 1);
}

TEST_F(SheetSwitchTest, StartingLayoutHasTheNumericDisplayOnChannel5)
{
    ASSERT_EQ(ElementList.size(), 1u);
    TIxNumericDisp* display = StartingDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->pos(), QPoint(50, 0));
    EXPECT_EQ(display->Source, "#5");
    EXPECT_EQ(display->parentWidget(), RunSheet->Sheet());
    EXPECT_TRUE(display->isVisible());
    ASSERT_NE(display->EditComp, nullptr);
    EXPECT_EQ(display->EditComp->geometry(), display->geometry());
}

TEST_F(SheetSwitchTest, FormulasReactOnlyAfterAusfuehrenWasShown)
{
    TIxNumericDisp* display = StartingDisplay();
    ASSERT_NE(display, nullptr);
    display->Source = "#1";
    Receive(QStringLiteral("#1F10;"));
    EXPECT_DOUBLE_EQ(Terminal->Kanal[1].Value, 10.0);
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("0"));

    ClickTab(0);
    Receive(QStringLiteral("#1F10;"));
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("10"));

    // An edit on the edit sheet takes effect with the next switch to "Ausführen".
    ClickTab(1);
    display->Source = "#1*2";
    ClickTab(0);
    Receive(QStringLiteral("#1F10;"));
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("20"));
}

TEST_F(SheetSwitchTest, WerteLoeschenResetsTheDisplaysButKeepsChannelValues)
{
    TIxNumericDisp* display = StartingDisplay();
    ClickTab(0);
    Receive(QStringLiteral("#5F12,5;"));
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
    EXPECT_TRUE(display->isHidden());
    ClickTab(2);
    EXPECT_TRUE(display->isHidden());
    ClickTab(1);
    EXPECT_FALSE(display->isHidden());
}

TEST_F(SheetSwitchTest, AddAndRemoveButtonsOfTheEditPage)
{
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    ASSERT_EQ(ElementList.size(), 2u);
    auto* added = dynamic_cast<TIxNumericDisp*>(ElementList.back());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parentWidget(), RunSheet->Sheet());

    QTest::mouseClick(added->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QtyMarked, 1);
    QTest::mouseClick(MainForm->ButtonDelete, Qt::LeftButton);
    EXPECT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(QtyMarked, 0);
}

TEST_F(SheetSwitchTest, ArrowKeysOnTheSheetReachTheEditMode)
{
    TIxNumericDisp* display = StartingDisplay();
    QTest::mouseClick(display->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QtyMarked, 1);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Right);
    EXPECT_EQ(display->x(), 60);
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(display->y(), 10);
}

TEST_F(SheetSwitchTest, SheetGrowsToCoverItsInstruments)
{
    TIxNumericDisp* display = StartingDisplay();
    display->SetLeft(1500);
    display->SetTop(900);
    QWidget* sheet = RunSheet->Sheet();
    EXPECT_GE(sheet->width(), 1500 + display->width());
    EXPECT_GE(sheet->height(), 900 + display->height());
    display->SetLeft(10);
    display->SetTop(10);
    EXPECT_EQ(sheet->size(), RunSheet->ScrollBox1->viewport()->size());
}
