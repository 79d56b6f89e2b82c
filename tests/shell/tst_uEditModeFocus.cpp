// The keyboard after a drag in the main window: with the property panel open, dragging an
// instrument leaves the focus on the run sheet's scroll box, so the arrow keys move the
// instrument and Delete removes it, and no add button takes a Space or an Enter.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxControls.h"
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
        for (TEEEintrag* row : Listings.at(TIxNumericDisp::KindCode)->Rows)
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

} // namespace
