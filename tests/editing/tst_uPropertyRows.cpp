/*
 * Checks the individual row kinds of a listing: where their controls sit, how they load an
 * element's values, and when and what they write back. The fixture builds one listing with a row
 * of each tested kind and shows one instrument in it; a test changes the instrument and reloads,
 * or types into a row and looks at the instrument's list of writes. Several rows edit the same
 * value, so a write through one row can be compared with another. Row kinds differ in what they do
 * after a finished edit: some reload, some keep the typed text, and some write both of their
 * numbers. The dialogs are replaced by functions that answer at once.
 */
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

#include "PropertyTestHost.h"
#include "common/uConvert.h"
#include "editing/uRowControls.h"
#include "widgets/uInputMark.h"

namespace {

class PropertyRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listing has to be registered before the element is shown; for a kind without one,
        // the editor displays a message instead of rows.
        Rows = BuildTestListing();
        TPropertyEditor::ShowElement(&Element);
    }
    // Shows the element's current values in the rows again.
    void Reload() { TPropertyEditor::ShowElement(&Element); }

    // Declared first, so it is built before the element and the rows and destroyed after them.
    TPropertyHost Host;
    TTestInstrument Element;
    TTestListing Rows;
};

// ---------------------------------------------------------------------------------------------
// Layout

struct TPlaced {
    const char* Name;
    // Finds the control in the rows at the time of the check. The common QWidget return type lets
    // labels, edits and buttons share one table.
    std::function<QWidget*(const TTestListing&)> Control;
    // Relative to the row, not to the listing.
    QRect Bounds;
    // A control with a text of its own is as wide as set, or wider where its text needs it.
    bool WiderForText = false;
};

// The room a label's or check box's text needs in its font.
int TextNeeds(const QWidget* control)
{
    // The size hint of a check box includes its indicator; for a label, the width of the text
    // alone is enough.
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->sizeHint().width();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->fontMetrics().horizontalAdvance(label->text());
    // Zero leaves the set width in force for other controls.
    return 0;
}

