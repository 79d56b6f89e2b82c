// Edit mode on a real sheet with real numeric displays, driven with QTest mouse events.
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "editing/uEditMode.h"
#include "projects/uFileLoader.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxNumericDisp.h"
#include "protocol/uTerminal.h"

namespace {

// Every piece of state the edit-mode code works on is global, so this fixture builds those globals
// before a test and takes them down after it. A test places displays, calls Enter and then drives
// the frames by mouse or EditKeyDown by key. A display is the instrument itself; its EditComp is
// the frame that the mouse acts on.
class EditModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Terminal = new TTerminal;
        Sheet = std::make_unique<QWidget>();
        Sheet->resize(800, 600);
        // InstrumentSheet is a plain alias; Sheet owns the widget. At() maps points from it, so it
        // must be set before the first mouse event.
        InstrumentSheet = Sheet.get();
        CreateEditPanel(Sheet.get());
        Sheet->show();

        PropertyForm = new QWidget;
        PanelProperties = new QWidget;
        PanelProperties->hide();
        Listing = new TEEListing;
        // The listing is registered without rows, which is enough here: these tests ask whether
        // the editor is open and for which element, not what it displays.
        RegisterListing(Listing, 2);
    }

    void TearDown() override
    {
        // Destroy has to take the element out of ElementList, or this loop would not end. The last
        // element is read afresh on each pass because the vector changes under the loop.
        while (!ElementList.empty())
            ElementList.back()->Destroy();
        // The panel was created on the sheet, so it goes before the sheet does.
        FreeEditPanel();
        Sheet.reset();
        InstrumentSheet = nullptr;
        // The registry and the current pointers still refer to Listing at this point. They are
        // cleared before it is deleted, so that the next test does not start with dangling
        // pointers.
        Listings.clear();
        CurrentListing = nullptr;
        CurrentScrollBox = nullptr;
        CurrentKind = 0;
        CurrentElement = nullptr;
        delete Listing;
        delete PropertyForm;
        delete PanelProperties;
        PropertyForm = PanelProperties = nullptr;
        // Terminal goes after the instruments: destroying one takes it out of the dependants that
        // Terminal holds.
        delete Terminal;
        Terminal = nullptr;
    }

    // Goes through the accessors, which re-fit the frame as well as move the instrument. The size
    // stays at the default 200 by 50, so Place(10, 10) covers x 10 to 209 and y 10 to 59. The
    // caller doesn't own the result; TearDown destroys it through ElementList.
    TIxNumericDisp* Place(int left, int top)
    {
        TIxNumericDisp* display = TIxNumericDisp::CreateOnSheet();
        display->SetLeft(left);
        display->SetTop(top);
        return display;
    }

    void Enter()
    {
        // Re-fitting comes before the mode is switched on, so that the frames shown have the
        // instruments' latest bounds and pictures.
        RefitAll();
        SetEditMode(true);
    }

    // Mouse positions are given in sheet coordinates, as the pointer sees them.
    static QPoint At(QWidget* w, QPoint sheetPoint) { return w->mapFrom(InstrumentSheet, sheetPoint); }
    // The point is converted at the moment of the call. With the frame at (10, 10), sheet point
    // (50, 30) becomes (40, 20) in the frame; once a drag has moved the frame, the same sheet
    // point gives a different local one.
    void Press(TEditComp* f, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(f, Qt::LeftButton, m, At(f, p)); }
    void MoveTo(TEditComp* f, QPoint p) { QTest::mouseMove(f, At(f, p)); }
    void Release(TEditComp* f, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(f, Qt::LeftButton, m, At(f, p)); }
    // Press and release fall on the same sheet point, so the movement is zero and can't count as a
    // drag.
    void Click(TEditComp* f, QPoint p, Qt::KeyboardModifiers m = {})
    {
        Press(f, p, m);
        Release(f, p, m);
    }

    std::unique_ptr<QWidget> Sheet;
    // Deleted by hand in TearDown, once nothing global refers to it.
    TEEListing* Listing = nullptr;
};

