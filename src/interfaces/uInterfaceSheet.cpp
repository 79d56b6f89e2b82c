/*
 * Shows the interfaces as boxes in a scrolled column, with the settings page of the marked one
 * beside it. A click on a box marks it, picks the page by the box's kind number and has that page
 * refreshed, while a press on bare background arrives through the event filter and removes the
 * mark. BoxList, MarkedBox and CurrentBox are shared between the column's procedures and the
 * hooks. Interfaces gain and lose their boxes through those hooks, so the hooks must be installed
 * before an interface is to get a box.
 */
#include "interfaces/uInterfaceSheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/uFailures.h"
#include "interfaces/uInterfaceKinds.h"
#include "interfaces/uPortPage.h"
#include "interfaces/uPorts.h"
#include "widgets/uAnchorArea.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

using namespace uInterfaceSheet;

TInterfaceSheet* InterfaceSheet = nullptr;

namespace {
constexpr uint32_t SheetColor = 0x00D2EAEC;
constexpr uint32_t FrameGray = 0x00808080;
} // namespace

// ---------------------------------------------------------------------------------------------
// Box column

int uInterfaceSheet::BoxTop(TPortBox* box)
{
    // A box that is not in BoxList gets 0 and leaves Frame's height alone.
    const auto it = std::find(BoxList.begin(), BoxList.end(), box);
    if (it == BoxList.end())
        return 0;
    int top = 1;
    if (it != BoxList.begin()) {
        const TPortBox* previous = *(it - 1);
        // Boxes stand one pixel apart. If the first has top 1 and height 40, the second starts at
        // 1 + 40 + 1 = 42. The result relies on the previous box already being in its place.
        top = previous->y() + previous->height() + 1;
    }
    if (InterfaceSheet)
        InterfaceSheet->SetFrameHeight(top + box->height() + 1);
    return top;
}

void uInterfaceSheet::ArrangeBoxes()
{
    // With no boxes the loop below never reaches BoxTop, so Frame would keep the height of the
    // last box that was there.
    if (BoxList.empty() && InterfaceSheet)
        InterfaceSheet->SetFrameHeight(1);
    // List order matters, since each top is computed from the box moved just before. The last call
    // to BoxTop leaves Frame at the height of the whole column.
    for (TPortBox* box : BoxList)
        box->move(box->x(), BoxTop(box));
}

void uInterfaceSheet::UpdateAllBoxes()
{
    for (TPortBox* box : BoxList)
        box->UpdateText();
}

void uInterfaceSheet::UnmarkBox()
{
    if (MarkedBox)
        SetBackground(MarkedBox, TPortBox::UnmarkedColor);
    MarkedBox = nullptr;
    if (InterfaceSheet)
        InterfaceSheet->Notebook1->hide();
}

void uInterfaceSheet::DeleteMarked()
{
    if (!MarkedBox)
        return;
    // The settings are hidden while the interface they belong to still exists.
    if (InterfaceSheet)
        InterfaceSheet->Notebook1->hide();
    // Destroy disconnects the interface first; its destructor takes the box off the sheet.
    if (TIxPort* port = MarkedBox->Port)
        port->Destroy();
    // Taking the box off the sheet clears the mark as well, but a marked box without an interface
    // is unmarked only here.
    MarkedBox = nullptr;
    ArrangeBoxes();
}

void uInterfaceSheet::PortBoxClick(TPortBox* box)
{
    // The old mark goes first, so a second click on the marked box simply colours it again.
    if (MarkedBox)
        SetBackground(MarkedBox, TPortBox::UnmarkedColor);
    MarkedBox = box;
    SetBackground(box, TPortBox::MarkedColor);
    // The focus moves while CurrentBox is still the previous box, so a settings field that loses
    // it does so before the page is switched to the new one. It also lets the box receive the
    // Delete key.
    box->setFocus(Qt::MouseFocusReason);
    if (!InterfaceSheet)
        return;
    const std::vector<TPortPage*>& pages = InterfaceSheet->Pages;
    // Kind numbers count from 1 and the pages from 0, so kind 3 opens Pages[2]. A number outside
    // the list, such as 0, gives no page.
    TPortPage* page = box->BoxKind >= 1 && size_t(box->BoxKind) <= pages.size()
                          ? pages[box->BoxKind - 1]
                          : nullptr;
    if (page)
        InterfaceSheet->Notebook1->setCurrentWidget(page);
    // SettingUpdate is not told which box was clicked, so CurrentBox is set before the call.
    CurrentBox = box;
    if (page)
        page->SettingUpdate();
    InterfaceSheet->Notebook1->show();
}

void uInterfaceSheet::PortBoxKeyDown(TPortBox* /*box*/, int& key)
{
    if (key != Qt::Key_Delete)
        return;
    // The key is passed by reference, and the caller gets it back as 0. What is deleted is the
    // marked box, whichever box received the key.
    key = 0;
    DeleteMarked();
}

// ---------------------------------------------------------------------------------------------
// Sheet

