/*
 * Keeps the scrolled sheet just large enough for the viewport and its instruments, and previews
 * key presses for the controls on it. Child, move and resize events reach TSheetContent, where
 * Follow settles most of them from one instrument's old and new bounds and calls Grow for a full
 * pass only when the sheet may shrink. TRunSheet filters the viewport's resizes, which also lead
 * to Grow, and the whole application's key presses.
 */
#include "shell/uRunSheet.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "instruments/uIxControls.h"

TRunSheet* RunSheet = nullptr;

namespace {
QFont SegoeUi(int pixelHeight)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixelHeight);
    return font;
}
} // namespace

// --- TSheetContent -------------------------------------------------------------------------

TSheetContent::TSheetContent(QScrollArea* box)
    : Box(box)
{
    setAutoFillBackground(true);
}

void TSheetContent::Grow()
{
    // Starting from the viewport lets the sheet shrink again, but not below the visible area.
    QSize size = Box->viewport()->size();
    for (QObject* child : children()) {
        // Only the instruments count: the edit panel fills the sheet and would keep it large.
        auto* widget = dynamic_cast<TIxElement*>(child);
        if (!widget)
            continue;
        const QRect r = widget->geometry();
        // QRect::right() is left + width - 1: an instrument at x 20, 300 wide, gives 319 and needs
        // 320.
        size = size.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
    }
    if (size != this->size())
        resize(size);
}

void TSheetContent::Follow(const QRect& old, const QRect& now)
{
    const QSize needed(now.right() + 1, now.bottom() + 1);
    if (needed.width() > width() || needed.height() > height()) {
        // Only grows: an instrument ending at x 899 on an 800 by 600 sheet makes it 900 by 600.
        resize(size().expandedTo(needed));
        return;
    }
    // Only an instrument that reached the edge can have held the sheet that wide: at width 800, a
    // right() going from 799 to 699 calls for a recompute.
    const bool leftRightEdge = old.right() + 1 >= width() && now.right() < old.right();
    const bool leftBottomEdge = old.bottom() + 1 >= height() && now.bottom() < old.bottom();
    if (leftRightEdge || leftBottomEdge)
        Grow();
}

void TSheetContent::GrowLater()
{
    if (GrowPending)
        return;
    // Removing ten instruments in a row queues a single Grow; the flag is cleared before it runs,
    // so later removals can queue another.
    GrowPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            GrowPending = false;
            Grow();
        },
        Qt::QueuedConnection);
}

bool TSheetContent::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (auto* widget = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            // A child still under construction is not yet a TIxElement, so every widget gets the
            // filter and eventFilter checks the type later.
            widget->installEventFilter(this);
            // An empty QRect has right() -1, so a new instrument can enlarge the sheet but not
            // trigger a recompute.
            if (dynamic_cast<TIxElement*>(widget))
                Follow(QRect(), widget->geometry());
        }
    } else if (event->type() == QEvent::ChildRemoved) {
        GrowLater();
    }
    return QWidget::event(event);
}

bool TSheetContent::eventFilter(QObject* watched, QEvent* event)
{
    const bool moved = event->type() == QEvent::Move;
    if (!moved && event->type() != QEvent::Resize)
        return QWidget::eventFilter(watched, event);
    auto* widget = dynamic_cast<TIxElement*>(watched);
    if (!widget || widget->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    // The geometry is already the new one here; the event supplies only the old position or the
    // old size.
    const QRect now = widget->geometry();
    QRect old = now;
    if (moved)
        old.moveTopLeft(static_cast<QMoveEvent*>(event)->oldPos());
    else
        old.setSize(static_cast<QResizeEvent*>(event)->oldSize());
    Follow(old, now);
    return QWidget::eventFilter(watched, event);
}

// --- TRunSheet -----------------------------------------------------------------------------

TRunSheet::TRunSheet(QWidget* owner)
    : QWidget(owner)
    , ScrollBox1(new QScrollArea(this))
{
    setFont(SegoeUi(12));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
    ScrollBox1->setFont(SegoeUi(15));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Otherwise the scroll area would resize the content itself and override Grow.
    ScrollBox1->setWidgetResizable(false);
    auto* content = new TSheetContent(ScrollBox1);
    ScrollBox1->setWidget(content);
    ScrollBox1->viewport()->installEventFilter(this);
    SetSheetColor(RunColor);
    qApp->installEventFilter(this);
}

TRunSheet::~TRunSheet()
{
    qApp->removeEventFilter(this);
}

void TRunSheet::SetSheetColor(const QColor& color)
{
    Color = color;
    for (QWidget* w : {static_cast<QWidget*>(ScrollBox1), ScrollBox1->viewport(), Sheet()}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, color);
        w->setPalette(palette);
    }
    ScrollBox1->viewport()->setAutoFillBackground(true);
}

// A key goes first to the focused control (or the window when nothing has the focus); only that
// first delivery is previewed, not its propagation to the parents.
bool TRunSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) {
        static_cast<TSheetContent*>(Sheet())->Grow();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !OnKeyDown)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target)))
        return false;
    QWidget* first = QApplication::focusWidget();
    if (first ? first != target : target != target->window())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    OnKeyDown(key, keyEvent->modifiers());
    // Only 0 has an effect: true stops the event, while any other key the handler writes is
    // dropped and the original goes on.
    return key == 0;
}