TEST_F(EditModeTest, ClickOnAFrameMarksItAloneAndShowsItsInstrument)
{
    TIxNumericDisp* a = Place(10, 10);
    TIxNumericDisp* b = Place(300, 10);
    Enter();

    Click(a->EditComp, {50, 30});
    ASSERT_EQ(QtyMarked, 1);
    EXPECT_EQ(Marked[0], a->EditComp);
    EXPECT_TRUE(TPropertyEditor::IsOpen());
    EXPECT_EQ(CurrentElement, a);

    // No Ctrl here, so the second click must replace the first mark instead of adding to it, and
    // the editor must follow to b.
    Click(b->EditComp, {350, 30});
    ASSERT_EQ(QtyMarked, 1);
    EXPECT_EQ(Marked[0], b->EditComp);
    EXPECT_EQ(CurrentElement, b);
}

TEST_F(EditModeTest, MovementBelowFivePixelsIsAClickAndFromFiveADrag)
{
    struct Case {
        QPoint Step;
        bool Drags;
    };
    const Case cases[] = {
        {{4, 4}, false}, {{-4, -4}, false}, {{5, 0}, true}, {{0, -5}, true}, {{-5, 4}, true},
    };
    TIxNumericDisp* a = Place(100, 100);
    Enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Step.x() << "," << c.Step.y());
        // A drag case leaves the instrument displaced, for example at (105, 100), so each pass
        // puts it back first.
        a->SetLeft(100);
        a->SetTop(100);
        TEditComp* frame = a->EditComp;
        // Repeated on each pass, because a drag case ends with the editor closed.
        Click(frame, {150, 120}); // opens the editor
        ASSERT_TRUE(TPropertyEditor::IsOpen());

        const QPoint start(150, 120);
        Press(frame, start);
        MoveTo(frame, start + c.Step);
        // A drag takes over the whole movement, with nothing deducted for the threshold: the step
        // (-5, 4) leads to (95, 104), including the axis that stayed below five.
        const QPoint expected = c.Drags ? QPoint(100, 100) + c.Step : QPoint(100, 100);
        EXPECT_EQ(frame->pos(), expected);
        EXPECT_EQ(a->pos(), QPoint(100, 100)); // the instrument waits for the release
        EXPECT_EQ(TPropertyEditor::IsOpen(), !c.Drags);
        // The ring is hidden while the frame is dragged and comes back on release. The editor,
        // once closed by the drag, stays closed.
        EXPECT_EQ(MarkRects[0]->isVisible(), !c.Drags);

        Release(frame, start + c.Step);
        EXPECT_EQ(a->pos(), expected);
        EXPECT_EQ(frame->geometry(), a->geometry());
        EXPECT_TRUE(MarkRects[0]->isVisible());
        EXPECT_EQ(TPropertyEditor::IsOpen(), !c.Drags);
    }
}

