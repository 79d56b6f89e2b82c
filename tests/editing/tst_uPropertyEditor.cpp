/*
 * Checks how the property editor chooses, loads and hides the listing that belongs to an element's
 * kind. A test builds and registers listings, then passes instruments to ShowElement, which loads
 * the rows from the element; finished edits go back from the rows to that element. Global state
 * links these steps: Listings maps a kind to its listing, and the Current variables hold what was
 * last registered or shown. An edit in progress has to be written before the panel hides or
 * another element is loaded.
 */
#include <QScrollBar>

#include "PropertyTestHost.h"

namespace {

class PropertyEditorTest : public ::testing::Test {
protected:
    // As a member it exists before a test builds its listing. It also collects the messages the
    // editor would display.
    TPropertyHost Host;
};

TEST_F(PropertyEditorTest, RegisteringAListingMakesItCurrentAndLeavesItHidden)
{
    TTestListing rows = BuildTestListing();
    EXPECT_EQ(Listings.at(TTestInstrument::TestKind), rows.Listing);
    EXPECT_EQ(CurrentListing, rows.Listing);
    EXPECT_EQ(CurrentScrollBox, rows.Listing->ScrollBox);
    EXPECT_EQ(CurrentKind, TTestInstrument::TestKind);
    EXPECT_EQ(rows.Listing->Rows.size(), 19u);
    EXPECT_EQ(rows.Listing->Rows.front(), rows.Title);
    EXPECT_EQ(rows.Listing->Rows.back(), rows.EndLine);
    EXPECT_TRUE(rows.Listing->ScrollBox->isHidden());
    EXPECT_FALSE(TPropertyEditor::IsOpen());
}

// Both instruments have the same kind, so the listing stays up and just its contents change.
TEST_F(PropertyEditorTest, ShowingTwoInstancesOfOneClassKeepsTheListingAndReloadsIt)
{
    TTestListing rows = BuildTestListing();
    TTestInstrument first, second;
    first.Label = "erstes";
    second.Label = "zweites";
    TPropertyEditor::ShowElement(&first);
    EXPECT_TRUE(TPropertyEditor::IsOpen());
    EXPECT_TRUE(rows.Listing->ScrollBox->isVisible());
    EXPECT_EQ(rows.Text->Edit->text(), "erstes");
    TPropertyEditor::ShowElement(&second);
    EXPECT_TRUE(rows.Listing->ScrollBox->isVisible());
    EXPECT_EQ(rows.Text->Edit->text(), "zweites");
    EXPECT_EQ(CurrentElement, &second);
}

TEST_F(PropertyEditorTest, ShowingAnotherClassSwapsTheListing)
{
    TTestListing rows = BuildTestListing();
    // Registering this listing makes it current, so the first ShowElement has to switch back to
    // the other one before the second can switch again.
    TTestListing otherRows = BuildTestListing(98);
    TTestInstrument element;
    TTestInstrument other(98);
    other.Count = 77;
    TPropertyEditor::ShowElement(&element);
    TPropertyEditor::ShowElement(&other);
    EXPECT_TRUE(rows.Listing->ScrollBox->isHidden());
    EXPECT_TRUE(otherRows.Listing->ScrollBox->isVisible());
    EXPECT_EQ(otherRows.IntField->Edit->text(), "77");
    EXPECT_EQ(CurrentKind, 98);
}

TEST_F(PropertyEditorTest, CloseEditorMakesTheRowBeingEditedWriteBeforeThePanelHides)
{
    TTestListing rows = BuildTestListing();
    TTestInstrument element;
    TPropertyEditor::ShowElement(&element);
    bool panelVisibleAtWrite = false;
    // Samples the panel at the moment the edit finishes. If the panel were hidden first, this
    // would stay false.
    QObject::connect(rows.Text->Edit, &QLineEdit::editingFinished, [&] {
        panelVisibleAtWrite = PanelProperties->isVisible();
    });
    rows.Text->Edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(rows.Text->Edit, "Pumpe 1");
    EXPECT_EQ(element.Label, "");
    TPropertyEditor::CloseEditor();
    EXPECT_EQ(element.Label, "Pumpe 1");
    EXPECT_TRUE(panelVisibleAtWrite);
    EXPECT_FALSE(TPropertyEditor::IsOpen());
    EXPECT_EQ(CurrentElement, &element); // kept until the next ShowElement
}

TEST_F(PropertyEditorTest, ARowBeingEditedWritesToTheElementItWasShownFor)
{
    TTestListing rows = BuildTestListing();
    TTestInstrument first, second;
    TPropertyEditor::ShowElement(&first);
    rows.IntField->Edit->setFocus(Qt::MouseFocusReason);
    // The field holds the loaded number; without the selection the typed digits would be added to
    // it.
    rows.IntField->Edit->selectAll();
    QTest::keyClicks(rows.IntField->Edit, "12");
    TPropertyEditor::ShowElement(&second);
    // ShowElement finishes the open edit while first is still the target, and loads second
    // afterwards. In the other order, 12 would end up in second.
    EXPECT_EQ(first.Count, 12);
    EXPECT_EQ(second.WritesOf("Count"), 0);
    EXPECT_EQ(rows.IntField->Edit->text(), "0");
}

TEST_F(PropertyEditorTest, NoRowWritesToAnInstrumentDeletedAfterItWasShown)
{
    TTestListing rows = BuildTestListing();
    auto* element = new TTestInstrument;
    TPropertyEditor::ShowElement(element);
    EXPECT_EQ(EditTarget(), element);
    TPropertyEditor::CloseEditor();
    // Closing the editor keeps CurrentElement, so it is the destruction that has to clear the edit
    // target.
    element->Destroy();
    EXPECT_EQ(EditTarget(), nullptr);
    // Events still reach the hidden row controls; they must not touch the freed element.
    QTest::keyClicks(rows.IntField->Edit, "5");
    QTest::keyClick(rows.IntField->Edit, Qt::Key_Return);
    // Stands in for the dialog and answers at once, so the row runs through its whole choosing
    // path without a target.
    ExecuteColorDialog = [](uint32_t, QWidget*) { return std::optional<uint32_t>(1); };
    rows.Colour->ChooseColor();
    EXPECT_EQ(rows.Colour->Edit->text(), "$00000001");
}

TEST_F(PropertyEditorTest, AnUnregisteredKindShowsTheMessageAndNoListing)
{
    TTestListing rows = BuildTestListing();
    TTestInstrument element;
    TTestInstrument unknown(7);
    TPropertyEditor::ShowElement(&element);
    // The panel stays open and CurrentKind moves to 7, but the listing shown before must not
    // remain visible for an element it doesn't belong to.
    TPropertyEditor::ShowElement(&unknown);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0], "EEInit in Unit uInit nicht aufgerufen!");
    EXPECT_TRUE(TPropertyEditor::IsOpen());
    EXPECT_TRUE(rows.Listing->ScrollBox->isHidden());
    EXPECT_EQ(CurrentKind, 7);
}

