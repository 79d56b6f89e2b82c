// The property panel in the main window: a click on an instrument's frame in edit mode shows
// its listing at the right, edits in the rows reach the instrument at once, and the panel
// closes on the background and on leaving edit mode.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxStringSend.h"
#include "shell/IconButton.h"
#include "shell/uTabBar.h"

namespace {
using MainPropertiesTest = ProjectFixture;

// The starting layout's numeric display.
TIxNumericDisp* StartDisplay()
{
    for (TIxElementBase* element : ElementList)
        if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
            return display;
    return nullptr;
}

void ClickFrame(TIxElement* element)
{
    QTest::mouseClick(element->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
}

// The edit of the row with this caption in the shown listing of kind.
QLineEdit* RowEdit(int kind, const QString& caption)
{
    for (TEEEintrag* row : ListingOf(kind)->Rows) {
        if (auto* text = dynamic_cast<TEEEZeichenUAuswahl*>(row); text && text->CaptionLabel->text() == caption)
            return text->Edit;
        if (auto* number = dynamic_cast<TEEEEinfachFeld*>(row); number && number->Caption == caption)
            return number->Edit;
    }
    return nullptr;
}

// Types text over the row edit's content the way a user does: focus, select all, type.
void TypeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QScrollArea* ShownListingBox()
{
    for (const auto& [kind, listing] : Listings)
        if (listing->ScrollBox->isVisible())
            return listing->ScrollBox;
    return nullptr;
}
} // namespace

TEST_F(MainPropertiesTest, ClickOnAFrameShowsItsListingAtTheRightOverTheSheet)
{
    TIxNumericDisp* display = StartDisplay();
    ASSERT_TRUE(display);
    ASSERT_FALSE(PanelProperties->isVisible());
    ClickFrame(display);

    ASSERT_TRUE(PanelProperties->isVisible());
    EXPECT_EQ(PanelProperties->geometry(), QRect(554, 120, 400, 343));
    EXPECT_EQ(PanelProperties->parentWidget(), MainForm);
    // In front of the sheet area, so the panel is what a click at its place reaches.
    EXPECT_TRUE(PanelProperties->isAncestorOf(MainForm->childAt(700, 200)));
    EXPECT_EQ(PropertyForm->geometry(), QRect(0, 0, 400, 343));
    EXPECT_EQ(PropertyForm->font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(PropertyForm->font().pixelSize(), 15);

    QScrollArea* box = ShownListingBox();
    ASSERT_EQ(box, ListingOf(2)->ScrollBox);
    EXPECT_EQ(box->geometry(), PropertyForm->rect());
    EXPECT_EQ(CurrentElement, display);
    EXPECT_EQ(RowEdit(2, QStringLiteral("Eingang"))->text(), QStringLiteral("#5"));
    EXPECT_EQ(RowEdit(2, QStringLiteral("Nachkommastellen"))->text(), QStringLiteral("2"));
}

TEST_F(MainPropertiesTest, ListingScrollsVerticallyButNeverHorizontally)
{
    ClickFrame(StartDisplay());
    QScrollArea* box = ShownListingBox();
    ASSERT_TRUE(box);
    EXPECT_GT(box->widget()->height(), box->viewport()->height());
    // The bar appears once the window has laid out the shown listing.
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->verticalScrollBar()->isVisible(); }, 20000));
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);

    // The last rows can be reached: scrolled to the end, the description row lies in view.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    TEEEintrag* last = ListingOf(2)->Rows.back();
    const QPoint inViewport = last->mapTo(box->viewport(), QPoint(0, 0));
    EXPECT_GE(inViewport.y(), 0);
    EXPECT_LE(inViewport.y() + last->height(), box->viewport()->height());
}

TEST_F(MainPropertiesTest, EnterInARowTakesEffectOnTheDisplayAtOnce)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    const struct {
        const char* caption;
        const char* typed;
    } edits[] = {{"Nachkommastellen", "0"}, {"Name", "Druck"}, {"Eingang", "#7*2"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.caption);
        QLineEdit* edit = RowEdit(2, QString::fromUtf8(e.caption));
        ASSERT_TRUE(edit);
        TypeInto(edit, QString::fromUtf8(e.typed));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(display->Decimals, 0);
    EXPECT_EQ(display->ElemName, "Druck");
    EXPECT_EQ(display->Source, "#7*2");
    EXPECT_TRUE(PanelProperties->isVisible());

    // The new formula and decimals are what the run sheet uses.
    TabBar->SelectTab(0);
    MainForm->EditSimulateRecv->setText(QStringLiteral("#7F6,25;"));
    MainForm->ManualReceive();
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("12"));
}