TEST_F(EditModeTest, CtrlMarksASecondFrameAndADragMovesBothOnRelease)
{
    TIxNumericDisp* a = Place(10, 10);
    TIxNumericDisp* b = Place(300, 100);
    Enter();

    Click(a->EditComp, {50, 30});
    ASSERT_TRUE(TPropertyEditor::IsOpen());
    // Adding a second frame closes the editor.
    Click(b->EditComp, {350, 120}, Qt::ControlModifier);
    EXPECT_EQ(QtyMarked, 2);
    EXPECT_FALSE(TPropertyEditor::IsOpen());

    // Ctrl+press on a marked frame keeps both marked; the drag goes in two steps.
    Press(a->EditComp, {50, 30}, Qt::ControlModifier);
    EXPECT_EQ(QtyMarked, 2);
    MoveTo(a->EditComp, {60, 30});
    // The total distance from the press point counts: 73 - 50 = 23 and 51 - 30 = 21. That takes a
    // from (10, 10) to (33, 31) and b from (300, 100) to (323, 121).
    MoveTo(a->EditComp, {73, 51});
    EXPECT_EQ(a->EditComp->pos(), QPoint(33, 31));
    EXPECT_EQ(b->EditComp->pos(), QPoint(323, 121));
    EXPECT_EQ(a->pos(), QPoint(10, 10));
    EXPECT_EQ(b->pos(), QPoint(300, 100));

    Release(a->EditComp, {73, 51}, Qt::ControlModifier);
    EXPECT_EQ(a->pos(), QPoint(33, 31));
    EXPECT_EQ(b->pos(), QPoint(323, 121));
    EXPECT_EQ(QtyMarked, 2);
    EXPECT_EQ(MarkRects[1]->geometry(), b->EditComp->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_FALSE(TPropertyEditor::IsOpen());
}

TEST_F(EditModeTest, ADragKeepsEveryPositionWithinWhatAProjectFileHolds)
{
    TIxNumericDisp* a = Place(20, 30);
    TIxNumericDisp* b = Place(300, 100);
    Enter();
    Click(a->EditComp, {50, 50});
    Click(b->EditComp, {350, 120}, Qt::ControlModifier);

    // Up and left past the sheet's corner: the group stops at 0 and keeps its arrangement.
    Press(a->EditComp, {50, 50}, Qt::ControlModifier);
    MoveTo(a->EditComp, {0, 0});
    // The leftmost and topmost frame limits the whole group. With a at (20, 30) there is room for
    // 20 left and 30 up, so b stops at 300 - 20 = 280 and 100 - 30 = 70 and its distance to a is
    // unchanged.
    MoveTo(a->EditComp, {-200, -150});
    Release(a->EditComp, {-200, -150}, Qt::ControlModifier);
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    EXPECT_EQ(b->pos(), QPoint(280, 70));
    EXPECT_EQ(a->EditComp->pos(), a->pos());

    // Back the other way: the frames follow only once the pointer is back where they stopped.
    Press(a->EditComp, {-200, -150}, Qt::ControlModifier);
    // A new press starts a new count, so the earlier overshoot isn't carried over: 20 right and 20
    // down from (0, 0) gives (20, 20), although the pointer is still outside the sheet.
    MoveTo(a->EditComp, {-190, -140});
    MoveTo(a->EditComp, {-180, -130});
    Release(a->EditComp, {-180, -130}, Qt::ControlModifier);
    EXPECT_EQ(a->pos(), QPoint(20, 20));

    // Right and down past the largest position a file holds.
    UnmarkAll();
    b->SetLeft(8100);
    b->SetTop(8150);
    RefitAll();
    Click(b->EditComp, {8110, 8160});
    Press(b->EditComp, {8110, 8160});
    MoveTo(b->EditComp, {8200, 8200});
    // Measured from the press, this move asks for 890 right and 1340 down, which would be (8990,
    // 9490). Both axes are held at MaxGeometry.
    MoveTo(b->EditComp, {9000, 9500});
    Release(b->EditComp, {9000, 9500});
    EXPECT_EQ(b->pos(), QPoint(MaxGeometry, MaxGeometry));
}

TEST_F(EditModeTest, PressOnTheBackgroundUnmarksAndClosesTheEditor)
{
    TIxNumericDisp* a = Place(10, 10);
    Enter();
    Click(a->EditComp, {50, 30});
    ASSERT_TRUE(TPropertyEditor::IsOpen());

    // The press goes straight to the panel, at a point clear of the 200 by 50 frame at (10, 10).
    // It takes effect without a release.
    QTest::mousePress(EditPanel, Qt::LeftButton, {}, QPoint(500, 400));
    EXPECT_EQ(QtyMarked, 0);
    EXPECT_FALSE(TPropertyEditor::IsOpen());
}

// A key goes to the next multiple of ten in its direction, so an odd position snaps first (25 left
// gives 20) and one on the grid moves a full step (20 gives 10). Results are held between 0 and
// 8192: 8190 right would be 8200 and ends at 8192. A negative start moved right lands on 10, not
// on 0.
TEST_F(EditModeTest, ArrowKeysMoveMarkedInstrumentsOnATenPixelGrid)
{
    struct Case {
        int Key;
        int Start;
        int Expected;
    };
    const Case cases[] = {
        {KeyLeft, 25, 20}, {KeyLeft, 20, 10}, {KeyLeft, 10, 0},   {KeyLeft, 0, 0},
        {KeyLeft, 5, 0},   {KeyLeft, -5, 0},  {KeyRight, 25, 30}, {KeyRight, 30, 40},
        {KeyRight, -5, 10}, {KeyUp, 25, 20},  {KeyUp, 0, 0},      {KeyDown, 25, 30},
        {KeyDown, 30, 40}, {KeyRight, 8190, 8192}, {KeyDown, 8192, 8192},
    };
    TIxNumericDisp* a = Place(0, 0);
    Enter();
    Mark(a->EditComp);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " from " << c.Start);
        const bool horizontal = c.Key == KeyLeft || c.Key == KeyRight;
        // The other axis is set to 50 each time, so that an unwanted movement across the key's
        // direction would show.
        a->SetLeft(horizontal ? c.Start : 50);
        a->SetTop(horizontal ? 50 : c.Start);
        // EditKeyDown takes the key by reference and sets it to 0 once it has used it, hence the
        // copy of the constant table entry.
        int key = c.Key;
        EXPECT_TRUE(EditKeyDown(key, {}));
        EXPECT_EQ(key, 0);
        const QPoint expected = horizontal ? QPoint(c.Expected, 50) : QPoint(50, c.Expected);
        EXPECT_EQ(a->pos(), expected);
        EXPECT_EQ(a->EditComp->pos(), expected);
        EXPECT_EQ(MarkRects[0]->pos(), expected - QPoint(2, 2));
    }
}

