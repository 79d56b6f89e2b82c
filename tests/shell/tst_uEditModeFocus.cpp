// The keyboard after a drag or a click in the main window: with the property panel open,
// dragging an instrument or clicking another one leaves the focus on the run sheet's scroll box,
// so the arrow keys move the marked instruments and Delete removes them, and no button of the
// tool page takes a Space or an Enter.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <string>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxNumericDisp.h"
#include "shell/uRunSheet.h"

namespace {

class EditModeFocusTest : public ProjectFixture {
protected:
    static TIxNumericDisp* Display()
    {
        for (TIxElementBase* element : ElementList)
            if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
                return display;
        return nullptr;
    }

    // Opens the panel of the display and puts the cursor into its "Name" row, as a user does
    // before going back to the sheet.
    static void EditNameRow(TIxNumericDisp* display)
    {
        QTest::mouseClick(display->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(TPropertyEditor::IsOpen());
        for (TEEEintrag* row : ListingOf(TIxNumericDisp::KindCode)->Rows)
            if (auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(row);
                name && name->CaptionLabel->text() == QStringLiteral("Name"))
                QTest::mouseClick(name->Edit, Qt::LeftButton);
        ASSERT_TRUE(PanelProperties->isAncestorOf(QApplication::focusWidget()));
    }

    static void Drag(QWidget* frame, QPoint offset)
    {
        const QPoint start(5, 5);
        QTest::mousePress(frame, Qt::LeftButton, {}, start);
        QTest::mouseMove(frame, start + offset);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, start + offset);
    }

    // A key as the user presses it: to whatever has the focus.
    static void Press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : MainForm;
        QTest::keyClick(target, key);
    }
};

TEST_F(EditModeFocusTest, AfterADragWithThePanelOpenTheKeysActOnTheDraggedInstrument)
{
    TIxNumericDisp* display = Display();
    ASSERT_NE(display, nullptr);
    display->SetLeft(100);
    display->SetTop(100);
    EditNameRow(display);

    Drag(display->EditComp, QPoint(30, 20));
    ASSERT_EQ(display->pos(), QPoint(130, 120));
    EXPECT_EQ(QApplication::focusWidget(), RunSheet->ScrollBox1);

    const size_t elements = ElementList.size();
    Press(Qt::Key_Space);
    Press(Qt::Key_Return);
    EXPECT_EQ(ElementList.size(), elements) << "no add button took the key";

    Press(Qt::Key_Right);
    EXPECT_EQ(display->x(), 140) << "the arrow key moves it onto the ten-pixel grid";
    Press(Qt::Key_Delete);
    EXPECT_EQ(Display(), nullptr) << "Delete removes it";
}

// The second instrument clicked while the panel shows the first: of the same kind (the listing
// stays) or of another kind (the listing changes); with the cursor in a row of the panel or not.
struct SecondClick {
    const char* Name;
    bool SameKind;
    bool CursorInRow;
};

class EditModeSecondClickTest : public EditModeFocusTest,
                                public ::testing::WithParamInterface<SecondClick> {};

TEST_P(EditModeSecondClickTest, AfterClickingASecondInstrumentTheKeysActOnIt)
{
    TIxNumericDisp* first = Display();
    ASSERT_NE(first, nullptr);
    first->SetLeft(100);
    first->SetTop(200);
    TIxElement* second = nullptr;
    if (GetParam().SameKind)
        second = TIxNumericDisp::CreateOnSheet();
    else
        second = ElementsOf<TIxAnalogDisp>().at(0);
    second->SetLeft(300);
    second->SetTop(200);
    RefitAll();

    if (GetParam().CursorInRow)
        EditNameRow(first);
    else
        QTest::mouseClick(first->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(TPropertyEditor::IsOpen());

    QTest::mouseClick(second->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(TPropertyEditor::IsOpen());
    ASSERT_EQ(CurrentElement, second);
    EXPECT_EQ(QApplication::focusWidget(), RunSheet->ScrollBox1);

    const QPointer<TIxElement> clicked(second);
    const size_t elements = ElementList.size();
    Press(Qt::Key_Space);
    Press(Qt::Key_Return);
    ASSERT_EQ(ElementList.size(), elements) << "no button of the tool page took the key";
    ASSERT_FALSE(clicked.isNull()) << "no button of the tool page took the key";

    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    EXPECT_EQ(second->pos(), QPoint(310, 210)) << "the arrow keys move the instrument clicked";
    EXPECT_EQ(first->pos(), QPoint(100, 200));
    Press(Qt::Key_Delete);
    EXPECT_TRUE(clicked.isNull()) << "Delete removes the instrument clicked";
    EXPECT_EQ(ElementList.size(), elements - 1);
}

INSTANTIATE_TEST_SUITE_P(Clicks, EditModeSecondClickTest,
                         ::testing::Values(SecondClick{"SameKind", true, false},
                                           SecondClick{"OtherKind", false, false},
                                           SecondClick{"SameKindAfterTypingInARow", true, true},
                                           SecondClick{"OtherKindAfterTypingInARow", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