TInterfaceSheet::TInterfaceSheet(QWidget* parent) : QWidget(parent)
{
    SetBackground(this, SheetColor);
    auto* area = new TAnchorArea(QSize(906, 498));
    SetBackground(area, SheetColor);
    BackgroundArea = area;
    Background = TAnchorArea::MakeScrollBox(this, area);
    area->installEventFilter(this);
    // The returned number is kept because the destructor needs it to end the watch.
    FailureWatch = TFailureList::Watch([] { UpdateAllBoxes(); });

    PanelPB = new QFrame(area);
    PanelPB->setGeometry(16, 16, 352, 466);
    area->Anchor(PanelPB, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    ScrollBoxPB = new QScrollArea(PanelPB);
    ScrollBoxPB->setFrameShape(QFrame::NoFrame);
    ScrollBoxPB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column fills the visible area and grows beyond it only through its minimum height, which
    // SetFrameHeight sets. That minimum is what makes the column scroll.
    ScrollBoxPB->setWidgetResizable(true);
    auto* panelLayout = new QVBoxLayout(PanelPB);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ScrollBoxPB);
    BoxColumn = new QWidget;
    SetBackground(BoxColumn, SheetColor);
    ScrollBoxPB->setWidget(BoxColumn);
    BoxColumn->installEventFilter(this);

    // Created before any box, Frame lies beneath the boxes, as later children of a widget are
    // stacked on top.
    Frame = new TShape(BoxColumn);
    Frame->SetBrushColor(FrameGray);
    Frame->SetPenColor(FrameGray);
    // Presses on Frame pass through to BoxColumn, where the event filter takes them as background
    // clicks.
    Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    Frame->setGeometry(0, 0, PanelPB->width(), 1);

    Notebook1 = new QStackedWidget(area);
    Notebook1->setGeometry(376, 16, TPortPage::AreaWidth, TPortPage::AreaHeight);
    SetBackground(Notebook1, SheetColor);
    // Pages must be added in table order, because PortBoxClick finds a page by its kind number.
    for (const TPortKind& kind : PortKinds)
        AddPage(kind.CreatePage());
    Notebook1->hide();
}

TInterfaceSheet::~TInterfaceSheet()
{
    // The watch ends first, so no failure report can start an update of the boxes during the
    // teardown.
    TFailureList::Unwatch(FailureWatch);
    // The boxes die with the column; interfaces that outlive the sheet lose their box.
    for (TPortBox* box : std::vector<TPortBox*>(BoxList))
        if (box->Port)
            box->Port->PortBox = nullptr;
    if (InterfaceSheet == this)
        InterfaceSheet = nullptr;
}

void TInterfaceSheet::AddPage(TPortPage* page)
{
    page->RefreshClicked = [this] { ButtonRefreshClick(); };
    Pages.push_back(page);
    Notebook1->addWidget(page);
}

void TInterfaceSheet::SetFrameHeight(int height)
{
    Frame->resize(BoxColumn->width(), height);
    BoxColumn->setMinimumHeight(height);
}

bool TInterfaceSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Frame is not in a layout, so its width is adjusted here. Its height stays, and the event
    // goes on to the normal handling.
    if (event->type() == QEvent::Resize && watched == BoxColumn)
        Frame->resize(BoxColumn->width(), Frame->height());
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    // Presses that a control of the sheet passed on to its parent are not background clicks.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool onBackground =
        (watched == BoxColumn) ||
        (watched == BackgroundArea && !BackgroundArea->childAt(mouse->position().toPoint()));
    if (onBackground && mouse->button() == Qt::LeftButton) {
        BackgroundClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TInterfaceSheet::FinishEditing()
{
    // The focus may be nowhere or outside the settings, and in both cases it is left where it is.
    QWidget* field = QApplication::focusWidget();
    if (field && Notebook1->isAncestorOf(field))
        Notebook1->setFocus(Qt::OtherFocusReason);
}

void TInterfaceSheet::BackgroundClick()
{
    UnmarkBox();
}

void TInterfaceSheet::UpdatePorts()
{
    for (TPortPage* page : Pages)
        page->UpdatePorts();
}

void TInterfaceSheet::ButtonRefreshClick()
{
    UpdatePorts();
}

// ---------------------------------------------------------------------------------------------
// Hooks

void InstallInterfaceSheetHooks()
{
    TIxPort::CreateBox = [](TIxPort* port) {
        const TPortKind* kind = PortKindOfPort(port);
        // Without a sheet or a known kind the interface simply stays without a box.
        if (!InterfaceSheet || !kind)
            return;
        TPortBox* box = kind->CreateBox(InterfaceSheet->BoxColumn);
        box->ShowKind(PortKindNumber(kind), QString::fromUtf8(kind->BoxTitle),
                      QString::fromUtf8(kind->Picture));
        // Box and interface point at each other. The box gets its side before UpdateText, which
        // has no other way to learn its interface.
        box->Port = port;
        box->UpdateText();
        box->show();
        port->PortBox = box;
    };
    TIxPort::FreeBox = [](TIxPort* port) {
        TPortBox* box = port->PortBox;
        // The box leaves the column at once; the widget goes once the event that led here
        // (a key press on the box itself) has been handled.
        BoxList.erase(std::remove(BoxList.begin(), BoxList.end(), box), BoxList.end());
        if (MarkedBox == box)
            MarkedBox = nullptr;
        if (CurrentBox == box)
            CurrentBox = nullptr;
        // The widget lives on until its deferred deletion, so its link to the interface is cut
        // now.
        box->Port = nullptr;
        box->hide();
        box->deleteLater();
    };
    TIxPort::RefreshBox = [](TIxPort* port) {
        if (port->PortBox)
            port->PortBox->UpdateText();
    };
    // Freeing all interfaces hides the settings once beforehand and arranges the column once
    // afterwards, since FreeBox itself does not move the remaining boxes.
    TIxPort::BeforeFreeAll = [] {
        if (InterfaceSheet)
            InterfaceSheet->Notebook1->hide();
        MarkedBox = nullptr;
    };
    TIxPort::AfterFreeAll = [] { ArrangeBoxes(); };
}