TEST_F(EditModeTest, KeysAreConsumedOnlyInEditModeWithMarks)
{
    TIxNumericDisp* a = Place(25, 25);
    int key = KeyLeft;
    // A refused key must keep its value, so that the caller can still handle it.
    EXPECT_FALSE(EditKeyDown(key, {})); // edit mode off
    EXPECT_EQ(key, KeyLeft);

    Enter();
    EXPECT_FALSE(EditKeyDown(key, {})); // nothing marked
    EXPECT_EQ(key, KeyLeft);
    EXPECT_EQ(a->pos(), QPoint(25, 25));

    Mark(a->EditComp);
    // As soon as something is marked, even a key without an edit function is consumed; it moves
    // nothing.
    key = KeyCodeOf(Qt::Key_A);
    EXPECT_TRUE(EditKeyDown(key, {}));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(a->pos(), QPoint(25, 25));

    // "." has the Qt code 46 but is not Delete.
    key = KeyCodeOf(Qt::Key_Period);
    // The two codes must differ, or typing a period would delete the marked instrument. The
    // unchanged element count below confirms that it survives.
    EXPECT_NE(key, KeyDelete);
    EXPECT_TRUE(EditKeyDown(key, {}));
    EXPECT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Left), KeyLeft);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Delete), KeyDelete);
}

TEST_F(EditModeTest, DeleteWithoutMarksLetsTheKeyThrough)
{
    Place(10, 10);
    Enter();
    int key = KeyDelete;
    EXPECT_FALSE(EditKeyDown(key, {}));
    EXPECT_EQ(key, KeyDelete);
    EXPECT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(EditComponentsList.size(), 1u);
}