TEST_F(MainPropertiesTest, AnInvalidNumberIsNotWritten)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    QLineEdit* edit = RowEdit(2, QStringLiteral("Nachkommastellen"));
    TypeInto(edit, QStringLiteral("-1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(display->Decimals, 2);
}

namespace {
// The leftmost edit of the shown numeric display's row whose caption is this.
QLineEdit* FirstEditOfRow(const QString& caption)
{
    for (TEEEintrag* row : ListingOf(2)->Rows) {
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        if (std::none_of(labels.begin(), labels.end(),
                         [&](QLabel* l) { return l->text() == caption; }))
            continue;
        QList<QLineEdit*> edits = row->findChildren<QLineEdit*>();
        std::sort(edits.begin(), edits.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return edits.isEmpty() ? nullptr : edits.first();
    }
    return nullptr;
}

// What the user sees of an edit marked invalid: a red frame.
bool ShowsRedFrame(QLineEdit* edit)
{
    const QColor left = edit->grab().toImage().pixelColor(0, edit->height() / 2);
    return left.red() > 150 && left.green() < 80 && left.blue() < 80;
}
} // namespace

// A text the instrument does not take stays in its field, marked with a red frame and the
// reason as its tooltip, until it is corrected; the instrument keeps its value meanwhile.
TEST_F(MainPropertiesTest, RejectedInputStaysVisibleMarkedWithItsReasonUntilCorrected)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    const int left = display->x();
    const uint32_t background = display->GetBackgroundColor();
    const struct {
        const char* Caption;
        const char* Bad;
        const char* Reason;
        const char* Good;
        std::function<bool()> Kept; // the instrument's value unchanged while the text is bad
    } cases[] = {
        {"Position", "-5", "Ziffern", "40", [&] { return display->x() == left; }},
        {"Nachkommastellen", "-1", "Ziffern", "3", [&] { return display->Decimals == 2; }},
        {"Hintergrundfarbe", "xyz", "Farbe", "$000000FF",
         [&] { return display->GetBackgroundColor() == background; }},
        {"Eingang", "#5+*", "Formel ungültig", "#5*2", [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        QLineEdit* edit = FirstEditOfRow(QString::fromUtf8(c.Caption));
        ASSERT_TRUE(edit);
        EXPECT_FALSE(ShowsRedFrame(edit));
        TypeInto(edit, QString::fromUtf8(c.Bad));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.Bad));
        EXPECT_TRUE(ShowsRedFrame(edit));
        EXPECT_TRUE(edit->toolTip().contains(QString::fromUtf8(c.Reason)))
            << edit->toolTip().toStdString();
        EXPECT_TRUE(c.Kept());

        TypeInto(edit, QString::fromUtf8(c.Good));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(ShowsRedFrame(edit));
        EXPECT_TRUE(edit->toolTip().isEmpty());
        EXPECT_EQ(edit->fontMetrics().height(), QFontMetrics(PropertyForm->font()).height())
            << "the text in the form's font again";
    }
    EXPECT_EQ(display->x(), 40);
    EXPECT_EQ(display->Decimals, 3);
    EXPECT_EQ(display->GetBackgroundColor(), 0x000000FFu);
    EXPECT_EQ(display->Source, "#5*2");
}

// "Einheit" keeps 10 characters, and the field shows just those once written.
TEST_F(MainPropertiesTest, TheUnitFieldShowsTheTenCharactersKept)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    QLineEdit* edit = RowEdit(2, QStringLiteral("Einheit"));
    ASSERT_TRUE(edit);
    TypeInto(edit, QStringLiteral("Kilowattstunden"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(display->GetUnitText(), "Kilowattst");
    EXPECT_EQ(edit->text(), QStringLiteral("Kilowattst"));
}

TEST_F(MainPropertiesTest, ClickOnTheBackgroundWritesThePendingEditAndClosesThePanel)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    TypeInto(RowEdit(2, QStringLiteral("Name")), QStringLiteral("Pumpe"));
    ASSERT_EQ(display->ElemName, "");

    const QPoint background(20, 300); // left of the display, below every instrument
    ASSERT_EQ(EditPanel->childAt(background), nullptr);
    QTest::mouseClick(EditPanel, Qt::LeftButton, {}, background);
    EXPECT_EQ(display->ElemName, "Pumpe");
    EXPECT_FALSE(PanelProperties->isVisible());
    EXPECT_EQ(QtyMarked, 0);
}

TEST_F(MainPropertiesTest, ClickOnAnotherFrameWritesThePendingEditToTheFirstAndShowsTheOther)
{
    TIxNumericDisp* first = StartDisplay();
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    auto* second = dynamic_cast<TIxNumericDisp*>(ElementList.back());
    ASSERT_TRUE(second && second != first);
    second->SetLeft(400);
    second->SetTop(200);
    second->SetElemName("Zwei");
    QTest::mouseClick(MainForm->AddButtonOf(TIxFileRec::KindCode), Qt::LeftButton);
    auto* recorder = dynamic_cast<TIxFileRec*>(ElementList.back());
    ASSERT_TRUE(recorder);
    recorder->SetLeft(300);
    recorder->SetTop(100);
    RefitAll();

    ClickFrame(first);
    TypeInto(RowEdit(2, QStringLiteral("Name")), QStringLiteral("Eins"));
    ClickFrame(second);
    EXPECT_EQ(first->ElemName, "Eins");
    EXPECT_EQ(second->ElemName, "Zwei");
    EXPECT_EQ(RowEdit(2, QStringLiteral("Name"))->text(), QStringLiteral("Zwei"));
    EXPECT_EQ(ShownListingBox(), ListingOf(2)->ScrollBox);

    ClickFrame(recorder);
    EXPECT_EQ(ShownListingBox(), ListingOf(10)->ScrollBox);
    EXPECT_FALSE(ListingOf(2)->ScrollBox->isVisible());
    EXPECT_EQ(CurrentElement, recorder);
}

TEST_F(MainPropertiesTest, LeavingEditModeClosesThePanel)
{
    for (int tab : {0, 2, 3, 4}) {
        SCOPED_TRACE(tab);
        TabBar->SelectTab(1);
        ClickFrame(StartDisplay());
        ASSERT_TRUE(PanelProperties->isVisible());
        TabBar->SelectTab(tab);
        EXPECT_FALSE(PanelProperties->isVisible());
    }
}

TEST_F(MainPropertiesTest, DeletingTheShownInstrumentClosesThePanel)
{
    ClickFrame(StartDisplay());
    ASSERT_TRUE(PanelProperties->isVisible());
    QTest::mouseClick(MainForm->ButtonDelete, Qt::LeftButton);
    EXPECT_FALSE(PanelProperties->isVisible());
    EXPECT_EQ(StartDisplay(), nullptr);
}

// Positions and sizes above MaxGeometry cannot be entered, so the panel never makes a project
// whose file would not load; MaxGeometry itself is taken and loads again.
// The swatch of "Farbe Schriftfeld" shows the colour the string send's field is painted in,
// also for the default colour and after the default has been typed.
TEST_F(MainPropertiesTest, TheFieldColourSwatchShowsTheColourOfTheField)
{
    const std::vector<TIxStringSend*> sends = ElementsOf<TIxStringSend>();
    ASSERT_FALSE(sends.empty());
    TIxStringSend* send = sends.front();
    ClickFrame(send);
    TEEEFarbe* row = nullptr;
    for (TEEEintrag* r : ListingOf(TIxStringSend::KindCode)->Rows)
        if (auto* colour = dynamic_cast<TEEEFarbe*>(r); colour && colour->Caption == "Farbe Schriftfeld")
            row = colour;
    ASSERT_TRUE(row);
    const auto painted = [](QWidget* w) {
        return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
    };
    for (const char* typed : {"", "$20000000", "$0000FFFF", "536870912"}) {
        SCOPED_TRACE(typed);
        if (*typed) {
            TypeInto(row->Edit, QString::fromUtf8(typed));
            QTest::keyClick(row->Edit, Qt::Key_Return);
        }
        const QRgb field = painted(send->TextEdit).rgb();
        EXPECT_EQ(row->Swatch->BrushColor.rgb(), field) << QColor(field).name().toStdString();
        EXPECT_EQ(painted(row->Swatch).rgb(), field);
    }
}

TEST_F(MainPropertiesTest, PositionAndSizeRowsRefuseNumbersAboveTheLargestAFileHolds)
{
    TIxNumericDisp* display = StartDisplay();
    ClickFrame(display);
    const auto pairRow = [](const QString& caption) -> TEEEPaarFeld* {
        for (TEEEintrag* row : ListingOf(2)->Rows)
            if (auto* pair = dynamic_cast<TEEEPaarFeld*>(row); pair && pair->Caption == caption)
                return pair;
        return nullptr;
    };
    TEEEPaarFeld* position = pairRow(QStringLiteral("Position"));
    TEEEPaarFeld* size = pairRow(QStringLiteral("Abmaße"));
    ASSERT_TRUE(position && size);
    const QRect before = display->geometry();
    const QString tooLarge = QString::number(MaxGeometry + 1);
    for (QLineEdit* edit : {position->Edit1, position->Edit2, size->Edit1, size->Edit2}) {
        TypeInto(edit, tooLarge);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(display->geometry(), before);

    TypeInto(position->Edit1, QString::number(MaxGeometry));
    QTest::keyClick(position->Edit1, Qt::Key_Return);
    TypeInto(size->Edit2, QString::number(MaxGeometry));
    QTest::keyClick(size->Edit2, Qt::Key_Return);
    EXPECT_EQ(display->geometry(), QRect(MaxGeometry, before.y(), before.width(), MaxGeometry));

    NextChoice = PathOf(QStringLiteral("largest.orvp"));
    QTest::mouseClick(MainForm->IconButton3, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(MainForm->IconButton2, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_NE(StartDisplay(), nullptr);
    EXPECT_EQ(StartDisplay()->geometry(), QRect(MaxGeometry, before.y(), before.width(), MaxGeometry));
}