TEST_F(PropertyEditorTest, CloseEditorOnAClosedEditorChangesNothing)
{
    BuildTestListing();
    TPropertyEditor::CloseEditor();
    EXPECT_FALSE(TPropertyEditor::IsOpen());
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(PropertyEditorTest, ALongListingFillsTheFormAndScrollsOnlyVertically)
{
    auto* listing = new TEEListing;
    RegisterListing(listing, TTestInstrument::TestKind);
    // Add takes no listing: the rows go into the current one, so registration has to come first.
    for (int i = 0; i < 20; ++i)
        TEEEIntFeld::Add<TTestInstrument>(QString("Wert %1").arg(i), &TTestInstrument::GetCount,
                                          &TTestInstrument::SetCount);
    TTestInstrument element;
    TPropertyEditor::ShowElement(&element);
    // Lets the pending layout and resize events run before the geometry is read.
    QApplication::processEvents();
    QScrollArea* box = listing->ScrollBox;
    EXPECT_EQ(box->geometry(), PropertyForm->rect());
    EXPECT_EQ(box->width(), 400);
    // Twenty rows of 40 pixels make 800, more than the form is high, so a vertical scroll bar is
    // needed.
    EXPECT_EQ(box->widget()->height(), 20 * 40);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    // The rows are 380 wide. With the scroll bar taken from the 400 pixels, they must still fit.
    EXPECT_GE(box->viewport()->width(), 380);

    PanelProperties->resize(400, 250);
    QApplication::processEvents();
    EXPECT_EQ(box->geometry(), PropertyForm->rect());
    EXPECT_EQ(box->height(), 250);
}

} // namespace