TEST_F(EditModeTest, DeleteDestroysTheMarkedInstrumentsAndEveryReferenceToThem)
{
    // A QPointer turns null when its object is destroyed, so the test can ask about a and b after
    // the deletion.
    QPointer<TIxNumericDisp> a = Place(10, 10);
    QPointer<TIxNumericDisp> b = Place(300, 10);
    TIxNumericDisp* kept = Place(10, 200);
    {
        // The lock is held just for this block, while the dependants are changed.
        TDecoderLock lock(this);
        for (TIxNumericDisp* d : {a.data(), b.data(), kept})
            Terminal->AddDependant(5, d);
        // Registering b on a second channel shows that the deletion clears each of its entries,
        // not merely the first one found.
        Terminal->AddDependant(7, b.data());
    }
    RebuildRefreshList();
    Enter();
    Click(a->EditComp, {50, 30});
    Click(b->EditComp, {350, 30}, Qt::ControlModifier);
    // Ctrl+click on a marked frame does not toggle it: b stays marked and the count stays at 2.
    Click(b->EditComp, {350, 30}, Qt::ControlModifier);
    ASSERT_EQ(QtyMarked, 2);
    // With two marks the editor is closed, so it is opened directly on an instrument that is about
    // to go. The deletion must then close it and clear CurrentElement.
    TPropertyEditor::ShowElement(b);

    int key = KeyDelete;
    EXPECT_TRUE(EditKeyDown(key, {}));
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(QtyMarked, 0);
    EXPECT_FALSE(TPropertyEditor::IsOpen());
    EXPECT_EQ(CurrentElement, nullptr);
    EXPECT_EQ(ElementList, std::vector<TIxElementBase*>{kept});
    EXPECT_EQ(RefreshList, std::vector<TIxElementBase*>{kept});
    ASSERT_EQ(Terminal->Kanal[5].Dependants.Count(), 1);
    EXPECT_EQ(Terminal->Kanal[5].Dependants[0], static_cast<TIxElementBase*>(kept));
    EXPECT_EQ(Terminal->Kanal[7].Dependants.Count(), 0);
    ASSERT_EQ(EditComponentsList.size(), 1u);
    EXPECT_EQ(EditComponentsList[0], kept->EditComp);
    EXPECT_EQ(EditPanel->findChildren<QWidget*>().size(), 1); // kept's frame, no mark left
}