TEST_F(PropertyRowsTest, ControlsSitAtTheirPixelPositionsInRowsOf380Pixels)
{
    const std::vector<TPlaced> cases = {
        {"title", [](auto& l) { return l.Title->CaptionLabel; }, {10, 10, 200, 20}},
        {"line", [](auto& l) { return l.Line->LineShape; }, {10, 0, 350, 1}},
        {"text label", [](auto& l) { return l.Text->CaptionLabel; }, {10, 10, 130, 20}},
        {"text edit", [](auto& l) { return l.Text->Edit; }, {140, 7, 220, 20}},
        {"text+check edit", [](auto& l) { return l.TextCheck->Edit; }, {140, 7, 150, 20}},
        {"text+check box", [](auto& l) { return l.TextCheck->CheckBox; }, {300, 9, 60, 20}, true},
        {"input =", [](auto& l) { return l.Input->EqualLabel; }, {128, 10, 8, 20}, true},
        {"output =>", [](auto& l) { return l.Output->ArrowLabel; }, {118, 10, 12, 20}, true},
        {"formula =", [](auto& l) { return l.Formula->EqualLabel; }, {128, 10, 8, 20}, true},
        {"formula edit", [](auto& l) { return l.Formula->Edit; }, {140, 7, 220, 20}},
        {"pair label 1", [](auto& l) { return l.IntPair->Label1; }, {145, 10, 50, 20}},
        {"pair edit 1", [](auto& l) { return l.IntPair->Edit1; }, {195, 7, 50, 20}},
        {"pair label 2", [](auto& l) { return l.RealPair->Label2; }, {260, 10, 50, 20}},
        {"pair edit 2", [](auto& l) { return l.RealPair->Edit2; }, {310, 7, 50, 20}},
        {"single edit", [](auto& l) { return l.IntField->Edit; }, {140, 7, 90, 20}},
        {"double edit 1", [](auto& l) { return l.IntDouble->Edit1; }, {140, 7, 50, 20}},
        {"double label 2", [](auto& l) { return l.IntDouble->CaptionLabel2; }, {200, 10, 310, 20}},
        {"double edit 2", [](auto& l) { return l.RealDouble->Edit2; }, {310, 7, 50, 20}},
        {"check box", [](auto& l) { return l.Check->CheckBox; }, {145, 9, 60, 20}},
        {"colour edit", [](auto& l) { return l.Colour->Edit; }, {140, 7, 90, 20}},
        {"colour swatch", [](auto& l) { return l.Colour->Swatch; }, {235, 8, 92, 26}},
        {"colour arrow", [](auto& l) { return l.Colour->ArrowButton; }, {332, 7, 28, 28}},
        {"font name", [](auto& l) { return l.FontRow->NameEdit; }, {140, 7, 90, 20}},
        {"font size", [](auto& l) { return l.FontRow->SizeEdit; }, {235, 7, 35, 20}},
        {"font swatch", [](auto& l) { return l.FontRow->Swatch; }, {275, 8, 52, 26}},
        {"font arrow", [](auto& l) { return l.FontRow->ArrowButton; }, {332, 7, 28, 28}},
        {"file edit", [](auto& l) { return l.FileRow->Edit; }, {140, 7, 187, 20}},
        {"file arrow", [](auto& l) { return l.FileRow->ArrowButton; }, {332, 7, 28, 28}},
        {"help text", [](auto& l) { return l.Help->TextField; }, {6, 10, 360, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QWidget* control = c.Control(Rows);
        if (!c.WiderForText) {
            EXPECT_EQ(control->geometry(), c.Bounds);
            continue;
        }
        // Pulled left only as far as the row's right end requires.
        const int width = std::max(c.Bounds.width(), TextNeeds(control));
        EXPECT_EQ(control->width(), width);
        // The right end is at 370. A box set to x 300 and width 60 stays at 300, but one whose
        // text needs 85 pixels moves to 370 - 85 = 285.
        EXPECT_EQ(control->x(), std::min(c.Bounds.x(), 370 - width));
        EXPECT_EQ(control->y(), c.Bounds.y());
        EXPECT_EQ(control->height(), c.Bounds.height());
    }
    // Each row has to start exactly where the one before it ends, without gap or overlap.
    int top = 0;
    for (TEEEintrag* row : Rows.Listing->Rows) {
        EXPECT_EQ(row->geometry().topLeft(), QPoint(0, top));
        EXPECT_EQ(row->width(), 380);
        top += row->height();
    }
}

TEST_F(PropertyRowsTest, RowsAdvanceByFortyOneOrTheirHelpTextHeight)
{
    EXPECT_EQ(Rows.Title->height(), 40);
    EXPECT_EQ(Rows.Line->y(), 40);
    EXPECT_EQ(Rows.Line->height(), 1);
    EXPECT_EQ(Rows.Text->y(), 41);
    EXPECT_EQ(Rows.Help->height(), 100);
    EXPECT_EQ(Rows.EndLine->y(), Rows.Help->y() + 100);
    // NextRowTop is the place for a further row: just below the last line, which is one pixel
    // high.
    EXPECT_EQ(NextRowTop, Rows.EndLine->y() + 1);
}

TEST_F(PropertyRowsTest, KindsShowTheirFixedCaptionsAndDefaults)
{
    auto* plain = new TEEEZeichenUAuswahl; // captions not set
    EXPECT_EQ(plain->CaptionLabel->text(), "Zeichenfeld");
    EXPECT_EQ(plain->CheckBox->text(), "Aktiv");
    EXPECT_EQ((new TEEEZeichenfeld)->CaptionLabel->text(), "Zeichenfeld");
    EXPECT_EQ((new TEEEAuswahlFeld)->CheckBox->text(), "Aktiv");
    EXPECT_EQ(Rows.Formula->CaptionLabel->text(), "Signaleingang");
    EXPECT_EQ(Rows.Formula->EqualLabel->text(), "=");
    EXPECT_EQ(Rows.Input->CaptionLabel->text(), "Eingang");
    EXPECT_EQ(Rows.Input->CheckBox->text(), "Zeigen");
    EXPECT_EQ(Rows.Output->CaptionLabel->text(), "Signalausgang");
    EXPECT_EQ(Rows.Output->ArrowLabel->text(), "=>");
    EXPECT_EQ(Rows.Output->CheckBox->text(), "Zeigen");
    const QColor inputColor(220, 237, 254);
    for (TEEEintrag* row : {static_cast<TEEEintrag*>(Rows.Input), static_cast<TEEEintrag*>(Rows.Output)}) {
        // Without autoFillBackground Qt would not paint the palette's window colour, so both have
        // to be set for the tint to appear.
        EXPECT_TRUE(row->autoFillBackground());
        EXPECT_EQ(row->palette().color(QPalette::Window), inputColor);
    }
    EXPECT_FALSE(Rows.Text->autoFillBackground());
    EXPECT_TRUE(Rows.Title->CaptionLabel->font().bold());
    EXPECT_EQ(Rows.Title->Caption, "Testinstrument");
    EXPECT_EQ(Rows.Line->LineShape->PenColor, QColor(192, 192, 192));
    EXPECT_EQ(Rows.Colour->Swatch->PenColor, QColor(171, 173, 179));
    EXPECT_EQ(Rows.FileRow->FileDialog.Title, "Dateiname");
    EXPECT_EQ(ArrowPicture().size(), QSize(28, 28));
    EXPECT_FALSE(Rows.FileRow->ArrowButton->icon().isNull());
    EXPECT_FALSE(Rows.Help->isEnabled());
    EXPECT_EQ(Rows.Help->TextField->toPlainText(), "Erste Zeile\nZweite Zeile");
    EXPECT_TRUE(Rows.Help->TextField->isReadOnly());
}

TEST_F(PropertyRowsTest, SwatchesShowOrangeUntilLoaded)
{
    // Created after the element was shown, so these rows have not been loaded and still have their
    // initial swatch colour.
    auto* colour = new TEEEFarbe;
    auto* font = new TEEEFont;
    EXPECT_EQ(colour->Swatch->BrushColor, QColor(255, 128, 64));
    EXPECT_EQ(font->Swatch->BrushColor, QColor(255, 128, 64));
}

TEST_F(PropertyRowsTest, CaptionsLongerThanTheirRoomAreCut)
{
    // Forty characters exceed both limits: main captions are cut to 32, the short labels of a pair
    // to 10.
    const QString longText(40, QChar('a'));
    Rows.IntPair->SetCaptions(longText, longText, longText);
    EXPECT_EQ(Rows.IntPair->Caption.size(), 32);
    EXPECT_EQ(Rows.IntPair->Label1Text.size(), 10);
    EXPECT_EQ(Rows.IntPair->Label2->text().size(), 10);
    Rows.Title->SetCaption(longText);
    EXPECT_EQ(Rows.Title->CaptionLabel->text().size(), 32);
    Rows.RealDouble->SetCaptions(longText, longText);
    EXPECT_EQ(Rows.RealDouble->Caption2.size(), 32);
}

// ---------------------------------------------------------------------------------------------
// Writing on editing-done

struct TEditCase {
    const char* Name;
    std::function<QLineEdit*(const TTestListing&)> Edit;
    QString Typed;
    // Looks at the element, not at the row, so it holds only once the value has arrived there.
    std::function<bool(const TTestInstrument&)> Written;
};

// Runs the same table twice, once finishing with Enter and once by moving the focus away.
class PropertyRowsFinishTest : public PropertyRowsTest,
                               public ::testing::WithParamInterface<TFinish> {};

TEST_P(PropertyRowsFinishTest, FinishingAnEditWritesTheElementAndNothingIsWrittenWhileTyping)
{
    // Rows that share a value get different texts, for example 120 and then 42 for Count, so no
    // case can pass on what an earlier one left behind.
    const std::vector<TEditCase> cases = {
        {"text", [](auto& l) { return l.Text->Edit; }, "Hallo Welt",
         [](auto& e) { return e.Label == "Hallo Welt"; }},
        {"text+check", [](auto& l) { return l.TextCheck->Edit; }, "Anzeige",
         [](auto& e) { return e.Label == "Anzeige"; }},
        {"input", [](auto& l) { return l.Input->Edit; }, "#5+1",
         [](auto& e) { return e.Label == "#5+1"; }},
        {"output", [](auto& l) { return l.Output->Edit; }, "#13",
         [](auto& e) { return e.Label == "#13"; }},
        {"formula", [](auto& l) { return l.Formula->Edit; }, "#7*2",
         [](auto& e) { return e.Label == "#7*2"; }},
        {"int pair", [](auto& l) { return l.IntPair->Edit1; }, "120",
         [](auto& e) { return e.Count == 120; }},
        {"real pair", [](auto& l) { return l.RealPair->Edit2; }, "0,5",
         [](auto& e) { return e.Ratio2 == 0.5; }},
        {"int field", [](auto& l) { return l.IntField->Edit; }, "42",
         [](auto& e) { return e.Count == 42; }},
        {"real field", [](auto& l) { return l.RealField->Edit; }, "3,25",
         [](auto& e) { return e.Ratio == 3.25; }},
        {"int double", [](auto& l) { return l.IntDouble->Edit2; }, "9",
         [](auto& e) { return e.Count2 == 9; }},
        {"real double", [](auto& l) { return l.RealDouble->Edit1; }, "1,5",
         [](auto& e) { return e.Ratio == 1.5; }},
        {"colour", [](auto& l) { return l.Colour->Edit; }, "$00FF0000",
         [](auto& e) { return e.Color == 0x00FF0000u; }},
        {"font name", [](auto& l) { return l.FontRow->NameEdit; }, "Arial",
         [](auto& e) { return e.Font.Name == "Arial"; }},
        {"font size", [](auto& l) { return l.FontRow->SizeEdit; }, "14",
         [](auto& e) { return e.Font.Size == 14; }},
        {"file", [](auto& l) { return l.FileRow->Edit; }, "werte.dat",
         [](auto& e) { return e.File == "werte.dat"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The focus leaves the previous edit before the writes are cleared. QLineEdit also reports
        // a finished edit on focus loss, and that late write would otherwise be counted for this
        // case.
        Host.Other->setFocus(Qt::MouseFocusReason);
        Element.Writes.clear();
        QLineEdit* edit = c.Edit(Rows);
        edit->setFocus(Qt::MouseFocusReason);
        // Typing then replaces the loaded text instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, c.Typed);
        // The typed characters alone must not reach the element.
        EXPECT_TRUE(Element.Writes.empty());
        if (GetParam() == TFinish::Enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            Host.Other->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(c.Written(Element));
        EXPECT_FALSE(Element.Writes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EnterAndFocusLoss, PropertyRowsFinishTest,
                         ::testing::Values(TFinish::Enter, TFinish::FocusLoss));

TEST_F(PropertyRowsTest, CheckBoxesWriteTheirStateWhenClickedButNotWhenLoaded)
{
    Element.Flag = true;
    Reload();
    // Loading sets the boxes in code, and that must not be taken for a user's click.
    EXPECT_EQ(Element.WritesOf("Flag"), 0);
    EXPECT_TRUE(Rows.Check->CheckBox->isChecked());
    EXPECT_TRUE(Rows.Input->CheckBox->isChecked());
    for (QCheckBox* box : {Rows.Check->CheckBox, Rows.TextCheck->CheckBox, Rows.Output->CheckBox}) {
        // Read from the box right before the click, so the expectation holds whether or not the
        // previous write changed this box.
        const bool expected = !box->isChecked();
        // A check box reacts on its indicator and text, not on empty space to the right, so the
        // click goes near the left edge at half height.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(Element.Flag, expected);
    }
    EXPECT_EQ(Element.WritesOf("Flag"), 3);
}

TEST_F(PropertyRowsTest, LoadingShowsTheElementsValues)
{
    Element.Count = 7;
    Element.Count2 = 8;
    Element.Ratio = 2.5;
    Element.Label = "Temperatur";
    Element.Color = 0x00C0C0C0;
    Element.Font = {"Lucida Console", 11, 0x000000FF, true, false, false, false};
    Element.File = "/tmp/rec.dat";
    Reload();
    EXPECT_EQ(Rows.IntPair->Edit1->text(), "7");
    EXPECT_EQ(Rows.IntPair->Edit2->text(), "8");
    EXPECT_EQ(Rows.RealField->Edit->text(), "2,5");
    EXPECT_EQ(Rows.Text->Edit->text(), "Temperatur");
    EXPECT_EQ(Rows.Colour->Edit->text(), "$00C0C0C0");
    EXPECT_EQ(Rows.Colour->Swatch->BrushColor, QColor(192, 192, 192));
    EXPECT_EQ(Rows.FontRow->NameEdit->text(), "Lucida Console");
    EXPECT_EQ(Rows.FontRow->SizeEdit->text(), "11");
    // The lowest byte of a colour value is red, so 0x000000FF is pure red and not blue.
    EXPECT_EQ(Rows.FontRow->Swatch->BrushColor, QColor(255, 0, 0));
    EXPECT_EQ(Rows.FileRow->RowFileName, "/tmp/rec.dat");
    EXPECT_EQ(Rows.FileRow->Edit->text(), "/tmp/rec.dat");
    // Filling all the rows must not write anything back.
    EXPECT_TRUE(Element.Writes.empty());
}

// ---------------------------------------------------------------------------------------------
// Number texts

TEST_F(PropertyRowsTest, AnIntegerRowWritesDigitsOnlyAndKeepsAnInvalidTextVisible)
{
    Element.Count = 5;
    Reload();
    // Signs, blanks and separators are refused even where the rest is a number, and so is an empty
    // text. The element keeps its 5 and the field keeps what was typed.
    for (const QString text : {"-3", "+3", " 3", "3 ", "3,0", "x", ""}) {
        SCOPED_TRACE(text.toStdString());
        for (QLineEdit* edit : {Rows.IntField->Edit, Rows.IntPair->Edit1}) {
            TypeInto(edit, text, TFinish::Enter, Host.Other);
            EXPECT_EQ(edit->text(), text);
        }
        EXPECT_EQ(Element.WritesOf("Count"), 0);
        EXPECT_EQ(Element.Count, 5);
    }
    TypeInto(Rows.IntField->Edit, "007", TFinish::Enter, Host.Other);
    // Leading zeros are accepted: "007" is 7, and the reload then shows the plain number.
    EXPECT_EQ(Element.Count, 7);
    EXPECT_EQ(Rows.IntField->Edit->text(), "7"); // reloaded after a valid write
}

// The red frame of a rejected text comes and goes; the field's text keeps the form's font.
TEST_F(PropertyRowsTest, AFieldKeepsTheFormsFontAfterAnInvalidEntryIsCorrected)
{
    // A size of its own for the form makes it visible when a field falls back to some other font.
    // The fields inherit the font from the form.
    QFont formFont(QStringLiteral("Segoe UI"));
    formFont.setPixelSize(15);
    PropertyForm->setFont(formFont);
    // Text height is compared because it shows the font the field really draws with. It is checked
    // before the error, during it and after the correction.
    const int formHeight = QFontMetrics(PropertyForm->font()).height();
    const struct {
        const char* Name;
        QLineEdit* Edit;
        const char* Invalid;
        const char* Valid;
    } cases[] = {
        {"integer field", Rows.IntField->Edit, "-3", "7"},
        {"integer pair", Rows.IntPair->Edit1, "x", "12"},
        {"colour", Rows.Colour->Edit, "$XY", "$00FF0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Edit->fontMetrics().height(), formHeight);
        TypeInto(c.Edit, c.Invalid, TFinish::Enter, Host.Other);
        ASSERT_TRUE(IsMarkedInvalid(c.Edit));
        EXPECT_EQ(c.Edit->fontMetrics().height(), formHeight);
        TypeInto(c.Edit, c.Valid, TFinish::Enter, Host.Other);
        ASSERT_FALSE(IsMarkedInvalid(c.Edit));
        EXPECT_EQ(c.Edit->fontMetrics().height(), formHeight) << "the form's font again";
        // QFontInfo describes the font actually used, so both sides are compared after the
        // platform has resolved them.
        EXPECT_EQ(QFontInfo(c.Edit->font()).pixelSize(), QFontInfo(PropertyForm->font()).pixelSize());
    }
}

class PropertyRowsSeparatorTest : public PropertyRowsTest,
                                  public ::testing::WithParamInterface<char> {
protected:
    void SetUp() override
    {
        // The separator is a global, so the old one is kept and put back in TearDown; other tests
        // expect the comma.
        Saved = DecimalSeparator;
        // Set before the base class loads the rows, so that the first texts already use the
        // separator under test.
        DecimalSeparator = GetParam();
        PropertyRowsTest::SetUp();
    }
    void TearDown() override { DecimalSeparator = Saved; }
    char Saved = ',';
};

TEST_P(PropertyRowsSeparatorTest, ARealWithCommaOrPointWritesTheSameNumber)
{
    // The separator determines what is shown, not what is accepted: with "." set, a typed "2,125"
    // is read as well and then shown as "2.125".
    const QString shown = QString("2") + QChar(GetParam()) + "125";
    for (const QString typed : {"2,125", "2.125"}) {
        SCOPED_TRACE(typed.toStdString());
        TypeInto(Rows.RealDouble->Edit2, typed, TFinish::Enter, Host.Other);
        // 2.125 is exact in binary (2 + 1/8), so it can be compared without a tolerance.
        EXPECT_EQ(Element.Ratio2, 2.125);
        TypeInto(Rows.RealPair->Edit2, typed, TFinish::FocusLoss, Host.Other);
        EXPECT_EQ(Element.Ratio2, 2.125);
        EXPECT_EQ(Rows.RealPair->Edit2->text(), shown); // shown again with the separator
    }
}

INSTANTIATE_TEST_SUITE_P(CommaAndPoint, PropertyRowsSeparatorTest, ::testing::Values(',', '.'));

TEST_F(PropertyRowsTest, ARealFieldReloadsAfterAValidWriteAndKeepsAnInvalidText)
{
    TypeInto(Rows.RealField->Edit, "1,234", TFinish::Enter, Host.Other);
    // The element keeps two decimals of this value. The reload shows what it stored, not what was
    // typed.
    EXPECT_EQ(Element.Ratio, 1.23);
    EXPECT_EQ(Rows.RealField->Edit->text(), "1,23");
    // A second separator makes the text invalid: there is no further write and no reload, so the
    // user can correct it.
    TypeInto(Rows.RealField->Edit, "1,2,3", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element.WritesOf("Ratio"), 1);
    EXPECT_EQ(Rows.RealField->Edit->text(), "1,2,3");
}

TEST_F(PropertyRowsTest, ARealPairAlwaysReloadsSoAnInvalidTextIsReplaced)
{
    Element.Ratio = 4.5;
    Reload();
    TypeInto(Rows.RealPair->Edit1, "abc", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element.WritesOf("Ratio"), 0);
    // A pair of reals reloads even when nothing was written, so the bad text gives way to the
    // element's 4.5. The single real field keeps it.
    EXPECT_EQ(Rows.RealPair->Edit1->text(), "4,5");
    TypeInto(Rows.RealPair->Edit1, "0.126", TFinish::Enter, Host.Other);
    // 0.126 is rounded to 0.13 by the element and comes back with a comma, although a point was
    // typed.
    EXPECT_EQ(Rows.RealPair->Edit1->text(), "0,13"); // the element's rounded value
}

TEST_F(PropertyRowsTest, AnIntPairWritesOnlyTheNumberOfTheEditThatFinished)
{
    Element.Count = 1;
    Element.Count2 = 2;
    Reload();
    Rows.IntPair->Edit1->setText("50"); // changed but not finished
    TypeInto(Rows.IntPair->Edit2, "60", TFinish::Enter, Host.Other);
    // The pair writes just the number whose edit finished. The 50 stays in the first field
    // unwritten, because there is no reload to replace it either.
    EXPECT_EQ(Element.Count, 1);
    EXPECT_EQ(Element.Count2, 60);
    EXPECT_EQ(Element.WritesOf("Count"), 0);
    EXPECT_EQ(Rows.IntPair->Edit1->text(), "50"); // no reload
}

TEST_F(PropertyRowsTest, AnIntDoubleWritesBothValidNumbersWhicheverEditFinished)
{
    // setText does not finish an edit, so the 3 has not been written yet. This row reads both
    // fields when either finishes, so finishing the second one writes both.
    Rows.IntDouble->Edit1->setText("3");
    TypeInto(Rows.IntDouble->Edit2, "4", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element.Count, 3);
    EXPECT_EQ(Element.Count2, 4);

    Rows.IntDouble->Edit2->setText("-1"); // invalid: only the first is written
    TypeInto(Rows.IntDouble->Edit1, "8", TFinish::FocusLoss, Host.Other);
    EXPECT_EQ(Element.Count, 8);
    EXPECT_EQ(Element.Count2, 4);
    // The one write is from the first half of the test; the invalid -1 added none and stays
    // visible in its field.
    EXPECT_EQ(Element.WritesOf("Count2"), 1);
    EXPECT_EQ(Rows.IntDouble->Edit2->text(), "-1");
}

// ---------------------------------------------------------------------------------------------
// Colour row

TEST_F(PropertyRowsTest, ColourTypedInDecimalOrHexGivesTheSameValueAndKeepsTheTypedForm)
{
    TypeInto(Rows.Colour->Edit, "16744512", TFinish::Enter, Host.Other);
    // 16744512 is 0xFF8040, so both notations must give the same value. The text stays as typed,
    // which shows that the row doesn't reload after a write.
    const uint32_t fromDecimal = Element.Color;
    EXPECT_EQ(Rows.Colour->Edit->text(), "16744512");
    // Sets another colour in between, so the next check can't pass on the value left by the
    // decimal entry.
    TypeInto(Rows.Colour->Edit, "$00000000", TFinish::Enter, Host.Other);
    TypeInto(Rows.Colour->Edit, "$00FF8040", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element.Color, fromDecimal);
    EXPECT_EQ(Element.Color, 0x00FF8040u);
    // Read from the low end: red 0x40, green 0x80, blue 0xFF.
    EXPECT_EQ(Rows.Colour->Swatch->BrushColor, QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(Rows.Colour->ColorDialog.Color, 0x00FF8040u);

    const int writes = Element.WritesOf("Color");
    // A "$" announces hexadecimal digits, and G is none: nothing is written and the text stays.
    TypeInto(Rows.Colour->Edit, "$GG", TFinish::Enter, Host.Other);
    EXPECT_EQ(Element.WritesOf("Color"), writes);
    EXPECT_EQ(Rows.Colour->Edit->text(), "$GG");
}

TEST_F(PropertyRowsTest, TheColourDialogWritesTheChosenColourOrTheUnchangedOneOnCancel)
{
    Element.Color = 0x00123456;
    Reload();
    std::vector<uint32_t> openedWith;
    // Empty means cancelled. The function below captures it by reference, so a later assignment
    // changes what the next dialog answers.
    std::optional<uint32_t> answer;
    ExecuteColorDialog = [&](uint32_t initial, QWidget*) {
        openedWith.push_back(initial);
        return answer;
    };
    QTest::mouseClick(Rows.Colour->ArrowButton, Qt::LeftButton);
    ASSERT_EQ(openedWith.size(), 1u);
    EXPECT_EQ(openedWith[0], 0x00123456u);
    // A cancelled dialog still writes once, with the colour it was opened with, so the value
    // doesn't change.
    EXPECT_EQ(Element.WritesOf("Color"), 1);
    EXPECT_EQ(Element.Color, 0x00123456u);

    answer = 0x000000FF;
    // The swatch opens the same dialog as the arrow button. This time the chosen colour also
    // replaces the text and the swatch.
    QTest::mouseClick(Rows.Colour->Swatch, Qt::LeftButton);
    ASSERT_EQ(openedWith.size(), 2u);
    EXPECT_EQ(Element.Color, 0x000000FFu);
    EXPECT_EQ(Rows.Colour->Edit->text(), "$000000FF");
    EXPECT_EQ(Rows.Colour->Swatch->BrushColor, QColor(255, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Font row

TEST_F(PropertyRowsTest, AnEmptyFontNameFromTheEditIsWrittenAsIs)
{
    Element.Font = {"Arial", 12, clDefault, false, true, false, false};
    Reload();
    TypeInto(Rows.FontRow->NameEdit, "", TFinish::Enter, Host.Other);
    // An empty name typed here goes through as it is, in contrast to one from the font dialog. The
    // other font properties are kept.
    EXPECT_EQ(Element.Font.Name, "");
    EXPECT_EQ(Element.Font.Size, 12);
    EXPECT_TRUE(Element.Font.Italic);
}

TEST_F(PropertyRowsTest, AnInvalidFontSizeIsResetToTheFontsSize)
{
    Element.Font = {"Arial", 12, clDefault, false, false, false, false};
    Reload();
    TypeInto(Rows.FontRow->SizeEdit, "-4", TFinish::Enter, Host.Other);
    // In contrast to the integer rows, an invalid size isn't left standing: the field returns to
    // the font's 12.
    EXPECT_EQ(Rows.FontRow->SizeEdit->text(), "12");
    EXPECT_EQ(Element.Font.Size, 12);
}

TEST_F(PropertyRowsTest, TheFontDialogNeverWritesAnEmptyNameAndCancelWritesTheUnchangedFont)
{
    Element.Font = {"Arial", 12, 0x000000FF, false, false, false, false};
    Reload();
    std::optional<TFontValue> answer = TFontValue{"", 20, 0x000000FF, true, false, false, false};
    TFontValue openedWith;
    ExecuteFontDialog = [&](const TFontValue& initial, QWidget*) {
        openedWith = initial;
        return answer;
    };
    QTest::mouseClick(Rows.FontRow->ArrowButton, Qt::LeftButton);
    EXPECT_EQ(openedWith.Name, "Arial");
    // An empty name from the dialog is replaced by "default", while the size and style chosen with
    // it are taken over.
    EXPECT_EQ(Element.Font.Name, "default");
    EXPECT_EQ(Element.Font.Size, 20);
    EXPECT_TRUE(Element.Font.Bold);
    EXPECT_EQ(Rows.FontRow->NameEdit->text(), "default");
    EXPECT_EQ(Rows.FontRow->SizeEdit->text(), "20");

    answer.reset();
    const TFontValue before = Element.Font;
    QTest::mouseClick(Rows.FontRow->ArrowButton, Qt::LeftButton);
    // One write for the accepted dialog and one for the cancelled one; the second writes the same
    // font again.
    EXPECT_EQ(Element.WritesOf("Font"), 2);
    EXPECT_EQ(Element.Font, before);
}

TEST_F(PropertyRowsTest, TheFontSwatchChoosesTheFontColourAndCancelKeepsIt)
{
    Element.Font = {"Arial", 12, clDefault, false, false, false, false};
    Reload();
    // clDefault is drawn as black. The stored value remains clDefault even after the cancelled
    // dialog has written it back, and doesn't turn into a real black.
    EXPECT_EQ(Rows.FontRow->Swatch->BrushColor, QColor(Qt::black));
    std::optional<uint32_t> answer;
    ExecuteColorDialog = [&](uint32_t, QWidget*) { return answer; };
    QTest::mouseClick(Rows.FontRow->Swatch, Qt::LeftButton);
    EXPECT_EQ(Element.WritesOf("Font"), 1);
    EXPECT_EQ(Element.Font.Color, clDefault);

    answer = 0x0000FF00;
    QTest::mouseClick(Rows.FontRow->Swatch, Qt::LeftButton);
    EXPECT_EQ(Element.Font.Color, 0x0000FF00u);
    // The swatch changes the colour alone; the rest of the font is written back as it was.
    EXPECT_EQ(Element.Font.Name, "Arial");
    EXPECT_EQ(Rows.FontRow->Swatch->BrushColor, QColor(0, 255, 0));
}

TEST(FontConversionTest, AFontValueSurvivesTheWayThroughAQFont)
{
    const TFontValue value{"Courier", 13, 0x00112233, true, true, true, true};
    const QFont font = FontValueToQFont(value);
    EXPECT_EQ(font.pointSize(), 13);
    // A QFont has no colour, so the colour travels beside it and is passed in again for the way
    // back. Size and the four styles must survive inside the font.
    EXPECT_EQ(QFontToFontValue(font, value.Color), value);
    // An empty TFontValue leads to the application's default family.
    const QFont platform = FontValueToQFont(TFontValue{});
    EXPECT_EQ(platform.family(), QFont().family());
}

// The font dialog starts on the font as it is, whatever styles its family names; OK without a
// change gives the font back unchanged, a changed choice is taken.
TEST(FontDialogTest, StartsOnTheCurrentFontAndAPlainOkChangesNothing)
{
    // Covers a plain font and several combinations of style flags, each with a different size.
    const std::vector<TFontValue> fonts = {
        {"DejaVu Serif", 20, 0x00000000, false, false, false, false},
        {"DejaVu Sans", 11, 0x000000FF, true, false, false, false},
        {"Liberation Sans", 14, 0x00FF0000, false, true, false, true},
        {"Liberation Mono", 9, 0x00000000, true, true, true, false},
    };
    int checked = 0;
    for (const TFontValue& initial : fonts) {
        if (!QFontDatabase::hasFamily(QString::fromStdString(initial.Name)))
            continue; // the test holds with whatever fonts the machine has
        SCOPED_TRACE(initial.Name);
        // Counts the fonts found, so that a machine with none of them reports a skipped test
        // instead of a passed one that checked nothing.
        ++checked;
        QFontDialog dialog;
        // The returned font is kept for later: FontDialogChoice is given both the start and the
        // selected font and can so tell an unchanged choice from a new one.
        const QFont start = StartFontDialogFrom(dialog, initial);
        EXPECT_EQ(dialog.currentFont().family().toStdString(), initial.Name);
        EXPECT_EQ(dialog.currentFont().pointSize(), initial.Size);
        EXPECT_EQ(dialog.currentFont().bold(), initial.Bold);
        EXPECT_EQ(dialog.currentFont().italic(), initial.Italic);
        // Accepting without running the dialog acts like a plain OK and fills selectedFont.
        dialog.accept();
        // An unchanged choice has to give back the initial value in full, including the colour,
        // which the QFont doesn't hold.
        EXPECT_EQ(FontDialogChoice(start, dialog.selectedFont(), initial), initial);

        QFont changed = start;
        // Passed directly as the selected font. Just the size differs, so everything else in the
        // result has to come from the initial value.
        changed.setPointSize(initial.Size + 3);
        TFontValue expected = initial;
        expected.Size = initial.Size + 3;
        EXPECT_EQ(FontDialogChoice(start, changed, initial), expected);
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the fonts is installed";
}

// ---------------------------------------------------------------------------------------------
// File-name row

TEST_F(PropertyRowsTest, AFileChosenInTheProjectFolderIsStoredByItsNameAlone)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(project.isValid() && elsewhere.isValid());
    // The project folder is given with a slash at its end.
    const std::string folder = project.path().toStdString() + "/";
    struct TCase {
        const char* Name;
        std::string ProjectFolder;
        QString Chosen;
        std::string Stored;
    };
    // Both folders use the same file name, so it is the folder alone that decides: a file in the
    // project folder is stored as "rec.dat", one from elsewhere or without an open project with
    // its full path.
    const std::vector<TCase> cases = {
        {"inside", folder, project.filePath("rec.dat"), "rec.dat"},
        {"elsewhere", folder, elsewhere.filePath("rec.dat"),
         elsewhere.filePath("rec.dat").toStdString()},
        {"no project", "", project.filePath("rec.dat"), project.filePath("rec.dat").toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ProjectFolder = c.ProjectFolder;
        QString openedIn;
        QString title;
        // Answers with this case's file and notes the title and folder the row asked for.
        ExecuteFileDialog = [&](const QString& t, const QString& f, QWidget*) {
            title = t;
            openedIn = f;
            return std::optional<QString>(c.Chosen);
        };
        QTest::mouseClick(Rows.FileRow->ArrowButton, Qt::LeftButton);
        EXPECT_EQ(title, "Dateiname");
        // With no project open there is no expected start folder, so it isn't checked.
        if (!c.ProjectFolder.empty()) {
            EXPECT_EQ(openedIn.toStdString(), c.ProjectFolder);
        }
        // The element, the row's own copy and the visible text all have to hold the shortened
        // name.
        EXPECT_EQ(Element.File, c.Stored);
        EXPECT_EQ(Rows.FileRow->RowFileName, c.Stored);
        EXPECT_EQ(Rows.FileRow->Edit->text().toStdString(), c.Stored);
    }
}

TEST_F(PropertyRowsTest, CancellingTheFileDialogWritesNothing)
{
    Element.File = "alt.dat";
    Reload();
    ExecuteFileDialog = [](const QString&, const QString&, QWidget*) {
        return std::optional<QString>();
    };
    QTest::mouseClick(Rows.FileRow->ArrowButton, Qt::LeftButton);
    // In contrast to the colour and font dialogs, a cancelled file dialog makes no write at all,
    // not even of the unchanged value.
    EXPECT_EQ(Element.WritesOf("File"), 0);
    EXPECT_EQ(Rows.FileRow->Edit->text(), "alt.dat");
}

} // namespace
