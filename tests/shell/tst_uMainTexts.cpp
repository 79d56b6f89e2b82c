// Every text a user reads is shown whole at the default window size: on each tool page of the
// main window, on the interface sheet with one box of each kind, and in the property listing
// of every built instrument kind. A label, check box or button must be wide and high enough
// for its text and its text must not run into the field beside it; a help text shows its
// last line.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

#include "ProgramFixture.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxKinds.h"
#include "interfaces/uComPort.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uUDPPort.h"
#include "shell/uQtTexts.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"
#include "widgets/uFontFallback.h"

namespace {
using MainTextsTest = ProgramFixture;

QString Shown(const QString& caption)
{
    QString text = caption;
    return text.remove(QLatin1Char('&'));
}

// The room the widget's text needs across, or -1 when the widget shows no text of its own.
int NeededWidth(const QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
            return -1;
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return metrics.horizontalAdvance(Shown(label->text())) + 2 * label->margin() + indent +
               label->width() - label->contentsRect().width();
    }
    if (auto* box = qobject_cast<const QCheckBox*>(widget))
        return box->text().isEmpty() ? -1 : box->sizeHint().width();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? -1 : metrics.horizontalAdvance(Shown(button->text())) + 6;
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() ? -1 : metrics.horizontalAdvance(edit->text()) + 8;
    return -1;
}

// Fields beside a caption that the caption's text must not run into.
bool IsField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

// Checks every visible text below root (leaving out the widgets below skip).
void ExpectTextsWhole(QWidget* root, const QWidget* skip, const std::string& where)
{
    SCOPED_TRACE(where);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || (skip && (widget == skip || skip->isAncestorOf(widget))))
            continue;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0)
                << "help text cut: " << memo->toPlainText().toStdString();
            continue;
        }
        const int needed = NeededWidth(widget);
        if (needed < 0)
            continue;
        const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                             : qobject_cast<QLineEdit*>(widget)
                                 ? qobject_cast<QLineEdit*>(widget)->text()
                                 : qobject_cast<QAbstractButton*>(widget)->text();
        EXPECT_LE(needed, widget->width()) << "cut across: \"" << text.toStdString() << "\"";
        EXPECT_LE(widget->fontMetrics().height(), widget->height())
            << "cut top or bottom: \"" << text.toStdString() << "\"";
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPushButton*>(widget) ||
            qobject_cast<QToolButton*>(widget) || !widget->parentWidget())
            continue;
        const QRect textRoom(widget->pos(), QSize(needed, widget->height()));
        for (QWidget* sibling : widget->parentWidget()->findChildren<QWidget*>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (sibling != widget && sibling->isVisibleTo(root) && IsField(sibling))
                EXPECT_FALSE(textRoom.intersects(sibling->geometry()))
                    << "\"" << text.toStdString() << "\" runs into a field";
    }
}

// The program as it starts: its font stand-ins and Qt's German texts.
class MainTextsGerman : public MainTextsTest {
protected:
    void SetUp() override
    {
        InstallFontFallbacks();
        InstallGermanQtTexts(&TextsOwner);
        MainTextsTest::SetUp();
    }
    void TearDown() override
    {
        MainTextsTest::TearDown();
        RemoveFontFallbacks();
    }
    QObject TextsOwner;
};

TEST_F(MainTextsGerman, EveryToolPageAndTheInterfaceSheetShowTheirTextsWhole)
{
    ASSERT_EQ(MainForm->size(), QSize(954, 463));
    new TComPort;
    new TUDPRecv;
    new TUDPSend;
    for (int tab = 0; tab < TabBar->TabCount; ++tab) {
        TabBar->SelectTab(tab);
        QTest::qWait(1);
        if (tab == 4) // the interface sheet with its four boxes is walked too
            for (TPortBox* box : BoxList)
                ASSERT_TRUE(box->isVisibleTo(MainForm));
        ExpectTextsWhole(MainForm, InstrumentSheet,
                         "page " + TabBar->TabCaptions[tab].toStdString());
        const QFontMetrics metrics = TabBar->Tabs[tab]->fontMetrics();
        EXPECT_LE(metrics.horizontalAdvance(TabBar->TabCaptions[tab]), TabBar->TabWidths[tab]);
    }
}

TEST_F(MainTextsGerman, EveryPropertyListingShowsItsTextsWhole)
{
    TabBar->SelectTab(1);
    for (const TIxKind& kind : IxKinds) {
        if (!kind.Built())
            continue;
        TIxElement* element = kind.CreateOnSheet();
        ASSERT_TRUE(element) << kind.Section;
        TPropertyEditor::ShowElement(element);
        QTest::qWait(1);
        ASSERT_TRUE(PanelProperties->isVisible()) << kind.Section;
        ExpectTextsWhole(PanelProperties, nullptr, std::string("listing ") + kind.Section);
    }
}

// The add buttons of both pages in the smallest window, with the instrument kinds to come
// beside those of the kind list (twelve at least): every caption whole, every button inside
// the window's tool area, three to a column from top to bottom, then the next column.
TEST_F(MainTextsGerman, EveryAddButtonIsWholeAndInsideTheSmallestWindowAlsoWithTwelveKinds)
{
    for (const char* coming : {"+ Tabellenrekorder", "+ XY-Diagramm", "+ Spektrum"}) {
        const QString caption = QString::fromUtf8(coming);
        const bool listed = std::any_of(MainForm->AddButtons.begin(), MainForm->AddButtons.end(),
                                        [&](QPushButton* b) { return b->text() == caption; });
        if (listed)
            continue;
        auto* button = new QPushButton(caption, MainForm->PageEdit);
        button->show(); // the window is shown already
        MainForm->AddButtons.push_back(button);
    }
    ASSERT_GE(MainForm->AddButtons.size(), 12u);
    MainForm->ArrangeAddButtons();
    MainForm->resize(200, 100);
    QTest::qWait(1);
    ASSERT_GT(MainForm->width(), 200); // held at the least width

    const struct {
        int Tab;
        std::vector<QAbstractButton*> Buttons;
    } pages[] = {
        {1, {MainForm->AddButtons.begin(), MainForm->AddButtons.end()}},
        {4, {MainForm->PortAddButtons.begin(), MainForm->PortAddButtons.end()}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Tab);
        TabBar->SelectTab(page.Tab);
        QTest::qWait(1);
        const QRect toolArea = MainForm->Notebook1->geometry().intersected(MainForm->rect());
        for (size_t i = 0; i < page.Buttons.size(); ++i) {
            QAbstractButton* button = page.Buttons[i];
            SCOPED_TRACE(button->text().toStdString());
            ASSERT_TRUE(button->isVisible());
            const QRect onWindow(button->mapTo(MainForm, QPoint()), button->size());
            EXPECT_TRUE(toolArea.contains(onWindow));
            const auto* tool = qobject_cast<QToolButton*>(button);
            const int pictureRoom = tool ? tool->iconSize().width() : 0;
            const int textWidth = button->fontMetrics().horizontalAdvance(Shown(button->text()));
            EXPECT_LE(textWidth + pictureRoom + 6, button->width());
            EXPECT_LE(button->fontMetrics().height(), button->height());
            if (i == 0)
                continue;
            const QRect previous = page.Buttons[i - 1]->geometry();
            if (i % 3 != 0) { // below the one before, in the same column
                EXPECT_EQ(button->x(), previous.x());
                EXPECT_GT(button->y(), previous.bottom());
            } else { // at the top of the next column
                EXPECT_GT(button->x(), previous.right());
                EXPECT_EQ(button->y(), page.Buttons[0]->y());
            }
        }
    }
}
} // namespace