TEST_F(EditModeTest, AFrameDestroyedWhileMarkedLeavesTheMarkedSet)
{
    TIxNumericDisp* a = Place(10, 10);
    TIxNumericDisp* b = Place(300, 10);
    Enter();
    Mark(a->EditComp);
    Mark(b->EditComp);
    a->Destroy();
    // The set closes up: b moves from index 1 to index 0, and the rings move along with it.
    ASSERT_EQ(QtyMarked, 1);
    EXPECT_EQ(Marked[0], b->EditComp);
    EXPECT_EQ(MarkRects[0]->geometry(), b->EditComp->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(EditPanel->findChildren<QWidget*>().size(), 2); // b's frame and its mark
}

TEST_F(EditModeTest, AtMostOneHundredFramesAreMarked)
{
    std::vector<TIxNumericDisp*> displays;
    // The displays overlap, being just 7 and 5 pixels apart. That does no harm, because each click
    // is sent straight to its frame and not to whatever is on top.
    for (int i = 0; i < MaxMarked + 1; ++i)
        displays.push_back(Place(i * 7, i * 5));
    Enter();
    for (TIxNumericDisp* d : displays)
        Click(d->EditComp, d->EditComp->geometry().center(), Qt::ControlModifier);
    EXPECT_EQ(QtyMarked, MaxMarked);
    // The frame beyond the limit is refused and the earlier marks stay as they are.
    EXPECT_FALSE(IsMarked(displays.back()->EditComp));
    EXPECT_TRUE(IsMarked(displays[MaxMarked - 1]->EditComp));
    // Each display has a frame whether marked or not, and each mark adds a ring: MaxMarked + 1
    // frames and MaxMarked rings.
    EXPECT_EQ(EditPanel->findChildren<QWidget*>().size(), 2 * MaxMarked + 1);
}

TEST_F(EditModeTest, MarkIsATwoPixelRingTwoPixelsOutsideTheFrame)
{
    TIxNumericDisp* a = Place(40, 30);
    Enter();
    Click(a->EditComp, {60, 50});
    ASSERT_EQ(QtyMarked, 1);
    QWidget* mark = MarkRects[0];
    // The frame (40, 30, 200, 50) grown by two on all sides: 40 - 2, 30 - 2, 200 + 4, 50 + 4.
    EXPECT_EQ(mark->geometry(), QRect(38, 28, 204, 54));
    EXPECT_EQ(mark->palette().color(QPalette::Window), QColor(90, 196, 207));
    // The mask uses the ring's own coordinates, so the hole starts at (2, 2) and has the frame's
    // size. Qt neither paints nor delivers mouse events in the cut-out part, which leaves the
    // frame beneath visible and clickable.
    const QRegion ring = QRegion(0, 0, 204, 54).subtracted(QRegion(2, 2, 200, 50));
    EXPECT_EQ(mark->mask(), ring);
    EXPECT_TRUE(mark->mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(mark->mask().contains(QPoint(2, 2)));

    // Resizing through the accessor re-fits frame and ring.
    a->SetWidth(120);
    EXPECT_EQ(a->EditComp->geometry(), QRect(40, 30, 120, 50));
    EXPECT_EQ(mark->geometry(), QRect(38, 28, 124, 54));
    EXPECT_EQ(mark->mask(), QRegion(0, 0, 124, 54).subtracted(QRegion(2, 2, 120, 50)));
}

TEST_F(EditModeTest, LeavingEditModeHidesThePanelAndRemovesTheMarks)
{
    TIxNumericDisp* a = Place(10, 10);
    TIxNumericDisp* b = Place(300, 10);
    Enter();
    EXPECT_TRUE(EditPanel->isVisible());
    EXPECT_EQ(EditPanel->geometry(), Sheet->rect());
    Mark(a->EditComp);
    Mark(b->EditComp);

    SetEditMode(false);
    EXPECT_EQ(QtyMarked, 0);
    EXPECT_FALSE(EditPanel->isVisible());
    // Leaving the mode removes the rings but keeps the frames for the next time.
    EXPECT_EQ(EditPanel->findChildren<QWidget*>().size(), 2); // the two frames

    // Outside edit mode a press on a frame marks nothing.
    Click(a->EditComp, {50, 30});
    EXPECT_EQ(QtyMarked, 0);
}

TEST_F(EditModeTest, RefitAllTakesTheInstrumentsCurrentBoundsAndLooks)
{
    TIxNumericDisp* a = Place(10, 10);
    Enter();
    const QImage first = a->EditComp->ShownPicture().toImage();
    EXPECT_EQ(first, a->grab().toImage());
    a->SetValue(42);
    a->Refresh();
    a->move(70, 80); // as a control, bypassing the accessor
    // The frame keeps its picture and place until it is re-fitted.
    EXPECT_EQ(a->EditComp->ShownPicture().toImage(), first);
    // Makes sure the new value really changes the picture; otherwise the comparison above would
    // prove nothing.
    EXPECT_NE(first, a->grab().toImage());
    EXPECT_EQ(a->EditComp->pos(), QPoint(10, 10));

    RefitAll();
    EXPECT_EQ(a->EditComp->geometry(), a->geometry());
    EXPECT_EQ(a->EditComp->ShownPicture().toImage(), a->grab().toImage());
}

TEST_F(EditModeTest, LockedFrameStaysUntilUnlocked)
{
    TIxNumericDisp* a = Place(10, 10);
    Enter();
    // While locked, the frame ignores both accessors. Unlocking catches up at once with everything
    // missed, here the new left edge and the new height.
    a->SetFrameLocked(true);
    a->SetLeft(100);
    a->SetHeight(70);
    EXPECT_EQ(a->EditComp->geometry(), QRect(10, 10, 200, 50));
    a->SetFrameLocked(false);
    EXPECT_EQ(a->EditComp->geometry(), QRect(100, 10, 200, 70));
}

TEST_F(EditModeTest, PanelTakesTheSheetsColourAndCoversNewInstruments)
{
    QPalette palette = Sheet->palette();
    palette.setColor(QPalette::Window, QColor(236, 234, 210));
    Sheet->setPalette(palette);
    EXPECT_EQ(EditPanel->palette().color(QPalette::Window), QColor(236, 234, 210));

    Enter();
    TIxNumericDisp* a = Place(10, 10);
    // childAt returns the topmost child at a point, so the frame of an instrument created during
    // edit mode must end up above the instrument.
    EXPECT_EQ(Sheet->childAt(50, 30), a->EditComp);
    Sheet->resize(1000, 700);
    EXPECT_EQ(EditPanel->geometry(), QRect(0, 0, 1000, 700));
}

} // namespace
